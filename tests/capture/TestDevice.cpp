/*
 * Defines a GstDevice subclass whose element is parsed from a pipeline text. MakeTestDevice
 * creates the object and stores the text in it, CreateElement turns that text into a bin on
 * request, and Finalize frees it.
 */
#include "TestDevice.h"

#include "capture/GstRef.h"

namespace ruvqr::capture::test {

namespace {

// Parent must stay the first member, as GObject casts treat both structs as the same address.
struct RuvqrTestDevice {
  GstDevice Parent;
  gchar *Description;
};
struct RuvqrTestDeviceClass {
  GstDeviceClass ParentClass;
};

GType ruvqr_test_device_get_type();
G_DEFINE_TYPE(RuvqrTestDevice, ruvqr_test_device, GST_TYPE_DEVICE)

RuvqrTestDevice *AsTestDevice(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, ruvqr_test_device_get_type(), RuvqrTestDevice);
}

GstElement *CreateElement(GstDevice *device, const gchar *name) {
  GError *raw = nullptr;
  GstElement *bin = gst_parse_bin_from_description(AsTestDevice(device)->Description, TRUE, &raw);
  // Owns the error so that it is freed on return, also when the parser reports one and still gives
  // a bin.
  const TErrorPtr error(raw);
  if (bin != nullptr && name != nullptr)
    gst_object_set_name(GST_OBJECT(bin), name);
  return bin;
}

void Finalize(GObject *object) {
  g_free(AsTestDevice(object)->Description);
  G_OBJECT_CLASS(ruvqr_test_device_parent_class)->finalize(object);
}

void ruvqr_test_device_class_init(RuvqrTestDeviceClass *klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void ruvqr_test_device_init(RuvqrTestDevice *self) {
  self->Description = nullptr;
}

} // namespace

TVideoDevice MakeTestDevice(const std::string &name, const std::string &description,
                            const std::string &caps) {
  const TCapsPtr offered(gst_caps_from_string(caps.c_str()));
  const auto device = TGstRef<GstDevice>::Adopt(static_cast<GstDevice *>(
      g_object_new(ruvqr_test_device_get_type(), "display-name", name.c_str(), "device-class",
                   "Video/Source", "caps", offered.get(), nullptr)));
  // Description is no GObject property, so it is set after construction. Finalize releases it with
  // g_free, hence the g_strdup copy.
  AsTestDevice(device.get())->Description = g_strdup(description.c_str());
  return TVideoDevice(device.get());
}

} // namespace ruvqr::capture::test
