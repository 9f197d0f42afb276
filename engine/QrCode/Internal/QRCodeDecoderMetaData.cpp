/*
 * Swaps the first and third points in place for a mirrored read; a second call undoes it.
 */
#include "QrCode/Internal/QRCodeDecoderMetaData.h"

#include <utility>

namespace ruvqr::QrCode::Internal {

void TQRCodeDecoderMetaData::applyMirroredCorrection(TResultPointArray &points) const {
  if (!Fmirrored || points.size() < 3)
    return;
  std::swap(points[0], points[2]);
}

} // namespace ruvqr::QrCode::Internal
