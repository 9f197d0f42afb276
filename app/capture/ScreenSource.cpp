#include "capture/ScreenSource.h"

#include "capture/GstRef.h"

#include <unistd.h>

#include <string>

namespace ruvqr::capture {

namespace {

struct RuvqrScreenDevice {
  GstDevice Parent;
  gboolean X11;
  gboolean Portal; // a stream the ScreenCast portal shares
  int PipeWireFd;  // owned; -1 for the default connection
  guint PipeWireNode;
};
struct RuvqrScreenDeviceClass {
  GstDeviceClass ParentClass;
};

GType ruvqr_screen_device_get_type();
#define RUVQR_SCREEN_DEVICE(object)                                                                \
  (G_TYPE_CHECK_INSTANCE_CAST((object), ruvqr_screen_device_get_type(), RuvqrScreenDevice))

G_DEFINE_TYPE(RuvqrScreenDevice, ruvqr_screen_device, GST_TYPE_DEVICE)

// The source element of a screen device; null when it cannot be made.
TGstRef<GstElement> MakeSource(const RuvqrScreenDevice &screen) {
  if (screen.X11) {
    auto source = TGstRef<GstElement>::Adopt(gst_element_factory_make("ximagesrc", "screen"));
    // Whole frames each time (damage events would send only changed parts)
    // and no mouse pointer drawn over a code.
    if (source)
      g_object_set(source.get(), "use-damage", FALSE, "show-pointer", FALSE, nullptr);
    return source;
  }
  if (!screen.Portal)
    return {};
  auto source = TGstRef<GstElement>::Adopt(gst_element_factory_make("pipewiresrc", "screen"));
  if (!source)
    return {};
  const std::string node = std::to_string(screen.PipeWireNode);
  // pipewiresrc connects through a copy of the descriptor; ours stays with
  // the device. The compositor may send a frame only when the screen
  // changes: always-copy keeps no buffer of the compositor's waiting on us.
  g_object_set(source.get(), "path", node.c_str(), "always-copy", TRUE, "do-timestamp", TRUE,
               nullptr);
  if (screen.PipeWireFd >= 0)
    g_object_set(source.get(), "fd", screen.PipeWireFd, nullptr);
  return source;
}

// source ! videoconvert (! videoscale ! videorate for the portal's stream) in
// a bin: the screen's pixel layout (BGRx on a 24-bit X screen, RGB16 on a
// 16-bit one, whatever the compositor shares) becomes the device's BGR, and a
// portal stream of another size or rate meets the device's caps.
GstElement *CreateElement(GstDevice *device, const gchar *name) {
  const RuvqrScreenDevice &screen = *RUVQR_SCREEN_DEVICE(device);
  auto bin = TGstRef<GstElement>::Adopt(gst_bin_new(name));
  auto source = MakeSource(screen);
  auto convert = TGstRef<GstElement>::Adopt(gst_element_factory_make("videoconvert", "convert"));
  if (!bin || !source || !convert)
    return nullptr;
  gst_bin_add_many(GST_BIN(bin.get()), source.get(), convert.get(), nullptr);
  GstElement *last = convert.get();
  if (screen.Portal) {
    auto scale = TGstRef<GstElement>::Adopt(gst_element_factory_make("videoscale", "scale"));
    auto rate = TGstRef<GstElement>::Adopt(gst_element_factory_make("videorate", "rate"));
    if (!scale || !rate)
      return nullptr;
    gst_bin_add_many(GST_BIN(bin.get()), rate.get(), scale.get(), nullptr);
    if (!gst_element_link_many(source.get(), rate.get(), convert.get(), scale.get(), nullptr))
      return nullptr;
    last = scale.get();
  } else if (!gst_element_link(source.get(), convert.get())) {
    return nullptr;
  }
  const auto pad = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(last, "src"));
  if (!gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", pad.get())))
    return nullptr;
  GstElement *result = bin.get();
  gst_object_ref(result);
  bin.reset();
  g_object_force_floating(G_OBJECT(result));
  return result;
}

void Finalize(GObject *object) {
  RuvqrScreenDevice *self = RUVQR_SCREEN_DEVICE(object);
  if (self->PipeWireFd >= 0)
    close(self->PipeWireFd);
  self->PipeWireFd = -1;
  G_OBJECT_CLASS(ruvqr_screen_device_parent_class)->finalize(object);
}

void ruvqr_screen_device_class_init(RuvqrScreenDeviceClass *klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void ruvqr_screen_device_init(RuvqrScreenDevice *self) {
  self->X11 = FALSE;
  self->Portal = FALSE;
  self->PipeWireFd = -1;
  self->PipeWireNode = 0;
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

GstDevice *NewPortalScreenDevice(const TScreenSource &screen, int pipeWireFd,
                                 unsigned pipeWireNode) {
  TScreenSource wayland = screen;
  wayland.Kind = TScreenKind::Wayland;
  GstDevice *device = NewScreenDevice(wayland);
  if (device == nullptr) {
    if (pipeWireFd >= 0)
      close(pipeWireFd);
    return nullptr;
  }
  RuvqrScreenDevice *self = RUVQR_SCREEN_DEVICE(device);
  self->Portal = TRUE;
  self->PipeWireFd = pipeWireFd;
  self->PipeWireNode = pipeWireNode;
  return device;
}

bool IsScreenDevice(GstDevice *device) {
  return device != nullptr &&
         G_TYPE_CHECK_INSTANCE_TYPE(device, ruvqr_screen_device_get_type()) != FALSE;
}

} // namespace ruvqr::capture
