#pragma once
// Shared helpers of the QR locating tests (finder patterns, detector): turn a
// rendered picture into a bit matrix, and say where the renderer put the
// finder and alignment centres.

#include "BinaryBitmap.h"
#include "Common/BitMatrix.h"
#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"
#include "ResultPoint.h"
#include "SymbolRenderer.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace qrlocate {

using ruvqr::TBitMatrix;
using ruvqr::testsupport::TPointF;
using ruvqr::testsupport::TSymbolPlacement;

// Black where the pixel's luma is below `level`.
inline TBitMatrix Threshold(const ruvqr::TBitmap &bitmap, int level = 128) {
  TBitMatrix bits(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (ruvqr::testsupport::Luma(bitmap.GetPixel(x, y)) < level) {
        bits.setBit(x, y, true);
      }
    }
  }
  return bits;
}

// The engine's own binarisation (what a scan sees).
inline TBitMatrix BinariseHybrid(ruvqr::TBitmap bitmap) {
  auto source =
      ruvqr::TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height());
  ruvqr::TBinaryBitmap binary(std::make_shared<ruvqr::THybridBinarizer>(source));
  const TBitMatrix *matrix = binary.BlackMatrix();
  if (matrix == nullptr) {
    throw std::runtime_error("binarizer gave no matrix");
  }
  return *matrix;
}

// Centre of a finder pattern in pixels, by its corner in module space
// (the symbol as encoded, before any mirroring).
enum class TCorner { BottomLeft, TopLeft, TopRight };

inline TPointF FinderCentre(const TSymbolPlacement &placement, TCorner corner) {
  const double far = placement.modulesWide - 3.5;
  switch (corner) {
  case TCorner::BottomLeft:
    return placement.ModuleToImage(3.5, far);
  case TCorner::TopLeft:
    return placement.ModuleToImage(3.5, 3.5);
  case TCorner::TopRight:
    break;
  }
  return placement.ModuleToImage(far, 3.5);
}

// Centre of the bottom-right alignment pattern (versions 2 and up).
inline TPointF AlignmentCentre(const TSymbolPlacement &placement) {
  const double at = placement.modulesWide - 6.5;
  return placement.ModuleToImage(at, at);
}

inline double Distance(const ruvqr::TResultPoint &point, const TPointF &expected) {
  return std::hypot(point.x() - expected.x, point.y() - expected.y);
}

inline std::string Describe(const ruvqr::TResultPoint &point, const TPointF &expected) {
  return "found (" + std::to_string(point.x()) + ", " + std::to_string(point.y()) +
         "), expected (" + std::to_string(expected.x) + ", " + std::to_string(expected.y) + ")";
}

// A white picture of the given size.
inline ruvqr::TBitmap WhiteFrame(int width, int height) {
  ruvqr::TBitmap image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.SetPixel(x, y, 0xFFFFFF);
    }
  }
  return image;
}

// Draws one finder pattern (7 x 7 modules with a one-module light ring)
// centred on (centreX, centreY).
inline void DrawFinderPattern(ruvqr::TBitmap &image, double moduleSize, double centreX,
                              double centreY) {
  auto grid = ruvqr::testsupport::TModuleGrid::FromStrings(
      {"#######", "#.....#", "#.###.#", "#.###.#", "#.###.#", "#.....#", "#######"});
  grid.SetDefaultQuietZone(1);
  ruvqr::testsupport::TRenderOptions options;
  options.moduleSize = moduleSize;
  options.centre = TPointF{centreX, centreY};
  ruvqr::testsupport::DrawGrid(image, grid, options);
}

} // namespace qrlocate
