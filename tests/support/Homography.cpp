/*
 * Builds, applies and inverts 3x3 projective transforms. RectToQuad solves for the matrix that
 * carries a rectangle onto four corners, Map applies it with the perspective division, and
 * Inverted gives the way back.
 */
#include "Homography.h"

#include <cmath>
#include <stdexcept>

namespace ruvqr::testsupport {

THomography THomography::RectToQuad(double width, double height, const std::array<TPointF, 4> &q) {
  // The negated comparisons reject NaN sizes as well.
  if (!(width > 0.0) || !(height > 0.0))
    throw std::invalid_argument("THomography: empty rectangle");
  // Unit square to quad (Heckbert's closed form), then pre-scale by 1/size.
  const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x;
  const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
  const double sx = q[0].x - q[1].x + q[2].x - q[3].x;
  const double sy = q[0].y - q[1].y + q[2].y - q[3].y;
  double g = 0.0, h = 0.0;
  // Both sums vanish for a parallelogram, where g and h stay 0 and the map is affine.
  if (std::abs(sx) > 1e-12 || std::abs(sy) > 1e-12) {
    const double den = dx1 * dy2 - dx2 * dy1;
    if (std::abs(den) < 1e-12)
      throw std::domain_error("THomography: degenerate quadrilateral");
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
  }
  const double a = q[1].x - q[0].x + g * q[1].x;
  const double b = q[3].x - q[0].x + h * q[3].x;
  const double d = q[1].y - q[0].y + g * q[1].y;
  const double e = q[3].y - q[0].y + h * q[3].y;
  THomography t;
  // Dividing the x and y columns by the size lets Map take rectangle coordinates: Map(width, 0)
  // has x = (a + q[0].x) / (g + 1) = q[1].x.
  t.FM = {a / width, b / height, q[0].x, d / width, e / height, q[0].y, g / width, h / height, 1.0};
  return t;
}

TPointF THomography::Map(double x, double y) const {
  const double w = FM[6] * x + FM[7] * y + FM[8];
  return {(FM[0] * x + FM[1] * y + FM[2]) / w, (FM[3] * x + FM[4] * y + FM[5]) / w};
}

THomography THomography::Inverted() const {
  const auto &m = FM;
  // Cofactors of the first row: they give the determinant and, divided by it, the first column of
  // the inverse.
  const double c0 = m[4] * m[8] - m[5] * m[7];
  const double c1 = m[5] * m[6] - m[3] * m[8];
  const double c2 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (std::abs(det) < 1e-300)
    throw std::domain_error("THomography: singular transform");
  THomography t;
  t.FM = {c0 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
          c1 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
          c2 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
  return t;
}

} // namespace ruvqr::testsupport
