#include "HybridBinarizer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace ruvqr {

namespace {

constexpr int kBlockSize = THybridBinarizer::BLOCK_SIZE;
static_assert(kBlockSize == TBinarizer::BLOCK_WIDTH);
constexpr int kMinDynamicRange = THybridBinarizer::MIN_DYNAMIC_RANGE;

// Sum, darkest and lightest grey level of the 8 x 8 block at `pixel`.
struct TBlockStats {
  int sum;
  int min;
  int max;
};

TBlockStats blockStats(const std::uint8_t *pixel, int width) {
  if constexpr (std::endian::native == std::endian::little && kBlockSize == 8) {
    // A row of the block is one 64-bit word: sums in four 16-bit lanes, and
    // per column the darkest and lightest level so far, byte by byte.
    constexpr std::uint64_t lowBytes = 0x00FF00FF00FF00FFULL;
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    // 0xFF in each byte where a's byte is at or above b's, else 0.
    const auto atLeast = [](std::uint64_t a, std::uint64_t b) {
      const std::uint64_t lowBits = (a | high) - (b & ~high);
      const std::uint64_t ge = ((a & ~b) | (~(a ^ b) & lowBits)) & high;
      return (ge >> 7) * 0xFFU;
    };
    std::uint64_t row = 0;
    std::memcpy(&row, pixel, sizeof row);
    std::uint64_t lanes = (row & lowBytes) + ((row >> 8) & lowBytes);
    std::uint64_t darkest = row;
    std::uint64_t lightest = row;
    for (int yy = 1; yy < kBlockSize; ++yy) {
      pixel += width;
      std::memcpy(&row, pixel, sizeof row);
      lanes += (row & lowBytes) + ((row >> 8) & lowBytes);
      const std::uint64_t above = atLeast(row, lightest);
      lightest = (row & above) | (lightest & ~above);
      const std::uint64_t below = atLeast(darkest, row);
      darkest = (row & below) | (darkest & ~below);
    }
    TBlockStats stats{static_cast<int>((lanes * 0x0001000100010001ULL) >> 48), 0xFF, 0};
    for (int i = 0; i < 8; ++i) {
      stats.min = std::min(stats.min, static_cast<int>((darkest >> (8 * i)) & 0xFFU));
      stats.max = std::max(stats.max, static_cast<int>((lightest >> (8 * i)) & 0xFFU));
    }
    return stats;
  } else {
    TBlockStats stats{0, 0xFF, 0};
    for (int yy = 0; yy < kBlockSize; ++yy, pixel += width)
      for (int xx = 0; xx < kBlockSize; ++xx) {
        stats.sum += pixel[xx];
        stats.min = std::min(stats.min, static_cast<int>(pixel[xx]));
        stats.max = std::max(stats.max, static_cast<int>(pixel[xx]));
      }
    return stats;
  }
}

// One value per 8 x 8 block: its mean, or for a block of little contrast a
// guess from its darkest pixel and its neighbours.
std::vector<int> calculateBlackPoints(const std::uint8_t *luminances, int subWidth, int subHeight,
                                      int width, int height) {
  std::vector<int> blackPoints(static_cast<std::size_t>(subWidth) * subHeight);
  const int maxYOffset = height - kBlockSize;
  const int maxXOffset = width - kBlockSize;
  for (int y = 0; y < subHeight; ++y) {
    const int yoffset = std::min(y * kBlockSize, maxYOffset);
    int *rowPoints = blackPoints.data() + static_cast<std::size_t>(y) * subWidth;
    for (int x = 0; x < subWidth; ++x) {
      const int xoffset = std::min(x * kBlockSize, maxXOffset);
      const auto [sum, min, max] =
          blockStats(luminances + static_cast<std::size_t>(yoffset) * width + xoffset, width);
      int average = sum >> (THybridBinarizer::BLOCK_SIZE_POWER * 2);
      if (max - min <= kMinDynamicRange) {
        // A uniform block: take it as light, unless its neighbours (already
        // final) say the area around it is darker.
        average = min >> 1;
        if (y > 0 && x > 0) {
          const int *above = rowPoints - subWidth;
          const int neighbourAverage = (above[x] + 2 * rowPoints[x - 1] + above[x - 1]) >> 2;
          if (min < neighbourAverage)
            average = neighbourAverage;
        }
      }
      rowPoints[x] = average;
    }
  }
  return blackPoints;
}

// Each block is thresholded at the mean of the 5 x 5 block values around it
// (shifted inwards at the image's edges). Pixel (x, y) is black when its grey
// level is at or below its block's threshold. Blocks are written row by row,
// left to right, so where the last blocks overlap their neighbours the later
// block decides; this is done a whole pixel row at a time.
void calculateThresholdForBlock(const std::uint8_t *luminances, int subWidth, int subHeight,
                                int width, int height, const std::vector<int> &blackPoints,
                                TBitMatrix &matrix) {
  const int maxYOffset = height - kBlockSize;
  std::vector<int> thresholds(static_cast<std::size_t>(subWidth));
  TBitArrayImplementation row(width);
  for (int y = 0; y < subHeight; ++y) {
    const int yoffset = std::min(y * kBlockSize, maxYOffset);
    const int top = std::clamp(y, 2, subHeight - 3);
    for (int x = 0; x < subWidth; ++x) {
      const int left = std::clamp(x, 2, subWidth - 3);
      int sum = 0;
      for (int z = -2; z <= 2; ++z) {
        const int *points = blackPoints.data() + static_cast<std::size_t>(top + z) * subWidth;
        sum += points[left - 2] + points[left - 1] + points[left] + points[left + 1] +
               points[left + 2];
      }
      thresholds[static_cast<std::size_t>(x)] = sum / 25;
    }
    for (int yy = yoffset; yy < yoffset + kBlockSize; ++yy) {
      TBinarizer::thresholdRow(luminances + static_cast<std::size_t>(yy) * width, width,
                               thresholds.data(), row);
      matrix.setRow(yy, row);
    }
  }
}

} // namespace

THybridBinarizer::THybridBinarizer(std::shared_ptr<TLuminanceSource> source)
    : TGlobalHistogramBinarizer(std::move(source)) {}

const TBitMatrix *THybridBinarizer::BlackMatrix() {
  if (matrix)
    return matrix.get();
  const TBytes *image = wholeImage(MINIMUM_DIMENSION);
  if (image == nullptr)
    return nullptr;
  const TBytes &luminances = *image;
  const int width = LuminanceSource()->Width();
  const int height = LuminanceSource()->Height();

  const int subWidth = (width >> BLOCK_SIZE_POWER) + ((width & BLOCK_SIZE_MASK) != 0 ? 1 : 0);
  const int subHeight = (height >> BLOCK_SIZE_POWER) + ((height & BLOCK_SIZE_MASK) != 0 ? 1 : 0);
  const std::vector<int> blackPoints =
      calculateBlackPoints(luminances.data(), subWidth, subHeight, width, height);
  auto newMatrix = std::make_unique<TBitMatrix>(width, height);
  calculateThresholdForBlock(luminances.data(), subWidth, subHeight, width, height, blackPoints,
                             *newMatrix);
  matrix = std::move(newMatrix);
  return matrix.get();
}

std::shared_ptr<TBinarizer>
THybridBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
  return std::make_shared<THybridBinarizer>(std::move(source));
}

} // namespace ruvqr
