#include "PixelBudget.h"

namespace ruvqr::cli {

std::unique_ptr<TPixelBudget::TReservation> TPixelBudget::Reserve(std::int64_t pixels) {
  if (pixels < 0)
    pixels = 0;
  std::unique_lock lock(FMutex);
  FReleased.wait(lock, [&] { return FInUse == 0 || FInUse + pixels <= FCapacity; });
  FInUse += pixels;
  return std::make_unique<TReservation>(*this, pixels);
}

std::int64_t TPixelBudget::InUse() const {
  const std::lock_guard lock(FMutex);
  return FInUse;
}

void TPixelBudget::Release(std::int64_t pixels) {
  {
    const std::lock_guard lock(FMutex);
    FInUse -= pixels;
  }
  FReleased.notify_all();
}

} // namespace ruvqr::cli
