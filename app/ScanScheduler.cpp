#include "ScanScheduler.h"

namespace ruvqr::app {

TScanScheduler::TScanScheduler(unsigned maxRunning)
    : FMaxRunning(maxRunning == 0 ? 1 : maxRunning),
      FRunning(std::make_shared<std::atomic<unsigned>>(0)) {}

TScanScheduler::~TScanScheduler() {
  JoinAll();
}

unsigned TScanScheduler::DefaultLimit() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

unsigned TScanScheduler::Running() const {
  return FRunning->load();
}

void TScanScheduler::ReapFinished() {
  for (auto it = FWorkers.begin(); it != FWorkers.end();) {
    if (it->finished->load()) {
      it->thread.join();
      it = FWorkers.erase(it);
    } else {
      ++it;
    }
  }
}

bool TScanScheduler::TryStart(std::function<void()> job) {
  ReapFinished();
  if (FRunning->load() >= FMaxRunning)
    return false;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  FRunning->fetch_add(1);
  try {
    std::thread thread([job = std::move(job), finished, running = FRunning] {
      try {
        job();
      } catch (...) {
        // A failed scan ends its worker quietly; the next tick starts a fresh one.
      }
      running->fetch_sub(1);
      finished->store(true);
    });
    FWorkers.push_back(TWorker{std::move(thread), std::move(finished)});
  } catch (const std::system_error &) {
    // No thread could be made: skip this tick.
    FRunning->fetch_sub(1);
    return false;
  }
  return true;
}

void TScanScheduler::JoinAll() {
  for (TWorker &w : FWorkers)
    w.thread.join();
  FWorkers.clear();
}

} // namespace ruvqr::app
