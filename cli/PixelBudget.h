#pragma once
// Bounds the pixels that parallel jobs hold in memory at once. A job reserves
// the size of its image (known from the file header) before decoding it and
// gives the reservation back when it has been scanned; a job whose image does
// not fit waits until others are done. One image alone is always let through
// (its own size limit is checked elsewhere), so nothing waits forever.
//
// File bytes held in memory count too: a decoded pixel takes about
// kBytesPerPixel bytes (the decoded image, the bitmap, the engine's copies),
// so that many bytes of input count as one pixel.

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

    std::int64_t Pixels() const { return FPixels; }
    // Changes the reserved amount. Shrinking is immediate; growing beyond
    // what is free gives the reservation back and waits as Reserve does, so
    // two jobs that both grow never wait for each other.
    void Resize(std::int64_t pixels) { FPixels = FBudget.Change(FPixels, pixels); }

  private:
    TPixelBudget &FBudget;
    std::int64_t FPixels;
  };

  static constexpr std::int64_t kBytesPerPixel = 8;
  // The pixels that `bytes` of input held in memory count as (rounded up).
  static std::int64_t PixelsForBytes(std::int64_t bytes) {
    return (bytes + kBytesPerPixel - 1) / kBytesPerPixel;
  }

  explicit TPixelBudget(std::int64_t pixels) : FCapacity(pixels) {}

  // Blocks until `pixels` fit next to the current reservations (or nothing
  // else is reserved), then reserves them until the result is destroyed.
  std::unique_ptr<TReservation> Reserve(std::int64_t pixels);

  std::int64_t InUse() const;

private:
  void Release(std::int64_t pixels);
  // Moves a reservation of `from` pixels to `to`; answers `to`.
  std::int64_t Change(std::int64_t from, std::int64_t to);

  const std::int64_t FCapacity;
  mutable std::mutex FMutex;
  std::condition_variable FReleased;
  std::int64_t FInUse = 0;
};

} // namespace ruvqr::cli
