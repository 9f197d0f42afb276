#include "LocalAverageBinarizer.h"

#include "RowThresholder.h"
#include "VectorClones.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ruvqr {

static_assert(TLocalAverageBinarizer::BLOCK_SIZE == TRowThresholder::BLOCK_WIDTH);

namespace {

// Per pixel column, the sum of the BLOCK_SIZE levels from `pixels` down.
RUVQR_VECTOR_CLONES
void sumColumns(const std::uint8_t *pixels, int width, std::uint16_t *sums) {
  for (int x = 0; x < width; ++x)
    sums[x] = pixels[x];
  for (int y = 1; y < TLocalAverageBinarizer::BLOCK_SIZE; ++y) {
    const std::uint8_t *row = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      sums[x] = static_cast<std::uint16_t>(sums[x] + row[x]);
  }
}

} // namespace

TLocalAverageBinarizer::TLocalAverageBinarizer(std::shared_ptr<TLuminanceSource> source, int radius,
                                               int margin)
    : TGlobalHistogramBinarizer(std::move(source)), FRadius(std::max(radius, 0)), FMargin(margin) {}

const TBitMatrix *TLocalAverageBinarizer::BlackMatrix() {
  if (matrix)
    return matrix.get();
  const TBytes *image = wholeImage(MINIMUM_DIMENSION);
  if (image == nullptr)
    return nullptr;
  const TBytes &luminances = *image;
  const int width = LuminanceSource()->Width();
  const int height = LuminanceSource()->Height();

  // Block sums, the last blocks moved inwards to stay inside the image.
  const int subWidth = (width + BLOCK_SIZE - 1) / BLOCK_SIZE;
  const int subHeight = (height + BLOCK_SIZE - 1) / BLOCK_SIZE;
  const auto blockLeft = [&](int bx) { return std::min(bx * BLOCK_SIZE, width - BLOCK_SIZE); };
  const auto blockTop = [&](int by) { return std::min(by * BLOCK_SIZE, height - BLOCK_SIZE); };
  // Summed-area table over the block means: entry (by + 1, bx + 1) holds the
  // sum of the means of blocks [0, by] x [0, bx].
  const auto stride = static_cast<std::size_t>(subWidth) + 1;
  std::vector<int> table(stride * (static_cast<std::size_t>(subHeight) + 1), 0);
  std::vector<std::uint16_t> columnSums(static_cast<std::size_t>(width));
  for (int by = 0; by < subHeight; ++by) {
    const int top = blockTop(by);
    sumColumns(luminances.data() + static_cast<std::size_t>(top) * width, width,
               columnSums.data());
    int rowSum = 0;
    for (int bx = 0; bx < subWidth; ++bx) {
      const auto left = static_cast<std::size_t>(blockLeft(bx));
      int sum = 0;
      for (std::size_t x = left; x < left + BLOCK_SIZE; ++x)
        sum += columnSums[x];
      rowSum += sum / (BLOCK_SIZE * BLOCK_SIZE);
      table[(static_cast<std::size_t>(by) + 1) * stride + static_cast<std::size_t>(bx) + 1] =
          table[static_cast<std::size_t>(by) * stride + static_cast<std::size_t>(bx) + 1] + rowSum;
    }
  }

  // A pixel is black below the mean of the blocks around its block less the
  // margin: at or below that threshold less one. Where the last blocks
  // overlap their neighbours the later block decides, as in the hybrid
  // binarizer; rows are written whole.
  auto newMatrix = std::make_unique<TBitMatrix>(width, height);
  std::vector<int> thresholds(static_cast<std::size_t>(subWidth));
  TRowThresholder thresholder(width);
  TBitArrayImplementation row(width);
  for (int by = 0; by < subHeight; ++by) {
    const int top = blockTop(by);
    const auto y0 = static_cast<std::size_t>(std::max(by - FRadius, 0));
    const auto y1 = static_cast<std::size_t>(std::min(by + FRadius, subHeight - 1)) + 1;
    for (int bx = 0; bx < subWidth; ++bx) {
      const auto x0 = static_cast<std::size_t>(std::max(bx - FRadius, 0));
      const auto x1 = static_cast<std::size_t>(std::min(bx + FRadius, subWidth - 1)) + 1;
      const int sum = table[y1 * stride + x1] - table[y0 * stride + x1] - table[y1 * stride + x0] +
                      table[y0 * stride + x0];
      const int count = static_cast<int>((y1 - y0) * (x1 - x0));
      thresholds[static_cast<std::size_t>(bx)] = sum / count - FMargin - 1;
    }
    thresholder.setThresholds(thresholds.data());
    for (int y = top; y < top + BLOCK_SIZE; ++y) {
      thresholder.apply(luminances.data() + static_cast<std::size_t>(y) * width, row);
      newMatrix->setRow(y, row);
    }
  }
  matrix = std::move(newMatrix);
  return matrix.get();
}

std::shared_ptr<TBinarizer>
TLocalAverageBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
  return std::make_shared<TLocalAverageBinarizer>(std::move(source), FRadius, FMargin);
}

} // namespace ruvqr
