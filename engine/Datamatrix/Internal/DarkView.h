#pragma once
// The binarized picture as the Data Matrix area search sees it, and the
// plain point type its geometry works in.

#include "Common/BitMatrix.h"

namespace ruvqr::Datamatrix::Internal {

struct TPointD {
  double x;
  double y;
};

inline TPointD plus(const TPointD &a, const TPointD &b) {
  return {a.x + b.x, a.y + b.y};
}
inline TPointD scaled(const TPointD &p, double f) {
  return {p.x * f, p.y * f};
}
inline double dot(const TPointD &a, const TPointD &b) {
  return a.x * b.x + a.y * b.y;
}

// The cross product of a - o and b - o: its sign tells which way the path
// o, a, b turns.
inline double cross(const TPointD &o, const TPointD &a, const TPointD &b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The image as the search sees it: dark is a set bit, or a clear one for
// light symbols on a dark ground. Outside the image nothing is dark.
struct TView {
  const TBitMatrix *image;
  bool invert;
  bool dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= image->width() || y >= image->height())
      return false;
    return image->getBit(x, y) != invert;
  }
};

} // namespace ruvqr::Datamatrix::Internal
