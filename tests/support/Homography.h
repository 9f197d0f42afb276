#pragma once
// THomography: a plane projective transform in double precision, used to
// place a symbol's module grid in a picture (affine placement, rotation,
// mirroring and perspective are all special cases).

#include <array>

namespace ruvqr::testsupport {

struct TPointF {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const TPointF &) const = default;
};

class THomography {
public:
  // The identity.
  THomography() = default;

  // Maps the rectangle (0,0)-(width,height) onto the quadrilateral whose
  // corners are given in the order (0,0), (width,0), (width,height), (0,height).
  static THomography RectToQuad(double width, double height, const std::array<TPointF, 4> &quad);

  TPointF Map(double x, double y) const;
  TPointF Map(const TPointF &p) const { return Map(p.x, p.y); }
  // The inverse transform (throws std::domain_error when singular).
  THomography Inverted() const;

private:
  // Row-major 3x3: x' = (m0 x + m1 y + m2) / (m6 x + m7 y + m8), y' likewise with m3..m5.
  std::array<double, 9> FM{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

} // namespace ruvqr::testsupport
