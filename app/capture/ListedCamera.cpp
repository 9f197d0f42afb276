/*
 * Works out an element factory, a property name and a value for a camera, and stores the three in
 * a GstDevice subclass that builds a source element from them later. NewListedCamera asks
 * AddressOf first and gives up before it creates a device if there is no address or the caps do
 * not parse. The class hooks then take over: CreateElement reads the stored strings whenever an
 * element is requested, and Finalize frees them with the device.
 */
#include "capture/ListedCamera.h"

#include "capture/GstRef.h"

#include <memory>
#include <string>

namespace ruvqr::capture {

namespace {

// GObject casts between this struct and GstDevice by pointer, so Parent has to stay the first
// member. The strings are owned copies, null from the instance init until NewListedCamera fills
// them.
struct RuvqrListedCamera {
  GstDevice Parent;
  gchar *Factory;  // element factory
  gchar *Property; // the element property that addresses the camera
  gchar *Address;  // its value
};
struct RuvqrListedCameraClass {
  GstDeviceClass ParentClass;
};

GType ruvqr_listed_camera_get_type();
#define RUVQR_LISTED_CAMERA(object)                                                                \
  (G_TYPE_CHECK_INSTANCE_CAST((object), ruvqr_listed_camera_get_type(), RuvqrListedCamera))

G_DEFINE_TYPE(RuvqrListedCamera, ruvqr_listed_camera, GST_TYPE_DEVICE)

GstElement *CreateElement(GstDevice *device, const gchar *name) {
  const RuvqrListedCamera *self = RUVQR_LISTED_CAMERA(device);
  GstElement *element = gst_element_factory_make(self->Factory, name);
  if (element == nullptr)
    return nullptr;
  // g_object_set reads its arguments by the property's declared type, so a string may only be
  // passed to a string property. A missing or differently typed property makes the creation fail
  // instead.
  GParamSpec *property = g_object_class_find_property(G_OBJECT_GET_CLASS(element), self->Property);
  if (property == nullptr || property->value_type != G_TYPE_STRING) {
    // A new element is floating; sinking it first turns that into a normal reference, which the
    // unref then drops.
    gst_object_unref(gst_object_ref_sink(element));
    return nullptr;
  }
  g_object_set(element, self->Property, self->Address, nullptr);
  return element;
}

void Finalize(GObject *object) {
  RuvqrListedCamera *self = RUVQR_LISTED_CAMERA(object);
  g_free(self->Factory);
  g_free(self->Property);
  g_free(self->Address);
  // Chains up last, because the parent's finalize ends with the instance memory released.
  G_OBJECT_CLASS(ruvqr_listed_camera_parent_class)->finalize(object);
}

void ruvqr_listed_camera_class_init(RuvqrListedCameraClass *klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void ruvqr_listed_camera_init(RuvqrListedCamera *self) {
  self->Factory = nullptr;
  self->Property = nullptr;
  self->Address = nullptr;
}

struct TAddress {
  std::string Factory, Property, Value;
};

// How this process opens the camera; empty Factory when it cannot.
TAddress AddressOf(const TListedDevice &listed) {
  if (listed.Provider == PipeWireProvider) {
    // target-object (PipeWire 0.3.64 and later) names the node by serial,
    // which is never reused; older plugins only know the node id.
    const std::string serial = listed.Property("object.serial");
    GstElementFactory *factory = gst_element_factory_find("pipewiresrc");
    bool hasTarget = false;
    if (factory != nullptr) {
      // The property is looked up on a real instance, which is thrown away at once. If the factory
      // or the probe is missing, hasTarget stays false and the node id is used.
      if (GstElement *probe = gst_element_factory_create(factory, nullptr)) {
        hasTarget = g_object_class_find_property(G_OBJECT_GET_CLASS(probe), "target-object");
        gst_object_unref(gst_object_ref_sink(probe));
      }
      gst_object_unref(factory);
    }
    if (hasTarget && !serial.empty())
      return {"pipewiresrc", "target-object", serial};
    const std::string id = listed.Property("object.id");
    return id.empty() ? TAddress{} : TAddress{"pipewiresrc", "path", id};
  }
  if (listed.Provider == V4l2Provider) {
    const std::string path = listed.Property("device.path");
    return path.empty() ? TAddress{} : TAddress{"v4l2src", "device", path};
  }
  return {};
}

} // namespace

GstDevice *NewListedCamera(const TListedDevice &listed) {
  const TAddress address = AddressOf(listed);
  if (address.Factory.empty())
    return nullptr;
  const TCapsPtr caps(gst_caps_from_string(listed.Caps.c_str()));
  if (!caps)
    return nullptr;
  GstStructure *properties = listed.Properties.empty()
                                 ? nullptr
                                 : gst_structure_from_string(listed.Properties.c_str(), nullptr);
  // Missing or unparsable properties do not reject the camera; an empty structure takes their
  // place so the fields below can still be added.
  if (properties == nullptr)
    properties = gst_structure_new_empty("ruvqr-listed-camera");
  std::string aliases;
  // Each alias ends with a newline, so "A" and "B" become "A\nB\n", and no aliases give an empty
  // string.
  for (const std::string &alias : listed.Aliases)
    aliases += alias + '\n';
  gst_structure_set(properties, "ruvqr.provider", G_TYPE_STRING, listed.Provider.c_str(),
                    "ruvqr.aliases", G_TYPE_STRING, aliases.c_str(), nullptr);
  auto *device = static_cast<GstDevice *>(g_object_new(
      ruvqr_listed_camera_get_type(), "display-name", listed.Name.c_str(), "device-class",
      "Video/Source", "caps", caps.get(), "properties", properties, nullptr));
  // The device keeps its own copy of the properties, so the local structure is released here.
  gst_structure_free(properties);
  RuvqrListedCamera *self = RUVQR_LISTED_CAMERA(device);
  self->Factory = g_strdup(address.Factory.c_str());
  self->Property = g_strdup(address.Property.c_str());
  self->Address = g_strdup(address.Value.c_str());
  return device;
}

} // namespace ruvqr::capture
