/*
 * Turns the two copies of the format information read from a symbol into an error-correction level
 * and a data mask. Each copy is compared with a table of the 32 valid words in masked form, so no
 * check bits are computed here: the nearest word wins if at most 3 bits differ. If that fails,
 * both copies go through the same search again with the mask toggled.
 */
#include "QrCode/Internal/FormatInformation.h"

#include <array>
#include <climits>
#include <cstdint>

namespace ruvqr::QrCode::Internal {

namespace {

// ISO/IEC 18004 masks the format information with this pattern so that it is
// never all zero.
constexpr int formatMask = 0x5412;

struct TFormatWord {
  int maskedWord;
  int value;
};

// (masked format-information word, format value) for the 32 format values.
constexpr std::array<TFormatWord, 32> formatWords{{
    {0x5412, 0x00}, {0x5125, 0x01}, {0x5E7C, 0x02}, {0x5B4B, 0x03}, {0x45F9, 0x04}, {0x40CE, 0x05},
    {0x4F97, 0x06}, {0x4AA0, 0x07}, {0x77C4, 0x08}, {0x72F3, 0x09}, {0x7DAA, 0x0A}, {0x789D, 0x0B},
    {0x662F, 0x0C}, {0x6318, 0x0D}, {0x6C41, 0x0E}, {0x6976, 0x0F}, {0x1689, 0x10}, {0x13BE, 0x11},
    {0x1CE7, 0x12}, {0x19D0, 0x13}, {0x0762, 0x14}, {0x0255, 0x15}, {0x0D0C, 0x16}, {0x083B, 0x17},
    {0x355F, 0x18}, {0x3068, 0x19}, {0x3F31, 0x1A}, {0x3A06, 0x1B}, {0x24B4, 0x1C}, {0x2183, 0x1D},
    {0x2EDA, 0x1E}, {0x2BED, 0x1F},
}};

constexpr std::array<int, 16> nibbleBitCounts{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

} // namespace

// Only the low five bits count. For 0x0D, binary 01101, the level bits are 01 and the data mask is
// 5.
TFormatInformation::TFormatInformation(int formatInfo)
    : FErrorCorrectionLevel(&TErrorCorrectionLevel::forBits((formatInfo >> 3) & 0x03)),
      FDataMask(static_cast<uint8_t>(formatInfo & 0x07)) {}

int TFormatInformation::numBitsDiffering(int a, int b) {
  // Unsigned, so that the right shifts below bring in zeros even when a and b differ in the sign
  // bit.
  uint32_t x = static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b);
  int count = 0;
  // Eight nibbles cover all 32 bits. 0x5412 against 0x5125 gives x = 0x0537, whose nibbles add 3 +
  // 2 + 2 + 0, so 7 bits differ.
  for (int i = 0; i < 8; ++i) {
    count += nibbleBitCounts[x & 0x0F];
    x >>= 4;
  }
  return count;
}

std::unique_ptr<TFormatInformation>
TFormatInformation::decodeFormatInformation(int maskedFormatInfo1, int maskedFormatInfo2) {
  auto result = closestFormatInformation(maskedFormatInfo1, maskedFormatInfo2);
  if (result)
    return result;
  // Some encoders do not mask the format information: try once more with the
  // mask removed a second time.
  return closestFormatInformation(maskedFormatInfo1 ^ formatMask, maskedFormatInfo2 ^ formatMask);
}

std::unique_ptr<TFormatInformation> TFormatInformation::closestFormatInformation(int a, int b) {
  int best = INT_MAX;
  int bestValue = 0;
  for (const auto &entry : formatWords) {
    if (a == entry.maskedWord || b == entry.maskedWord)
      return std::make_unique<TFormatInformation>(entry.value);
    int d = numBitsDiffering(a, entry.maskedWord);
    // The strict comparison keeps the earlier table entry on a tie.
    if (d < best) {
      best = d;
      bestValue = entry.value;
    }
    if (a != b) {
      d = numBitsDiffering(b, entry.maskedWord);
      if (d < best) {
        best = d;
        bestValue = entry.value;
      }
    }
  }
  // Valid words differ from each other in at least 7 bits, so a single copy can be within 3 bits
  // of only one. If the two copies point to different words, the smaller distance decides.
  if (best <= 3)
    return std::make_unique<TFormatInformation>(bestValue);
  return nullptr;
}

} // namespace ruvqr::QrCode::Internal
