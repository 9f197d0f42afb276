#pragma once
// Bounds the pixels that parallel jobs hold in memory at once. A job reserves
// the size of its image (known from the file header) before decoding it and
// gives the reservation back when it has been scanned; a job whose image does
// not fit waits until others are done. One image alone is always let through
// (its own size limit is checked elsewhere), so nothing waits forever.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ruvqr::cli {

class TPixelBudget {
public:
  class TReservation {
  public:
    TReservation(TPixelBudget &budget, std::int64_t pixels) : FBudget(budget), FPixels(pixels) {}
    ~TReservation() { FBudget.Release(FPixels); }
    TReservation(const TReservation &) = delete;
    TReservation &operator=(const TReservation &) = delete;

  private:
    TPixelBudget &FBudget;
    std::int64_t FPixels;
  };

  explicit TPixelBudget(std::int64_t pixels) : FCapacity(pixels) {}

  // Blocks until `pixels` fit next to the current reservations (or nothing
  // else is reserved), then reserves them until the result is destroyed.
  std::unique_ptr<TReservation> Reserve(std::int64_t pixels);

  std::int64_t InUse() const;

private:
  void Release(std::int64_t pixels);

  const std::int64_t FCapacity;
  mutable std::mutex FMutex;
  std::condition_variable FReleased;
  std::int64_t FInUse = 0;
};

} // namespace ruvqr::cli
