/*
 * Builds projective mappings between quadrilaterals and applies them to points. The general case
 * goes through the unit square: the first quadrilateral is mapped back onto the square, the square
 * onto the second, and both steps are multiplied into one matrix. The builders return new objects
 * and leave existing ones unchanged, so a finished transform can be reused for many point arrays.
 */
#include "Common/PerspectiveTransform.h"

#include <algorithm>

namespace ruvqr::Common {

// The second argument is a21, not a12. The calls in the builders below depend on this order.
TPerspectiveTransform::TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22,
                                             float a32, float a13, float a23, float a33)
    : Fa11(a11), Fa12(a12), Fa13(a13), Fa21(a21), Fa22(a22), Fa23(a23), Fa31(a31), Fa32(a32),
      Fa33(a33) {}

std::unique_ptr<TPerspectiveTransform> TPerspectiveTransform::quadrilateralToQuadrilateral(
    float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x0p,
    float y0p, float x1p, float y1p, float x2p, float y2p, float x3p, float y3p) {
  const std::unique_ptr<TPerspectiveTransform> qToS =
      quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
  const std::unique_ptr<TPerspectiveTransform> sToQ =
      squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
  // The argument of times acts first, so points pass through qToS and then sToQ; swapping them
  // would give a different mapping.
  return sToQ->times(*qToS);
}

std::unique_ptr<TPerspectiveTransform>
TPerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                             float y2, float x3, float y3) {
  const float dx3 = x0 - x1 + x2 - x3;
  const float dy3 = y0 - y1 + y2 - y3;
  // Both sums vanish when opposite corners share a midpoint: (0,0), (4,0), (5,3), (1,3) gives 0 -
  // 4 + 5 - 1 = 0 and 0 - 0 + 3 - 3 = 0.
  if (dx3 == 0.0f && dy3 == 0.0f) {
    // A parallelogram: the mapping is affine.
    return std::make_unique<TPerspectiveTransform>(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f,
                                                   0.0f, 1.0f);
  }
  const float dx1 = x1 - x2;
  const float dx2 = x3 - x2;
  const float dy1 = y1 - y2;
  const float dy2 = y3 - y2;
  const float denominator = dx1 * dy2 - dx2 * dy1;
  float a13 = 0.0f;
  float a23 = 0.0f;
  // The denominator is the cross product of the two edges meeting at point 2. It is zero when they
  // are parallel, and a13 and a23 then stay 0.
  if (denominator != 0.0f) {
    const float a13Numerator = dx3 * dy2 - dx2 * dy3;
    const float a23Numerator = dx1 * dy3 - dx3 * dy1;
    a13 = a13Numerator / denominator;
    a23 = a23Numerator / denominator;
  }
  const float a13x1 = a13 * x1;
  const float a23x3 = a23 * x3;
  const float a13y1 = a13 * y1;
  const float a23y3 = a23 * y3;
  // The added products offset the division by the denominator. For (0,0), (4,0), (3,2), (1,2), a13
  // is 0 and a23 is 1, so square corner (1,1) gets x = (4 + 2) / 2 = 3 and y = 4 / 2 = 2, which is
  // point 2.
  return std::make_unique<TPerspectiveTransform>(
      x1 - x0 + a13x1, x3 - x0 + a23x3, x0, y1 - y0 + a13y1, y3 - y0 + a23y3, y0, a13, a23, 1.0f);
}

std::unique_ptr<TPerspectiveTransform>
TPerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2,
                                             float y2, float x3, float y3) {
  // The adjoint of the forward mapping is its inverse up to a scale factor,
  // which a projective mapping ignores.
  return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3)->buildAdjoint();
}

// Uses cofactors without dividing by the determinant, so a33 of the result is generally not 1.
std::unique_ptr<TPerspectiveTransform> TPerspectiveTransform::buildAdjoint() const {
  return std::make_unique<TPerspectiveTransform>(
      Fa22 * Fa33 - Fa23 * Fa32, Fa23 * Fa31 - Fa21 * Fa33, Fa21 * Fa32 - Fa22 * Fa31,
      Fa13 * Fa32 - Fa12 * Fa33, Fa11 * Fa33 - Fa13 * Fa31, Fa12 * Fa31 - Fa11 * Fa32,
      Fa12 * Fa23 - Fa13 * Fa22, Fa13 * Fa21 - Fa11 * Fa23, Fa11 * Fa22 - Fa12 * Fa21);
}

std::unique_ptr<TPerspectiveTransform>
TPerspectiveTransform::times(const TPerspectiveTransform &other) const {
  const TPerspectiveTransform &b = other;
  return std::make_unique<TPerspectiveTransform>(
      Fa11 * b.Fa11 + Fa21 * b.Fa12 + Fa31 * b.Fa13, Fa11 * b.Fa21 + Fa21 * b.Fa22 + Fa31 * b.Fa23,
      Fa11 * b.Fa31 + Fa21 * b.Fa32 + Fa31 * b.Fa33, Fa12 * b.Fa11 + Fa22 * b.Fa12 + Fa32 * b.Fa13,
      Fa12 * b.Fa21 + Fa22 * b.Fa22 + Fa32 * b.Fa23, Fa12 * b.Fa31 + Fa22 * b.Fa32 + Fa32 * b.Fa33,
      Fa13 * b.Fa11 + Fa23 * b.Fa12 + Fa33 * b.Fa13, Fa13 * b.Fa21 + Fa23 * b.Fa22 + Fa33 * b.Fa23,
      Fa13 * b.Fa31 + Fa23 * b.Fa32 + Fa33 * b.Fa33);
}

void TPerspectiveTransform::transformPoints(std::vector<float> &points) const {
  const size_t length = points.size();
  // The size is unsigned, so the test adds to i; length - 1 would wrap around for an empty array.
  for (size_t i = 0; i + 1 < length; i += 2) {
    const float x = points[i];
    const float y = points[i + 1];
    const float denominator = Fa13 * x + Fa23 * y + Fa33;
    const float xNumerator = Fa11 * x + Fa21 * y + Fa31;
    const float yNumerator = Fa12 * x + Fa22 * y + Fa32;
    // Written only after both numerators are computed, as each needs the old x and y.
    points[i] = xNumerator / denominator;
    points[i + 1] = yNumerator / denominator;
  }
}

void TPerspectiveTransform::transformPoints(std::vector<float> &xValues,
                                            std::vector<float> &yValues) const {
  // The shorter array sets the count: with 5 x values and 3 y values, the last two x values stay
  // unchanged.
  const size_t n = std::min(xValues.size(), yValues.size());
  for (size_t i = 0; i < n; ++i) {
    const float x = xValues[i];
    const float y = yValues[i];
    const float denominator = Fa13 * x + Fa23 * y + Fa33;
    const float xNumerator = Fa11 * x + Fa21 * y + Fa31;
    const float yNumerator = Fa12 * x + Fa22 * y + Fa32;
    xValues[i] = xNumerator / denominator;
    yValues[i] = yNumerator / denominator;
  }
}

} // namespace ruvqr::Common
