#pragma once
// Lists the system's cameras through the helper program ruvwebcamqr-devices,
// in a process of its own, and merges them to one entry per camera
// (CameraMerge.h).
//
// Why a process of its own: GStreamer's device providers are plugins of
// other projects, and some misbehave inside the program that uses them. The
// PipeWire provider of PipeWire 0.3.65 (Debian 12) frees one of its objects
// twice when a started provider is stopped, which corrupts the heap and
// aborts the program later; and asked for its devices while a pipewiresrc of
// the same process captures, it shares that element's connection and can
// spin for ever. In a helper, a crash or a hang only loses one listing: the
// helper is killed after a time limit and the window keeps its last list.
// The window itself never starts or probes a provider other than its own.

#include "capture/ListedDevice.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace ruvqr::capture {

struct TCameraListing {
  bool Complete = false;              // the helper gave a whole listing
  std::vector<TListedDevice> Cameras; // merged, one entry per camera
  std::string Error;                  // why not Complete
};

// How long one listing may take before the helper is killed.
inline constexpr std::chrono::milliseconds ListingTimeLimit{8000};

TCameraListing ListCameras(const std::string &listerPath,
                           std::chrono::milliseconds limit = ListingTimeLimit,
                           const std::atomic<bool> *cancel = nullptr);

} // namespace ruvqr::capture
