/*
 * Hands out task numbers from an atomic counter to worker threads, while the calling thread walks
 * the same numbers in order and waits for each. The done flags and the caught exceptions are
 * shared under one mutex; a flag, once set, lets the caller report that task or rethrow its
 * exception.
 */
#include "ParallelRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ruvqr::cli {

TParallelRunner::TParallelRunner(unsigned jobs) : FJobs(jobs) {
  if (FJobs == 0)
    FJobs = std::max(1u, std::thread::hardware_concurrency());
}

void TParallelRunner::Run(std::size_t count, const std::function<void(std::size_t)> &work,
                          const std::function<void(std::size_t)> &report) const {
  if (count == 0)
    return;

  std::mutex mutex;
  std::condition_variable finished;
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  const auto worker = [&] {
    for (;;) {
      if (stop.load())
        return;
      // The counter may run past count, as each worker draws a number before it sees that none are
      // left.
      const std::size_t index = next.fetch_add(1);
      if (index >= count)
        return;
      std::exception_ptr failure;
      try {
        work(index);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex);
        // Stored under the same lock as the flag, so a caller that sees the task done also sees
        // its failure.
        failures[index] = failure;
        done[index] = 1;
      }
      finished.notify_all();
    }
  };

  const std::size_t threadCount = std::min<std::size_t>(FJobs, count);
  // Declared after the state the workers refer to, so that it is destroyed, and the threads
  // joined, first.
  std::vector<std::jthread> threads;
  threads.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount; ++t)
    threads.emplace_back(worker);

  // Workers are joined by the jthread destructors, also when a report throws.
  const auto stopWorkers = [&] {
    // Set before the join: a worker then ends its current task but takes no further one.
    stop.store(true);
    threads.clear();
  };

  for (std::size_t index = 0; index < count; ++index) {
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex);
      finished.wait(lock, [&] { return done[index] != 0; });
      failure = failures[index];
    }
    if (failure) {
      stopWorkers();
      std::rethrow_exception(failure);
    }
    try {
      report(index);
    } catch (...) {
      stopWorkers();
      throw;
    }
  }
}

} // namespace ruvqr::cli
