#pragma once
// The screen offered as a video source. Under X11 it is captured with
// ximagesrc (gstreamer1.0-plugins-good) at ScreenFrameRate, converted to the
// size of the whole screen. The device's properties carry
// "ruvqr.screen" = true, so the window can tell it from a camera (the whole
// frame is scanned, not the centre square).

#include <gst/gst.h>

#include <string>

namespace ruvqr::capture {

enum class TScreenKind { None, X11, Wayland };

struct TScreenSource {
  TScreenKind Kind = TScreenKind::None;
  std::string Name; // the entry's name in the camera list
  int Width = 0;    // the screen's size in pixels
  int Height = 0;
};

inline constexpr int ScreenFrameRate = 10;

// A new device (floating reference) for the screen; null for TScreenKind::None
// or a size that is not positive. A Wayland screen device is listed but
// creates no element: capturing it needs the desktop's ScreenCast portal.
GstDevice *NewScreenDevice(const TScreenSource &screen);

// True when `device` is a screen device.
bool IsScreenDevice(GstDevice *device);

} // namespace ruvqr::capture
