#pragma once
// Camera frames holding several codes inside the window's scan square, drawn
// from libzint's module grids with known placement, for the tests of the
// several-symbols mode and of the outlines on the preview.

#include "Bitmap.h"
#include "SymbolRenderer.h"

#include <QRectF>

#include <string>
#include <vector>

namespace ruvqr::apptest {

struct TPlacedCode {
  std::string text;
  testsupport::TSymbolPlacement placement;
  // The symbol's bounding box (quiet zone excluded) in frame coordinates.
  QRectF Bounds() const;
};

struct TCodesFrame {
  TBitmap image;                  // 640 x 480
  std::vector<TPlacedCode> codes; // in reading order
};

// A QR Code and a Data Matrix side by side in the upper half of the scan
// square and a Code 128 below them, on a light grey background.
TCodesFrame ThreeCodesFrame();

// One QR Code of `text` in the scan square's upper left part (away from its
// centre, so that a mirrored outline would be elsewhere).
TCodesFrame OneCodeAsideFrame(const std::string &text);

} // namespace ruvqr::apptest
