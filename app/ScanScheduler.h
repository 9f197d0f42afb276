#pragma once
// TScanScheduler: starts scan workers, at most a fixed number at a time, and
// joins them. Finished workers are reaped on the next start; the destructor
// waits for the rest (close the TMainThreadGate first so none is left waiting
// for the main thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace ruvqr::app {

// What a scheduler has done since it was made: jobs started, jobs ended (by
// returning or by an exception; `failed` counts the latter), and starts
// refused because the limit was running.
struct TScanCounts {
  std::uint64_t started = 0;
  std::uint64_t finished = 0;
  std::uint64_t failed = 0;
  std::uint64_t skipped = 0;
};

class TScanScheduler {
public:
  // `maxRunning` 0 counts as 1.
  explicit TScanScheduler(unsigned maxRunning);
  ~TScanScheduler();
  TScanScheduler(const TScanScheduler &) = delete;
  TScanScheduler &operator=(const TScanScheduler &) = delete;

  // Starts `job` on a new thread unless `MaxRunning()` jobs are still running.
  // An exception leaving `job` ends its thread quietly.
  bool TryStart(std::function<void()> job);

  unsigned Running() const;
  unsigned MaxRunning() const { return FMaxRunning; }
  TScanCounts Counts() const;

  // Waits for every started job.
  void JoinAll();

  // As many as the machine has cores (at least 1).
  static unsigned DefaultLimit();

private:
  struct TWorker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  // Shared with the worker threads, which may outlive a moved-from job.
  struct TShared {
    std::atomic<unsigned> running{0};
    std::atomic<std::uint64_t> finished{0};
    std::atomic<std::uint64_t> failed{0};
  };
  void ReapFinished();

  const unsigned FMaxRunning;
  std::shared_ptr<TShared> FShared;
  std::uint64_t FStarted = 0;
  std::uint64_t FSkipped = 0;
  std::list<TWorker> FWorkers;
};

} // namespace ruvqr::app
