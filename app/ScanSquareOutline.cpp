/*
 * Paints the outline of the scan square into a preview frame, working on the frame's own pixels.
 */
#include "ScanSquareOutline.h"

#include "PreviewImage.h"
#include "ScanSquare.h"

#include <QPainter>
#include <QPen>

namespace ruvqr::app {

void DrawScanSquare(TBitmap &frame) {
  if (frame.Empty())
    return;
  if (frame.PixelFormat() != TPixelFormat::pf24bit)
    frame.SetPixelFormat(TPixelFormat::pf24bit);
  const TScanSquare square = CentreSquare(frame.Width(), frame.Height());
  // Straight onto the frame's pixels: no further copy.
  QImage view = WrapBitmap(frame);
  // Declared after the view, so it is destroyed first and ends its painting while the image it
  // draws on still exists.
  QPainter painter(&view);
  QPen pen(Qt::red);
  pen.setWidth(4);
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(QPoint(square.left, square.top),
                         QPoint(square.left + square.side - 1, square.top + square.side - 1)));
}

} // namespace ruvqr::app
