#pragma once
// Turns the corrected data codewords of an ECC 200 symbol into text. The
// data starts in ASCII encodation and latches into C40, Text, ANSI X12,
// EDIFACT and Base 256 segments.

#include "ByteSegments.h"
#include "DecoderResult.h"

#include <memory>

namespace ruvqr::Datamatrix::Internal {

class TDecodedBitStreamParser {
public:
  // The text with the raw bytes and the Base 256 segments (null when there
  // are none), or nullptr for invalid data. Raises the bit source's
  // EArgumentException when a Base 256 length codeword is missing at the
  // end of the data, and EInvalidOpException "Platform does not support
  // required encoding: ..." when the byte conversion cannot run.
  static std::unique_ptr<TDecoderResult> decode(const TBytes &bytes);
};

} // namespace ruvqr::Datamatrix::Internal
