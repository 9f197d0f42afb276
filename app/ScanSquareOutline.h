#pragma once
// The red outline of the scan square on the preview: the square the scan
// cuts out (CentreSquare, ScanSquare.h), drawn on the frame itself before any mirroring,
// so it stays centred either way.

#include "Bitmap.h"

namespace ruvqr::app {

// Draws the outline from (left, top) to (left + side - 1, top + side - 1):
// red, solid, 4 pixels wide, no fill. The frame becomes 24-bit when it is not.
void DrawScanSquare(TBitmap &frame);

} // namespace ruvqr::app
