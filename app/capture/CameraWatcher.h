#pragma once
// Notices cameras coming and going: a thread of its own runs the device
// lister (DeviceLister.h) every interval and keeps the newest complete
// listing. The caller's thread asks for it whenever it likes; Generation()
// grows whenever a listing differs from the one before. A listing that fails
// (helper crashed or hung) changes nothing: the last one stays.
// Stop() (also the destructor) ends the thread at once, killing a helper
// that is still running.

#include "capture/ListedDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ruvqr::capture {

class TCameraWatcher {
public:
  // Runs the first listing on the calling thread, then starts the thread.
  TCameraWatcher(std::string listerPath, std::chrono::milliseconds interval);
  ~TCameraWatcher();
  TCameraWatcher(const TCameraWatcher &) = delete;
  TCameraWatcher &operator=(const TCameraWatcher &) = delete;

  void Stop();
  unsigned Generation() const { return FGeneration.load(); }
  // The newest complete listing (empty when none succeeded yet).
  std::vector<TListedDevice> Cameras() const;
  // Why the last listing failed; empty when it succeeded.
  std::string LastError() const;

private:
  void ListOnce();
  void Run();

  const std::string FListerPath;
  const std::chrono::milliseconds FInterval;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::vector<TListedDevice> FCameras;
  std::string FLastError;
  bool FHaveListing = false;
  std::atomic<unsigned> FGeneration{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

} // namespace ruvqr::capture
