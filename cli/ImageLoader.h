#pragma once
// Loads an image file (PNG, JPEG, BMP, GIF, PBM/PGM/PPM and whatever else the
// installed Qt image plugins read) into a 24-bit TBitmap for the engine.
// The format is decided from the content, not from the file name: input whose
// first bytes are no image signature is refused before more of it is read.
// Images larger than a fixed pixel budget are refused from their header,
// before any pixel memory is allocated. Reasons are given in our own words,
// never as the decoder libraries' messages.

#include "Bitmap.h"
#include "PixelBudget.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ruvqr::cli {

struct TStreamBytes {
  QByteArray Bytes;  // everything read, when Error is empty
  std::string Error; // the reason reading stopped early
};

struct TLoadedImage {
  std::optional<TBitmap> Bitmap; // set on success
  std::string Error;             // the reason when Bitmap is empty
  // The image's share of the pixel budget; keep it while the pixels (and
  // what the engine makes of them) are in memory.
  std::unique_ptr<TPixelBudget::TReservation> Reservation;

  static TLoadedImage Failure(std::string reason) {
    TLoadedImage result;
    result.Error = std::move(reason);
    return result;
  }
};

class TImageLoader {
public:
  // The default pixel budget: 50 megapixels (an 8000 x 6000 photo fits).
  static constexpr std::int64_t kDefaultMaxPixels = 50'000'000;

  // Sets Qt's global image allocation limit to match `maxPixels` and routes
  // Qt's decoder warnings to the loader (instead of standard error). Call
  // once at start-up, before any thread loads an image.
  static void ConfigureQt(std::int64_t maxPixels = kDefaultMaxPixels);

  // Input files and standard input are read into memory whole, up to this
  // many bytes.
  static constexpr std::int64_t kMaxStreamBytes = 512LL * 1024 * 1024;
  // libpng refuses PNG images wider or taller than this.
  static constexpr std::int64_t kMaxPngSide = 1'000'000;

  // Reads an open file or stream to its end. Stops at once when the first
  // bytes are no image signature, and when more than kMaxStreamBytes arrive.
  // `reservation` (may be null) grows with what is read.
  static TStreamBytes ReadStream(int fd, TPixelBudget::TReservation *reservation);

  // `budget` (may be null) is shared by the jobs that load in parallel.
  explicit TImageLoader(std::int64_t maxPixels = kDefaultMaxPixels, TPixelBudget *budget = nullptr)
      : FMaxPixels(maxPixels), FBudget(budget) {}

  TLoadedImage LoadFile(const std::string &path) const;
  TLoadedImage LoadBytes(const QByteArray &bytes) const;

private:
  TLoadedImage Load(const QByteArray &bytes,
                    std::unique_ptr<TPixelBudget::TReservation> reservation) const;

  std::int64_t FMaxPixels;
  TPixelBudget *FBudget;
};

} // namespace ruvqr::cli
