// The runner reports in the order given, whatever order the work finishes in.

#include "ParallelRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace ruvqr::cli {
namespace {

TEST(ParallelRunnerTest, ReportsInOrderWhenLaterTasksFinishFirst) {
  // Task 0 cannot finish before task 1 has: only a runner that really works
  // on two tasks at once gets past it (the wait is a guard against a hang,
  // not a speed check).
  std::promise<void> secondDone;
  std::shared_future<void> secondDoneFuture = secondDone.get_future().share();
  std::mutex mutex;
  std::vector<std::size_t> finished, reported;
  TParallelRunner(2).Run(
      2,
      [&](std::size_t i) {
        if (i == 0)
          secondDoneFuture.wait_for(std::chrono::seconds(10));
        {
          const std::lock_guard lock(mutex);
          finished.push_back(i);
        }
        if (i == 1)
          secondDone.set_value();
      },
      [&](std::size_t i) { reported.push_back(i); });
  EXPECT_EQ(finished, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1}));
}

TEST(ParallelRunnerTest, EveryTaskRunsAndIsReportedOnceInOrder) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    constexpr std::size_t kCount = 200;
    std::vector<int> runs(kCount, 0);
    std::vector<std::size_t> reported;
    TParallelRunner(jobs).Run(
        kCount, [&](std::size_t i) { ++runs[i]; }, // distinct slots: no race
        [&](std::size_t i) {
          EXPECT_EQ(runs[i], 1) << "reported before its work was done";
          reported.push_back(i);
        });
    EXPECT_EQ(runs, std::vector<int>(kCount, 1)) << jobs;
    ASSERT_EQ(reported.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i)
      EXPECT_EQ(reported[i], i);
  }
}

TEST(ParallelRunnerTest, FailureSurfacesAfterTheTasksBeforeIt) {
  std::vector<std::size_t> reported;
  EXPECT_THROW(TParallelRunner(3).Run(
                   6,
                   [](std::size_t i) {
                     if (i == 2)
                       throw std::runtime_error("task failed");
                   },
                   [&](std::size_t i) { reported.push_back(i); }),
               std::runtime_error);
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1}));
}

} // namespace
} // namespace ruvqr::cli
