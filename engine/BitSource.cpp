/*
 * Cuts integers of 1 to 32 bits out of a byte array, moving a cursor made of a byte index and a
 * count of bits used in that byte. A read first uses up a started byte, then takes whole bytes,
 * then the top bits of one more. The count is checked against available() before the cursor moves,
 * so a refused read can be followed by a smaller one.
 */
#include "BitSource.h"

#include "Exceptions.h"

#include <algorithm>
#include <string>

namespace ruvqr {

std::int32_t TBitSource::available() const {
  return 8 * (static_cast<std::int32_t>(bytes.size()) - ByteOffset) - BitOffset;
}

std::int32_t TBitSource::readBits(std::int32_t numBits) {
  if (numBits < 1 || numBits > 32 || numBits > available()) {
    throw EArgumentException(std::to_string(numBits) + "numBits");
  }
  // Assemble in unsigned arithmetic: a 32-bit read shifts into the sign bit.
  std::uint32_t result = 0;
  if (BitOffset > 0) {
    // With 2 bits used and 3 wanted, 6 are left, the mask is 0x38 and the shift by 3 drops the
    // bits kept for the next read.
    const int bitsLeft = 8 - BitOffset;
    const int toRead = std::min(numBits, bitsLeft);
    const int bitsToNotRead = bitsLeft - toRead;
    const unsigned mask = (0xFFU >> (8 - toRead)) << bitsToNotRead;
    result = (bytes[static_cast<size_t>(ByteOffset)] & mask) >> bitsToNotRead;
    numBits -= toRead;
    BitOffset += toRead;
    if (BitOffset == 8) {
      BitOffset = 0;
      ++ByteOffset;
    }
  }
  if (numBits > 0) {
    while (numBits >= 8) {
      result = (result << 8) | bytes[static_cast<size_t>(ByteOffset)];
      ++ByteOffset;
      numBits -= 8;
    }
    if (numBits > 0) {
      const int bitsToNotRead = 8 - numBits;
      const unsigned mask = (0xFFU >> bitsToNotRead) << bitsToNotRead;
      result =
          (result << numBits) | ((bytes[static_cast<size_t>(ByteOffset)] & mask) >> bitsToNotRead);
      BitOffset += numBits;
    }
  }
  return static_cast<std::int32_t>(result);
}

} // namespace ruvqr
