/*
 * Runs each job on a thread of its own, up to a fixed number at once, and refuses a job at the
 * limit instead of queueing it. Workers report through the counters in FShared, which each of them
 * co-owns. Finished threads are joined at the next TryStart, the others in JoinAll, which the
 * destructor calls.
 */
#include "ScanScheduler.h"

namespace ruvqr::app {

TScanScheduler::TScanScheduler(unsigned maxRunning)
    : FMaxRunning(maxRunning == 0 ? 1 : maxRunning),
      FShared(std::make_shared<TShared>()) {}

TScanScheduler::~TScanScheduler() {
  JoinAll();
}

unsigned TScanScheduler::DefaultLimit() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

unsigned TScanScheduler::Running() const {
  return FShared->running.load();
}

TScanCounts TScanScheduler::Counts() const {
  TScanCounts counts;
  counts.started = FStarted;
  counts.finished = FShared->finished.load();
  counts.failed = FShared->failed.load();
  counts.skipped = FSkipped;
  return counts;
}

void TScanScheduler::ReapFinished() {
  for (auto it = FWorkers.begin(); it != FWorkers.end();) {
    if (it->finished->load()) {
      // The flag is the last thing a worker sets, so this join hardly waits.
      it->thread.join();
      it = FWorkers.erase(it);
    } else {
      ++it;
    }
  }
}

bool TScanScheduler::TryStart(std::function<void()> job) {
  ReapFinished();
  if (FShared->running.load() >= FMaxRunning) {
    ++FSkipped;
    return false;
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // Counted before the thread exists, so the worker's own fetch_sub cannot come first and take the
  // count below zero.
  FShared->running.fetch_add(1);
  try {
    std::thread thread([job = std::move(job), finished, shared = FShared] {
      try {
        job();
      } catch (...) {
        // A failed scan ends its worker quietly; the next tick starts a fresh one.
        shared->failed.fetch_add(1);
      }
      shared->finished.fetch_add(1);
      shared->running.fetch_sub(1);
      finished->store(true);
    });
    FWorkers.push_back(TWorker{std::move(thread), std::move(finished)});
  } catch (const std::system_error &) {
    // No thread could be made: skip this tick.
    FShared->running.fetch_sub(1);
    ++FSkipped;
    return false;
  }
  ++FStarted;
  return true;
}

void TScanScheduler::JoinAll() {
  for (TWorker &w : FWorkers)
    w.thread.join();
  FWorkers.clear();
}

} // namespace ruvqr::app
