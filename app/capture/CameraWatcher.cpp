/*
 * Repeats the camera listing on a background thread and publishes each changed result under FLock.
 * The constructor lists once before the thread exists, so callers have that outcome immediately.
 * Run then alternates between waiting and ListOnce until Stop.
 */
#include "capture/CameraWatcher.h"

#include "capture/DeviceLister.h"

#include <utility>

namespace ruvqr::capture {

TCameraWatcher::TCameraWatcher(std::string listerPath, std::chrono::milliseconds interval)
    : FListerPath(std::move(listerPath)), FInterval(interval) {
  ListOnce();
  FThread = std::thread([this] { Run(); });
}

TCameraWatcher::~TCameraWatcher() {
  Stop();
}

void TCameraWatcher::Stop() {
  {
    // Set under the lock so that Run cannot miss the wake-up between testing the flag and going to
    // sleep.
    const std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  if (FThread.joinable())
    FThread.join();
}

std::vector<TListedDevice> TCameraWatcher::Cameras() const {
  const std::lock_guard lock(FLock);
  return FCameras;
}

std::string TCameraWatcher::LastError() const {
  const std::lock_guard lock(FLock);
  return FLastError;
}

void TCameraWatcher::ListOnce() {
  // Runs unlocked, so Cameras() never waits for the helper.
  TCameraListing listing = ListCameras(FListerPath, ListingTimeLimit, &FStopping);
  const std::lock_guard lock(FLock);
  if (!listing.Complete) {
    FLastError = listing.Error;
    return;
  }
  FLastError.clear();
  // The first complete listing counts as a change even when empty.
  if (FHaveListing && listing.Cameras == FCameras)
    return;
  FCameras = std::move(listing.Cameras);
  FHaveListing = true;
  ++FGeneration;
}

void TCameraWatcher::Run() {
  for (;;) {
    {
      std::unique_lock lock(FLock);
      if (FWake.wait_for(lock, FInterval, [this] { return FStopping.load(); }))
        return;
    }
    ListOnce();
  }
}

} // namespace ruvqr::capture
