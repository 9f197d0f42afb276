#pragma once
// One video-input device as the device monitor reported it: its friendly name
// (the GStreamer display name) and the GstDevice itself (the "moniker" the
// capture graph binds to). Copies share the same GstDevice.

#include "capture/GstRef.h"

#include <string>

namespace ruvqr::capture {

class TVideoDevice {
public:
  TVideoDevice() = default;
  // Takes a new reference to `device` (transfer none).
  explicit TVideoDevice(GstDevice *device);

  bool Valid() const { return static_cast<bool>(FDevice); }
  const std::string &FriendlyName() const { return FFriendlyName; }
  // The device's caps (all the formats it offers); null when it has none.
  TCapsPtr Caps() const;
  // Borrowed pointer, valid while this object lives; null for an empty device.
  GstDevice *Moniker() const { return FDevice.get(); }

private:
  std::string FFriendlyName;
  TGstRef<GstDevice> FDevice;
};

} // namespace ruvqr::capture
