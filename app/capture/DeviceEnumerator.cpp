#include "capture/DeviceEnumerator.h"

#include "capture/CameraWatcher.h"
#include "capture/DeviceLister.h"
#include "capture/FileSources.h"
#include "capture/GStreamerInit.h"
#include "capture/ListedCamera.h"

namespace ruvqr::capture {

namespace {
struct TDeviceListFree {
  void operator()(GList *list) const { g_list_free_full(list, gst_object_unref); }
};

// Keeps a floating device in a TVideoDevice (which takes its own reference).
void Append(std::vector<TVideoDevice> &devices, GstDevice *device) {
  if (device == nullptr)
    return;
  gst_object_ref_sink(device);
  devices.emplace_back(device);
  gst_object_unref(device);
}
} // namespace

TDeviceEnumerator::TDeviceEnumerator() = default;

TDeviceEnumerator::~TDeviceEnumerator() {
  StopWatching();
}

bool TDeviceEnumerator::Refresh() {
  FDevices.clear();
  FLastError.clear();
  if (!InitGStreamer(&FLastError))
    return false;

  std::vector<TListedDevice> cameras;
  if (FWatcher) {
    cameras = FWatcher->Cameras();
    FListingError = FWatcher->LastError();
  } else if (!FListerPath.empty()) {
    TCameraListing listing = ListCameras(FListerPath);
    cameras = std::move(listing.Cameras);
    FListingError = listing.Error;
  }
  for (const TListedDevice &camera : cameras)
    Append(FDevices, NewListedCamera(camera));

  const std::unique_ptr<GList, TDeviceListFree> files(ProbeFileSources());
  for (const GList *item = files.get(); item != nullptr; item = item->next)
    FDevices.emplace_back(GST_DEVICE(item->data));

  Append(FDevices, NewScreenDevice(FScreen));
  return true;
}

bool TDeviceEnumerator::StartWatching() {
  if (FWatcher)
    return true;
  FLastError.clear();
  if (!InitGStreamer(&FLastError))
    return false;
  FSeenFiles = FileSourcesGeneration();
  if (!FListerPath.empty()) {
    FWatcher = std::make_unique<TCameraWatcher>(FListerPath, WatchInterval);
    FSeenCameras = FWatcher->Generation();
  } else {
    // Only this program's own devices: nothing to run, file sources are
    // compared on each poll.
    FWatcher.reset();
  }
  FWatchingFiles = true;
  return true;
}

void TDeviceEnumerator::StopWatching() {
  FWatchingFiles = false;
  if (!FWatcher)
    return;
  FWatcher->Stop();
  FWatcher.reset();
}

bool TDeviceEnumerator::PollChanges() {
  if (!FWatchingFiles)
    return false;
  bool changed = false;
  if (const unsigned files = FileSourcesGeneration(); files != FSeenFiles) {
    FSeenFiles = files;
    changed = true;
  }
  if (FWatcher) {
    if (const unsigned cameras = FWatcher->Generation(); cameras != FSeenCameras) {
      FSeenCameras = cameras;
      changed = true;
    }
  }
  return changed;
}

const TVideoDevice &TDeviceEnumerator::Device(int i) const {
  static const TVideoDevice none;
  if (i < 0 || i >= Count())
    return none;
  return FDevices[static_cast<std::size_t>(i)];
}

std::string TDeviceEnumerator::FriendlyName(int i) const {
  return Device(i).FriendlyName();
}

std::vector<int> TDeviceEnumerator::ListedIndices() const {
  std::vector<int> listed;
  for (int i = 0; i < Count(); ++i)
    if (!IsHiddenDeviceName(FDevices[static_cast<std::size_t>(i)].FriendlyName()))
      listed.push_back(i);
  return listed;
}

bool TDeviceEnumerator::IsHiddenDeviceName(std::string_view friendlyName) {
  // Upper-casing as Unicode text: g_utf8_strup maps every letter, so a name
  // like "Capture" in any mix of cases, or written with non-ASCII letters
  // around it, is still found.
  // Text that is not valid UTF-8 is upper-cased byte by byte (ASCII only).
  const auto length = static_cast<gssize>(friendlyName.size());
  const TGCharPtr upper(g_utf8_validate(friendlyName.data(), length, nullptr)
                            ? g_utf8_strup(friendlyName.data(), length)
                            : g_ascii_strup(friendlyName.data(), length));
  return upper && std::string_view(upper.get()).find("CAPTURE") != std::string_view::npos;
}

} // namespace ruvqr::capture
