#pragma once
// One video-input device as the device enumerator reported it: its friendly
// name (the GStreamer display name) and the GstDevice itself (the "moniker"
// the capture graph binds to). Copies share the same GstDevice.
//
// Every enumeration makes new GstDevice objects, so a device is recognised
// across enumerations by its Identity(): which provider lists it and its
// address there (PipeWire node serial, device node, file path).

#include "capture/GstRef.h"

#include <string>
#include <vector>

namespace ruvqr::capture {

class TVideoDevice {
public:
  TVideoDevice() = default;
  // Takes a new reference to `device` (transfer none).
  explicit TVideoDevice(GstDevice *device);

  bool Valid() const { return static_cast<bool>(FDevice); }
  const std::string &FriendlyName() const { return FFriendlyName; }
  // The same device in every enumeration while it stays plugged in.
  const std::string &Identity() const { return FIdentity; }
  // Other names of the same camera (see CameraMerge.h).
  const std::vector<std::string> &Aliases() const { return FAliases; }
  // True when `name` is this camera's name or one of its other names.
  bool KnownAs(const std::string &name) const;
  // True for the screen (ScreenSource.h).
  bool IsScreen() const { return FScreen; }
  // The device's caps (all the formats it offers); null when it has none.
  TCapsPtr Caps() const;
  // Borrowed pointer, valid while this object lives; null for an empty device.
  GstDevice *Moniker() const { return FDevice.get(); }

private:
  std::string FFriendlyName;
  std::string FIdentity;
  std::vector<std::string> FAliases;
  bool FScreen = false;
  TGstRef<GstDevice> FDevice;
};

} // namespace ruvqr::capture
