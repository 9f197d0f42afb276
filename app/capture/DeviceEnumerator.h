#pragma once
// Enumerates the video-input devices ("Video/Source"): real cameras and the
// file sources registered with RegisterFileSources. The order is the device
// monitor's order and does not change within one enumeration.
//
// Watching: after StartWatching the enumerator keeps a device monitor running,
// and PollChanges tells whether a device was plugged in or unplugged since the
// last call (Refresh then gives the new list). Messages are read from the
// monitor's bus on the caller's thread; no GLib main loop is needed.
// While one enumerator watches, no other may Refresh without watching: when
// GStreamer 1.22 disposes of a monitor that was never started, it stops the
// providers all the same, and the watching monitor then misses removals.

#include "capture/VideoDevice.h"

#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::capture {

class TDeviceEnumerator {
public:
  // Replaces the device list with a fresh enumeration. Returns false (list
  // empty, reason in LastError()) when GStreamer is not usable; finding no
  // device at all is not an error.
  bool Refresh();

  int Count() const { return static_cast<int>(FDevices.size()); }
  // Device i, 0 <= i < Count(); an empty device for an index out of range.
  const TVideoDevice &Device(int i) const;
  // Friendly name of device i; empty for an index out of range.
  std::string FriendlyName(int i) const;
  const std::vector<TVideoDevice> &Devices() const { return FDevices; }

  // Indices (into Devices()) of the devices the camera list shows, in
  // enumeration order: every device except those IsHiddenDeviceName() hides.
  std::vector<int> ListedIndices() const;
  // True when the name, upper-cased, contains "CAPTURE" (capture cards and
  // similar inputs are not offered as cameras).
  static bool IsHiddenDeviceName(std::string_view friendlyName);

  const std::string &LastError() const { return FLastError; }

  // Starts a device monitor for video sources. False (reason in LastError())
  // when GStreamer is not usable or no provider can be started.
  bool StartWatching();
  void StopWatching();
  bool Watching() const { return static_cast<bool>(FMonitor); }
  // True when devices were added or removed since the last call.
  bool PollChanges();

  TDeviceEnumerator() = default;
  ~TDeviceEnumerator();
  TDeviceEnumerator(const TDeviceEnumerator &) = delete;
  TDeviceEnumerator &operator=(const TDeviceEnumerator &) = delete;

private:
  std::vector<TVideoDevice> FDevices;
  std::string FLastError;
  TGstRef<GstDeviceMonitor> FMonitor; // running while watching
  TGstRef<GstBus> FBus;
};

} // namespace ruvqr::capture
