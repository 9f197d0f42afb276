#pragma once
// The scan square: the centred square of a frame that is decoded. The webcam
// window scans (and outlines in red) exactly this square, and `ruvqr-scan
// --crop-center` cuts out the same one, so a photo that decodes in one
// decodes in the other.

#include "Bitmap.h"

namespace ruvqr {

struct TScanSquare {
  int left = 0;
  int top = 0;
  int side = 0;
  bool operator==(const TScanSquare &) const = default;
};

// The centred square of a width x height frame: side Trunc(min(W, H) * 6 / 10),
// left = (W - side) / 2 and top = (H - side) / 2, all divisions truncating.
constexpr TScanSquare CentreSquare(int width, int height) {
  const int shorter = width < height ? width : height;
  const int side = shorter * 6 / 10;
  return TScanSquare{(width - side) / 2, (height - side) / 2, side};
}

// The frame's centre square, pixel for pixel, in the frame's pixel format;
// empty when the frame is empty or too small to hold a square (side 0).
TBitmap CropCentreSquare(const TBitmap &frame);

} // namespace ruvqr
