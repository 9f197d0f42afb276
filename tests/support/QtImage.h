#pragma once
// TBitmap to QImage for the tests that link Qt (header only: the support
// library itself does not depend on Qt).

#include "Bitmap.h"

#include <QImage>

namespace ruvqr::testsupport {

// A deep QImage copy of the bitmap (32-bit bitmaps lose their alpha).
inline QImage ToQImage(const TBitmap &bitmap) {
  TBitmap copy = bitmap;
  copy.SetPixelFormat(TPixelFormat::pf24bit);
  if (copy.Empty())
    return QImage();
  return QImage(copy.ScanLine(0), copy.Width(), copy.Height(), copy.Stride(), QImage::Format_BGR888)
      .copy();
}

} // namespace ruvqr::testsupport
