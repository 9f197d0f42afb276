#include "capture/ScreenSource.h"

#include "capture/GstRef.h"

namespace ruvqr::capture {

namespace {

struct RuvqrScreenDevice {
  GstDevice Parent;
  gboolean X11;
};
struct RuvqrScreenDeviceClass {
  GstDeviceClass ParentClass;
};

GType ruvqr_screen_device_get_type();
#define RUVQR_SCREEN_DEVICE(object)                                                                \
  (G_TYPE_CHECK_INSTANCE_CAST((object), ruvqr_screen_device_get_type(), RuvqrScreenDevice))

G_DEFINE_TYPE(RuvqrScreenDevice, ruvqr_screen_device, GST_TYPE_DEVICE)

// ximagesrc ! videoconvert in a bin: the X server's pixel layout (BGRx on a
// 24-bit screen, RGB16 on a 16-bit one) becomes the device's BGR.
GstElement *CreateElement(GstDevice *device, const gchar *name) {
  if (!RUVQR_SCREEN_DEVICE(device)->X11)
    return nullptr;
  auto bin = TGstRef<GstElement>::Adopt(gst_bin_new(name));
  auto source = TGstRef<GstElement>::Adopt(gst_element_factory_make("ximagesrc", "screen"));
  auto convert = TGstRef<GstElement>::Adopt(gst_element_factory_make("videoconvert", "convert"));
  if (!bin || !source || !convert)
    return nullptr;
  // Whole frames each time (damage events would send only changed parts) and
  // no mouse pointer drawn over a code.
  g_object_set(source.get(), "use-damage", FALSE, "show-pointer", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(bin.get()), source.get(), convert.get(), nullptr);
  if (!gst_element_link(source.get(), convert.get()))
    return nullptr;
  const auto pad = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(convert.get(), "src"));
  if (!gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", pad.get())))
    return nullptr;
  GstElement *result = bin.get();
  gst_object_ref(result);
  bin.reset();
  g_object_force_floating(G_OBJECT(result));
  return result;
}

void ruvqr_screen_device_class_init(RuvqrScreenDeviceClass *klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
}

void ruvqr_screen_device_init(RuvqrScreenDevice *self) {
  self->X11 = FALSE;
}

} // namespace

GstDevice *NewScreenDevice(const TScreenSource &screen) {
  if (screen.Kind == TScreenKind::None || screen.Width <= 0 || screen.Height <= 0)
    return nullptr;
  const TCapsPtr caps(gst_caps_new_simple(
      "video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT, screen.Width, "height",
      G_TYPE_INT, screen.Height, "framerate", GST_TYPE_FRACTION, ScreenFrameRate, 1, nullptr));
  GstStructure *properties = gst_structure_new(
      "ruvqr-screen", "ruvqr.screen", G_TYPE_BOOLEAN, TRUE, "ruvqr.provider", G_TYPE_STRING,
      screen.Kind == TScreenKind::X11 ? "screen-x11" : "screen-wayland", nullptr);
  auto *device = static_cast<GstDevice *>(g_object_new(
      ruvqr_screen_device_get_type(), "display-name", screen.Name.c_str(), "device-class",
      "Video/Source", "caps", caps.get(), "properties", properties, nullptr));
  gst_structure_free(properties);
  RUVQR_SCREEN_DEVICE(device)->X11 = screen.Kind == TScreenKind::X11 ? TRUE : FALSE;
  return device;
}

bool IsScreenDevice(GstDevice *device) {
  return device != nullptr &&
         G_TYPE_CHECK_INSTANCE_TYPE(device, ruvqr_screen_device_get_type()) != FALSE;
}

} // namespace ruvqr::capture
