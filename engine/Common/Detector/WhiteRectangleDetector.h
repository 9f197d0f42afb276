#pragma once
// Finds a symbol without finder patterns (a Data Matrix symbol) in a
// binarised image: a rectangle grows from a starting square until each of its
// sides runs through white only, then each corner of that rectangle is
// walked in diagonally until black is met. The four black points approximate
// the symbol's corners.

#include "Common/BitMatrix.h"
#include "ResultPoint.h"

#include <cstdint>
#include <memory>

namespace ruvqr::Common::Detector {

class TWhiteRectangleDetector {
public:
  // A detector starting from the 11 x 11 square at the image centre; nullptr
  // for a null image or when that square is not inside the image. The image
  // is borrowed and must outlive the detector.
  static std::unique_ptr<TWhiteRectangleDetector> New(const TBitMatrix *image);
  // The same with a square of half-size initSize / 2 centred on (x, y).
  static std::unique_ptr<TWhiteRectangleDetector>
  New(const TBitMatrix *image, std::int32_t initSize, std::int32_t x, std::int32_t y);

  // The four corner points, in the order top-left, bottom-left, top-right,
  // bottom-right search (each moved one pixel towards the centre), or an
  // empty array when no white rectangle around black content is found.
  TResultPointArray detect() const;

  std::int32_t leftInitValue() const { return leftInit; }
  std::int32_t rightInitValue() const { return rightInit; }
  std::int32_t upInitValue() const { return upInit; }
  std::int32_t downInitValue() const { return downInit; }

private:
  TWhiteRectangleDetector(const TBitMatrix &image, std::int32_t initSize, std::int32_t x,
                          std::int32_t y);
  bool insideImage() const;
  // Any black pixel on the segment a .. b (inclusive) of row `fixed` when
  // horizontal, else of column `fixed`.
  bool segmentHasBlack(std::int32_t a, std::int32_t b, std::int32_t fixed, bool horizontal) const;
  // The first black sample walking from (aX, aY) towards (bX, bY), or null.
  std::shared_ptr<IResultPoint> firstBlackOnSegment(float aX, float aY, float bX, float bY) const;
  // Moves each corner point one pixel towards the symbol's centre.
  TResultPointArray centreCorners(const IResultPoint &y, const IResultPoint &z,
                                  const IResultPoint &x, const IResultPoint &t) const;

  std::int32_t downInit;
  std::int32_t height;
  const TBitMatrix *image;
  std::int32_t leftInit;
  std::int32_t rightInit;
  std::int32_t upInit;
  std::int32_t width;
};

} // namespace ruvqr::Common::Detector
