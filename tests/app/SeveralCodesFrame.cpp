/*
 * Builds test pictures by painting a grey bitmap and drawing encoded symbols into it, storing each
 * text with the placement that the drawing returned. Draw changes the bitmap of the frame under
 * construction, so picture and code list grow together. Bounds later reduces a placement to the
 * upright box that tests compare with the preview.
 */
#include "SeveralCodesFrame.h"

#include "SymbolEncoder.h"

#include <algorithm>

namespace ruvqr::apptest {

namespace {

using testsupport::EncodeSymbol;
using testsupport::TPointF;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

TBitmap Background() {
  TBitmap image(640, 480, TPixelFormat::pf24bit);
  for (int y = 0; y < image.Height(); ++y) {
    unsigned char *row = image.ScanLine(y);
    // A 24-bit pixel takes three bytes, so 640 pixels fill 1920; writing through ScanLine row by
    // row leaves any row padding alone.
    std::fill(row, row + 3 * image.Width(), static_cast<unsigned char>(200));
  }
  return image;
}

TPlacedCode Draw(TBitmap &image, TSymbology symbology, const std::string &text, double moduleSize,
                 TPointF centre) {
  TRenderOptions options;
  options.moduleSize = moduleSize;
  options.centre = centre;
  options.antiAlias = true;
  return TPlacedCode{text, testsupport::DrawGrid(image, EncodeSymbol(symbology, text), options)};
}

} // namespace

QRectF TPlacedCode::Bounds() const {
  // Starting from a real corner, not zero, keeps the origin out of the box and makes the corner
  // order irrelevant.
  double left = placement.corners[0].x, right = left;
  double top = placement.corners[0].y, bottom = top;
  for (const TPointF &c : placement.corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

TCodesFrame ThreeCodesFrame() {
  // The scan square of a 640 x 480 frame is (176, 96) to (464, 384).
  TCodesFrame frame{Background(), {}};
  // Tests compare result rows with this list in order, so codes are pushed left to right, then
  // downwards.
  frame.codes.push_back(Draw(frame.image, TSymbology::QrCode, "several QR", 3.0, {250, 165}));
  frame.codes.push_back(Draw(frame.image, TSymbology::DataMatrix, "several DM", 4.0, {395, 165}));
  frame.codes.push_back(Draw(frame.image, TSymbology::Code128, "C128-3", 2.0, {320, 315}));
  return frame;
}

TCodesFrame OneCodeAsideFrame(const std::string &text) {
  TCodesFrame frame{Background(), {}};
  frame.codes.push_back(Draw(frame.image, TSymbology::QrCode, text, 3.0, {245, 170}));
  return frame;
}

} // namespace ruvqr::apptest
