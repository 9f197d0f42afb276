#pragma once
// Extra information the QR decoder attaches to a result read from the
// transposed (mirrored) matrix.

#include "DecoderResult.h"
#include "ResultPoint.h"

namespace ruvqr::QrCode::Internal {

class TQRCodeDecoderMetaData : public TDecoderResultExtra {
public:
  explicit TQRCodeDecoderMetaData(bool mirrored) : Fmirrored(mirrored) {}

  bool IsMirrored() const { return Fmirrored; }

  // For a mirrored read, exchanges the first and third points (bottom-left
  // and top-right finder patterns) so that they describe the symbol as
  // printed; nothing with fewer than three points.
  void applyMirroredCorrection(TResultPointArray &points) const;

private:
  bool Fmirrored;
};

} // namespace ruvqr::QrCode::Internal
