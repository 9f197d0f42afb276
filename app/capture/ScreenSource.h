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
// creates no element: capturing it needs the desktop's ScreenCast portal
// (NewPortalScreenDevice).
GstDevice *NewScreenDevice(const TScreenSource &screen);

// The Wayland screen as the ScreenCast portal shares it: PipeWire node `node`
// on the connection `pipeWireFd` (the device owns it and closes it when it
// goes; -1 uses the default PipeWire connection). Captured with pipewiresrc
// (gstreamer1.0-pipewire) converted and scaled to screen.Width x
// screen.Height. Null when the size is not positive.
GstDevice *NewPortalScreenDevice(const TScreenSource &screen, int pipeWireFd,
                                 unsigned pipeWireNode);

// True when `device` is a screen device.
bool IsScreenDevice(GstDevice *device);

} // namespace ruvqr::capture
