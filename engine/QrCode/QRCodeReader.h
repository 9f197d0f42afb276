#pragma once
// The QR Code reader: finds the symbol (or takes a pure barcode image as
// is), decodes it and wraps the outcome into a read result with its points
// and metadata.

#include "QrCode/Internal/Decoder.h"
#include "Reader.h"

#include <memory>

namespace ruvqr::QrCode {

class TQRCodeReader : public IReader {
public:
  using IReader::decode;

  // A new result, or nullptr when no QR symbol was read. Reads the hints
  // PURE_BARCODE here and TRY_HARDER, NEED_RESULT_POINT_CALLBACK and
  // CHARACTER_SET in the detector and decoder. "Format exception" from the
  // bit-stream parser passes to the caller.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // The reader keeps no state between images.
  void reset() override {}

  // The module matrix of an image holding one unrotated QR symbol and
  // nothing else, sampled at module centres; nullptr when it does not fit.
  static std::unique_ptr<TBitMatrix> pureBits(const TBitMatrix &image);

private:
  Internal::TQRDecoder FDecoder;
};

} // namespace ruvqr::QrCode
