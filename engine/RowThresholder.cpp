/*
 * Turns grey rows into packed black bits in two steps: each pixel is compared with its own limit,
 * then the flags are packed into the row's words. Call setThresholds before the first apply and
 * again for each new row of blocks, since apply uses the limits last set.
 */
#include "RowThresholder.h"

#include "PackedFlags.h"
#include "VectorClones.h"

#include <algorithm>

namespace ruvqr {

namespace {

// black[x] = 1 when pixels[x] <= limits[x], else 0.
RUVQR_VECTOR_CLONES
void compareRow(const std::uint8_t *pixels, const std::int16_t *limits, int width,
                std::uint8_t *black) {
  for (int x = 0; x < width; ++x)
    black[x] = static_cast<std::int16_t>(pixels[x]) <= limits[x] ? 1 : 0;
}

} // namespace

TRowThresholder::TRowThresholder(int width)
    : FWidth(width), FLimits(static_cast<std::size_t>(std::max(width, 0))),
      FBlack(static_cast<std::size_t>(std::max(width, 0)) + BLOCK_WIDTH) {}

void TRowThresholder::setThresholds(const int *thresholds) {
  const auto spread = [this](int left, int threshold) {
    // At -1 no pixel of the block is black, at 255 every pixel is.
    const auto limit = static_cast<std::int16_t>(std::clamp(threshold, -1, 255));
    std::fill_n(FLimits.begin() + left, BLOCK_WIDTH, limit);
  };
  // Width 20 gives two whole blocks, pixels 0 to 7 and 8 to 15; the third threshold then covers 12
  // to 19.
  const int placed = FWidth / BLOCK_WIDTH;
  for (int b = 0; b < placed; ++b)
    spread(b * BLOCK_WIDTH, thresholds[b]);
  // The last block, moved inwards, overrides its neighbour where they overlap.
  if (placed * BLOCK_WIDTH != FWidth)
    spread(FWidth - BLOCK_WIDTH, thresholds[placed]);
}

void TRowThresholder::apply(const std::uint8_t *pixels, Common::TBitArrayImplementation &row) {
  compareRow(pixels, FLimits.data(), FWidth, FBlack.data());
  packFlags(FBlack.data(), FWidth, row.Bits());
}

} // namespace ruvqr
