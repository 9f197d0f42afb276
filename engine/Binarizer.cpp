#include "Binarizer.h"

#include "Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
  const auto blockBits = [pixels](int left, int threshold) -> std::uint32_t {
    if (threshold < 0)
      return 0U;
    if (threshold >= 255)
      return 0xFFU;
    if constexpr (std::endian::native == std::endian::little && BLOCK_WIDTH == 8) {
      // All eight at once: in 16-bit lanes, 256 + threshold - pixel keeps
      // bit 8 set exactly when the pixel is at or below the threshold.
      std::uint64_t eight = 0;
      std::memcpy(&eight, pixels + left, sizeof eight);
      constexpr std::uint64_t lowBytes = 0x00FF00FF00FF00FFULL;
      constexpr std::uint64_t bit8 = 0x0100010001000100ULL;
      const std::uint64_t limit =
          (0x100ULL + static_cast<std::uint64_t>(threshold)) * 0x0001000100010001ULL;
      const std::uint64_t even = (limit - (eight & lowBytes)) & bit8;
      const std::uint64_t odd = (limit - ((eight >> 8) & lowBytes)) & bit8;
      // Pixel i's answer at bit 16 (i / 2) + i % 2, then packed.
      const std::uint64_t spread = (even >> 8) | (odd >> 7);
      return static_cast<std::uint32_t>(
          (spread | (spread >> 14) | (spread >> 28) | (spread >> 42)) & 0xFFU);
    } else {
      std::uint32_t bits = 0;
      for (int i = 0; i < BLOCK_WIDTH; ++i)
        bits |= static_cast<std::uint32_t>(pixels[left + i] <= threshold) << i;
      return bits;
    }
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
