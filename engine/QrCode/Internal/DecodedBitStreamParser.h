#pragma once
// Turns the corrected data codewords of a QR symbol into text: numeric,
// alphanumeric, byte, Kanji and Hanzi segments, ECI switches, FNC1 and the
// structured-append header.

#include "ByteSegments.h"
#include "DecodeHintType.h"
#include "DecoderResult.h"

#include <memory>

namespace ruvqr::QrCode::Internal {

class TVersion;
class TErrorCorrectionLevel;

class TDecodedBitStreamParser {
public:
  // A new result, or nullptr for a malformed bit stream. version selects the
  // character-count widths; ecLevel may be null. An alphanumeric value of 45
  // or more raises Exception("Format exception").
  static std::unique_ptr<TDecoderResult> decode(const TBytes &bytes, const TVersion &version,
                                                const TErrorCorrectionLevel *ecLevel,
                                                const TDecodeHints *hints);
};

} // namespace ruvqr::QrCode::Internal
