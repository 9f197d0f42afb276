#pragma once
// What a symbology's decoder hands to its reader.

#include "ByteSegments.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ruvqr {

// Base of extra information a decoder may attach (the QR decoder attaches
// whether the symbol was read mirrored).
class TDecoderResultExtra {
public:
  virtual ~TDecoderResultExtra() = default;
};

class TDecoderResult {
public:
  // Both raise EArgumentException "Text or rawbytes cannot be nil or empty"
  // when the raw bytes and the text are both empty. The first form sets both
  // structured-append fields to -1.
  TDecoderResult(TBytes rawBytes, std::string text, std::shared_ptr<IByteSegments> byteSegments,
                 std::string ecLevel);
  TDecoderResult(TBytes rawBytes, std::string text, std::shared_ptr<IByteSegments> byteSegments,
                 std::string ecLevel, std::int32_t saSequence, std::int32_t saParity);

  // True when both structured-append fields are 0 or more.
  bool StructuredAppend() const {
    return StructuredAppendParity >= 0 && StructuredAppendSequenceNumber >= 0;
  }

  std::shared_ptr<IByteSegments> ByteSegments; // may be null
  std::string ECLevel;                         // may be empty
  std::int32_t Erasures = 0;
  std::int32_t ErrorsCorrected = 0;
  std::unique_ptr<TDecoderResultExtra> Other; // may be null
  TBytes RawBytes;
  std::int32_t StructuredAppendParity = -1;
  std::int32_t StructuredAppendSequenceNumber = -1;
  std::string Text;
  // The AIM symbology identifier ("]Q3", "]d2", ...); empty when the
  // decoder does not set it.
  std::string SymbologyIdentifier;
};

} // namespace ruvqr
