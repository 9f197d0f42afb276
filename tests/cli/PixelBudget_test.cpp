// Parallel jobs wait for pixel room; an image alone always gets through.

#include "PixelBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ruvqr::cli {
namespace {

TEST(PixelBudgetTest, SecondImageWaitsUntilTheFirstIsReleased) {
  TPixelBudget budget(100);
  auto first = budget.Reserve(80);
  std::atomic<bool> secondReserved{false};
  std::jthread second([&] {
    const auto reservation = budget.Reserve(50);
    secondReserved = true;
  });
  // A broken budget lets the second job through at once; give it the chance.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondReserved.load());
  EXPECT_EQ(budget.InUse(), 80);
  first.reset();
  second.join();
  EXPECT_TRUE(secondReserved.load());
  EXPECT_EQ(budget.InUse(), 0);
}

TEST(PixelBudgetTest, ImagesThatFitTogetherAndAnOversizedOneAloneDoNotWait) {
  TPixelBudget budget(100);
  {
    const auto a = budget.Reserve(60);
    const auto b = budget.Reserve(40);
    EXPECT_EQ(budget.InUse(), 100);
  }
  const auto huge = budget.Reserve(1000);
  EXPECT_EQ(budget.InUse(), 1000);
}

TEST(PixelBudgetTest, ReservationsGrowAndShrinkWithWhatIsHeld) {
  TPixelBudget budget(100);
  const auto reading = budget.Reserve(TPixelBudget::PixelsForBytes(80)); // 80 bytes: 10 pixels
  EXPECT_EQ(budget.InUse(), 10);
  reading->Resize(60); // the decoded pixels join the bytes
  EXPECT_EQ(budget.InUse(), 60);
  reading->Resize(20); // the bytes are gone
  EXPECT_EQ(budget.InUse(), 20);
}

TEST(PixelBudgetTest, TwoJobsGrowingPastTheBudgetDoNotWaitForEachOther) {
  // Each job holds some and wants more than is left: neither may wait while
  // holding, or both would wait for ever.
  TPixelBudget budget(100);
  auto a = budget.Reserve(40);
  auto b = budget.Reserve(40);
  std::atomic<int> grown{0};
  {
    std::jthread growA([&] {
      a->Resize(90);
      ++grown;
      a.reset();
    });
    std::jthread growB([&] {
      b->Resize(90);
      ++grown;
      b.reset();
    });
  }
  EXPECT_EQ(grown.load(), 2);
  EXPECT_EQ(budget.InUse(), 0);
}

} // namespace
} // namespace ruvqr::cli
