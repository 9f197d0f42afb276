#pragma once
// Runs numbered tasks on a pool of threads and reports each one on the
// calling thread, strictly in task order, as soon as it and all tasks before
// it are done. A finished task waits for its report; nothing is reported out
// of order and no task is reported twice.

#include <cstddef>
#include <functional>

namespace ruvqr::cli {

class TParallelRunner {
public:
  // `jobs` threads work at once; 0 means one per processor core.
  explicit TParallelRunner(unsigned jobs);

  unsigned Jobs() const { return FJobs; }

  // Calls `work(i)` for every i in [0, count) on the worker threads and
  // `report(i)` on the calling thread in the order 0, 1, 2, ... An exception
  // that leaves `work(i)` is rethrown from Run when task i's turn to be
  // reported comes, after the remaining workers have stopped.
  void Run(std::size_t count, const std::function<void(std::size_t)> &work,
           const std::function<void(std::size_t)> &report) const;

private:
  unsigned FJobs;
};

} // namespace ruvqr::cli
