#include "RowThresholder.h"

#include "VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
    const auto limit = static_cast<std::int16_t>(std::clamp(threshold, -1, 255));
    std::fill_n(FLimits.begin() + left, BLOCK_WIDTH, limit);
  };
  const int placed = FWidth / BLOCK_WIDTH;
  for (int b = 0; b < placed; ++b)
    spread(b * BLOCK_WIDTH, thresholds[b]);
  // The last block, moved inwards, overrides its neighbour where they overlap.
  if (placed * BLOCK_WIDTH != FWidth)
    spread(FWidth - BLOCK_WIDTH, thresholds[placed]);
}

void TRowThresholder::apply(const std::uint8_t *pixels, Common::TBitArrayImplementation &row) {
  compareRow(pixels, FLimits.data(), FWidth, FBlack.data());
  std::vector<std::uint32_t> &words = row.Bits();
  std::fill(words.begin(), words.end(), 0U);
  // Eight 0-or-1 bytes to eight bits: the multiplier moves byte i's bit to
  // bit 56 + i, and no two of the partial products meet.
  constexpr std::uint64_t gather = 0x0102040810204080ULL;
  const int groups = std::endian::native == std::endian::little ? FWidth / 8 : 0;
  for (int g = 0; g < groups; ++g) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, FBlack.data() + static_cast<std::size_t>(g) * 8, sizeof eight);
    words[static_cast<std::size_t>(g) >> 2] |= static_cast<std::uint32_t>((eight * gather) >> 56)
                                               << ((g & 3) * 8);
  }
  for (int x = groups * 8; x < FWidth; ++x)
    words[static_cast<std::size_t>(x) >> 5] |= static_cast<std::uint32_t>(FBlack[x]) << (x & 31);
}

} // namespace ruvqr
