#pragma once
// Enumerates the video-input devices: the system's cameras, the file sources
// registered with RegisterFileSources and, when offered, the screen. The
// order is cameras (PipeWire's, then V4L2's; see CameraMerge.h), file
// sources, screen, and does not change within one enumeration.
//
// The system's cameras are listed by a helper program in a process of its
// own (DeviceLister.h), never by a device monitor in this process: some
// device providers corrupt the memory of the process that starts them. File
// sources and the screen are this program's own devices and are listed here.
// Without a helper (SetListerPath not called, or an empty path) only those
// are listed.
//
// Watching: after StartWatching a thread lists the cameras every
// WatchInterval (CameraWatcher.h), and PollChanges tells whether cameras or
// file sources came or went since the last call (Refresh then gives the new
// list). Nothing runs on the caller's thread but the comparison.

#include "capture/ScreenSource.h"
#include "capture/VideoDevice.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ruvqr::capture {

class TCameraWatcher;

class TDeviceEnumerator {
public:
  static constexpr std::chrono::milliseconds WatchInterval{1500};

  // Replaces the device list with a fresh enumeration. Returns false (list
  // empty, reason in LastError()) when GStreamer is not usable; finding no
  // device at all is not an error, and neither is a failed camera listing
  // (its reason is in ListingError(); the cameras of the last listing stay).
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
  const std::string &ListingError() const { return FListingError; }

  // The helper program that lists the cameras (ruvwebcamqr-devices).
  void SetListerPath(std::string path) { FListerPath = std::move(path); }
  // Offers the screen after the other devices (TScreenKind::None: not).
  void SetScreen(TScreenSource screen) { FScreen = std::move(screen); }

  // Starts watching. False (reason in LastError()) when GStreamer is not
  // usable.
  bool StartWatching();
  void StopWatching();
  bool Watching() const { return FWatchingFiles; }
  // True when devices were added or removed since the last call.
  bool PollChanges();

  TDeviceEnumerator();
  ~TDeviceEnumerator();
  TDeviceEnumerator(const TDeviceEnumerator &) = delete;
  TDeviceEnumerator &operator=(const TDeviceEnumerator &) = delete;

private:
  std::vector<TVideoDevice> FDevices;
  std::string FLastError;
  std::string FListingError;
  std::string FListerPath;
  TScreenSource FScreen;
  std::unique_ptr<TCameraWatcher> FWatcher;
  bool FWatchingFiles = false;
  unsigned FSeenCameras = 0; // the watcher's generation last reported
  unsigned FSeenFiles = 0;   // FileSourcesGeneration() last reported
};

} // namespace ruvqr::capture
