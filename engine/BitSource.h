#pragma once
// Reads a byte array as a stream of bit fields, most significant bit first.
// The bit-stream parsers of the 2-D symbologies read their data codewords
// through it.

#include "ByteSegments.h"

#include <cstdint>
#include <utility>

namespace ruvqr {

class TBitSource {
public:
  // The reader keeps its own copy of the bytes.
  explicit TBitSource(TBytes bytes) : bytes(std::move(bytes)) {}

  // Bits already consumed of the current byte (0 .. 7).
  std::int32_t getBitOffset() const { return BitOffset; }
  // Index of the current byte.
  std::int32_t getByteOffset() const { return ByteOffset; }

  // Number of bits not read yet.
  std::int32_t available() const;

  // The next numBits (1 .. 32) bits as an integer, the first bit read being
  // the most significant; a 32-bit read may give a negative number. A count
  // outside 1 .. 32 or beyond available() raises EArgumentException with the
  // count followed by "numBits" (for 33: "33numBits") and reads nothing.
  std::int32_t readBits(std::int32_t numBits);

private:
  TBytes bytes;
  std::int32_t BitOffset = 0;
  std::int32_t ByteOffset = 0;
};

} // namespace ruvqr
