/*
 * Builds a decoder's result by moving the caller's buffers into it; the shorter constructor
 * delegates to the longer, so the emptiness check stands in one place.
 */
#include "DecoderResult.h"

#include "Exceptions.h"

namespace ruvqr {

TDecoderResult::TDecoderResult(TBytes rawBytes, std::string text,
                               std::shared_ptr<IByteSegments> byteSegments, std::string ecLevel)
    : TDecoderResult(std::move(rawBytes), std::move(text), std::move(byteSegments),
                     std::move(ecLevel), -1, -1) {}

TDecoderResult::TDecoderResult(TBytes rawBytes, std::string text,
                               std::shared_ptr<IByteSegments> byteSegments, std::string ecLevel,
                               std::int32_t saSequence, std::int32_t saParity)
    : ByteSegments(std::move(byteSegments)), ECLevel(std::move(ecLevel)),
      RawBytes(std::move(rawBytes)), StructuredAppendParity(saParity),
      StructuredAppendSequenceNumber(saSequence), Text(std::move(text)) {
  // The members are tested because the parameters have been moved from by now. Either one alone is
  // enough.
  if (RawBytes.empty() && Text.empty())
    throw EArgumentException("Text or rawbytes cannot be nil or empty");
}

} // namespace ruvqr
