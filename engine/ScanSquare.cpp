/*
 * Cuts a frame's centred square out as a bitmap, its geometry coming from CentreSquare.
 */
#include "ScanSquare.h"

namespace ruvqr {

TBitmap CropCentreSquare(const TBitmap &frame) {
  if (frame.Empty())
    return TBitmap();
  const TScanSquare square = CentreSquare(frame.Width(), frame.Height());
  return frame.Copy(square.left, square.top, square.side, square.side);
}

} // namespace ruvqr
