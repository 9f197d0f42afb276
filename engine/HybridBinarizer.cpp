#include "HybridBinarizer.h"

#include "RowThresholder.h"
#include "VectorClones.h"

#include <algorithm>
#include <vector>

namespace ruvqr {

namespace {

constexpr int kBlockSize = THybridBinarizer::BLOCK_SIZE;
static_assert(kBlockSize == TRowThresholder::BLOCK_WIDTH);
constexpr int kMinDynamicRange = THybridBinarizer::MIN_DYNAMIC_RANGE;

// Per pixel column, over the eight rows from `pixels` on: the darkest and
// the lightest level and the sum. Plain loops over whole rows, which the
// compiler turns into vector instructions.
RUVQR_VECTOR_CLONES
void columnStats(const std::uint8_t *pixels, int width, std::uint8_t *darkest,
                 std::uint8_t *lightest, std::uint16_t *sums) {
  for (int x = 0; x < width; ++x) {
    darkest[x] = pixels[x];
    lightest[x] = pixels[x];
    sums[x] = pixels[x];
  }
  for (int yy = 1; yy < kBlockSize; ++yy) {
    const std::uint8_t *row = pixels + static_cast<std::size_t>(yy) * width;
    for (int x = 0; x < width; ++x) {
      darkest[x] = std::min(darkest[x], row[x]);
      lightest[x] = std::max(lightest[x], row[x]);
      sums[x] = static_cast<std::uint16_t>(sums[x] + row[x]);
    }
  }
}

// One value per 8 x 8 block: its mean, or for a block of little contrast a
// guess from its darkest pixel and its neighbours.
std::vector<int> calculateBlackPoints(const std::uint8_t *luminances, int subWidth, int subHeight,
                                      int width, int height) {
  std::vector<int> blackPoints(static_cast<std::size_t>(subWidth) * subHeight);
  const int maxYOffset = height - kBlockSize;
  const int maxXOffset = width - kBlockSize;
  std::vector<std::uint8_t> darkest(static_cast<std::size_t>(width));
  std::vector<std::uint8_t> lightest(static_cast<std::size_t>(width));
  std::vector<std::uint16_t> sums(static_cast<std::size_t>(width));
  for (int y = 0; y < subHeight; ++y) {
    const int yoffset = std::min(y * kBlockSize, maxYOffset);
    columnStats(luminances + static_cast<std::size_t>(yoffset) * width, width, darkest.data(),
                lightest.data(), sums.data());
    int *rowPoints = blackPoints.data() + static_cast<std::size_t>(y) * subWidth;
    for (int x = 0; x < subWidth; ++x) {
      const auto xoffset = static_cast<std::size_t>(std::min(x * kBlockSize, maxXOffset));
      int sum = 0;
      int min = 0xFF;
      int max = 0;
      for (std::size_t k = xoffset; k < xoffset + kBlockSize; ++k) {
        sum += sums[k];
        min = std::min(min, static_cast<int>(darkest[k]));
        max = std::max(max, static_cast<int>(lightest[k]));
      }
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
  TRowThresholder thresholder(width);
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
    thresholder.setThresholds(thresholds.data());
    for (int yy = yoffset; yy < yoffset + kBlockSize; ++yy) {
      thresholder.apply(luminances + static_cast<std::size_t>(yy) * width, row);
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
