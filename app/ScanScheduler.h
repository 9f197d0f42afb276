#pragma once
// TScanScheduler: starts scan workers, at most a fixed number at a time, and
// joins them. Finished workers are reaped on the next start; the destructor
// waits for the rest (close the TMainThreadGate first so none is left waiting
// for the main thread).

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace ruvqr::app {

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

  // Waits for every started job.
  void JoinAll();

  // As many as the machine has cores (at least 1).
  static unsigned DefaultLimit();

private:
  struct TWorker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void ReapFinished();

  const unsigned FMaxRunning;
  std::shared_ptr<std::atomic<unsigned>> FRunning;
  std::list<TWorker> FWorkers;
};

} // namespace ruvqr::app
