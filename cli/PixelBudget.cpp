/*
 * Keeps one count of reserved pixels under a mutex; callers wait on a condition variable until
 * their amount fits, and every decrease wakes them all to test again, since they may wait for
 * different amounts.
 */
#include "PixelBudget.h"

namespace ruvqr::cli {

std::unique_ptr<TPixelBudget::TReservation> TPixelBudget::Reserve(std::int64_t pixels) {
  if (pixels < 0)
    pixels = 0;
  std::unique_lock lock(FMutex);
  // The zero case lets an amount larger than the whole capacity through when nothing is reserved.
  FReleased.wait(lock, [&] { return FInUse == 0 || FInUse + pixels <= FCapacity; });
  FInUse += pixels;
  return std::make_unique<TReservation>(*this, pixels);
}

std::int64_t TPixelBudget::InUse() const {
  const std::lock_guard lock(FMutex);
  return FInUse;
}

std::int64_t TPixelBudget::Change(std::int64_t from, std::int64_t to) {
  if (to < 0)
    to = 0;
  {
    std::unique_lock lock(FMutex);
    // FInUse - from is what the others hold: with capacity 100, others at 50 and a growth from 30
    // to 60, the sum of 110 does not fit.
    if (to > from && FInUse - from != 0 && FInUse - from + to > FCapacity) {
      // Not free now: give back what is held (no waiting while holding),
      // then wait like a new reservation.
      FInUse -= from;
      FReleased.notify_all();
      FReleased.wait(lock, [&] { return FInUse == 0 || FInUse + to <= FCapacity; });
      FInUse += to;
      return to;
    }
    FInUse += to - from;
  }
  if (to < from)
    FReleased.notify_all();
  return to;
}

void TPixelBudget::Release(std::int64_t pixels) {
  {
    const std::lock_guard lock(FMutex);
    FInUse -= pixels;
  }
  FReleased.notify_all();
}

} // namespace ruvqr::cli
