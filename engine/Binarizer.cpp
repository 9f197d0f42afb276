#include "Binarizer.h"

#include "Exceptions.h"

#include <algorithm>

namespace ruvqr {

TBinarizer::TBinarizer(std::shared_ptr<TLuminanceSource> source) : FSource(std::move(source)) {
  if (!FSource)
    throw EArgumentException("Source must be non-null.");
}

const TBytes *TBinarizer::wholeImage(int minimumDimension) const {
  const int width = FSource->Width();
  const int height = FSource->Height();
  if (width < minimumDimension || height < minimumDimension)
    return nullptr;
  const TBytes &luminances = FSource->Matrix();
  if (luminances.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return nullptr;
  return &luminances;
}

void TBinarizer::thresholdRow(const std::uint8_t *pixels, int width, const int *thresholds,
                              TBitArrayImplementation &row) {
  std::vector<std::uint32_t> &words = row.Bits();
  std::fill(words.begin(), words.end(), 0U);
  const auto blockBits = [pixels](int left, int threshold) {
    std::uint32_t bits = 0;
    for (int i = 0; i < BLOCK_WIDTH; ++i)
      bits |= static_cast<std::uint32_t>(pixels[left + i] <= threshold) << i;
    return bits;
  };
  // Blocks in their own place: four to a word.
  const int placed = width / BLOCK_WIDTH;
  for (int b = 0; b < placed; ++b)
    words[static_cast<std::size_t>(b) >> 2] |= blockBits(b * BLOCK_WIDTH, thresholds[b])
                                               << ((b & 3) * BLOCK_WIDTH);
  if (placed * BLOCK_WIDTH == width)
    return;
  // The last block, moved inwards: its bits replace the neighbour's.
  const int left = width - BLOCK_WIDTH;
  const std::uint32_t bits = blockBits(left, thresholds[placed]);
  const auto word = static_cast<std::size_t>(left) >> 5;
  const int shift = left & 31;
  words[word] = (words[word] & ~(0xFFU << shift)) | (bits << shift);
  if (shift > 32 - BLOCK_WIDTH) {
    const int spill = 32 - shift;
    words[word + 1] = (words[word + 1] & ~(0xFFU >> spill)) | (bits >> spill);
  }
}

} // namespace ruvqr
