#pragma once
// A projective mapping of the plane, used to map a symbol's module grid onto
// the quadrilateral the symbol occupies in the image:
//   x' = (a11 x + a21 y + a31) / (a13 x + a23 y + a33)
//   y' = (a12 x + a22 y + a32) / (a13 x + a23 y + a33)
// All coefficients and every named intermediate are single precision.

#include <memory>
#include <vector>

namespace ruvqr::Common {

class TPerspectiveTransform {
public:
  // Column-major order: first the coefficients of the first column (x' numerator),
  // then the second (y' numerator), then the third (denominator).
  TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32, float a13,
                        float a23, float a33);

  // Maps corner i of the first quadrilateral onto corner i of the second.
  static std::unique_ptr<TPerspectiveTransform>
  quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                               float y3, float x0p, float y0p, float x1p, float y1p, float x2p,
                               float y2p, float x3p, float y3p);
  // Maps the unit square's corners (0,0), (1,0), (1,1), (0,1) onto the four
  // points in that order. Collinear points give the affine-like form
  // (a13 = a23 = 0) instead of dividing by zero.
  static std::unique_ptr<TPerspectiveTransform> squareToQuadrilateral(float x0, float y0, float x1,
                                                                      float y1, float x2, float y2,
                                                                      float x3, float y3);
  // The inverse of squareToQuadrilateral for the same points (as its adjoint).
  static std::unique_ptr<TPerspectiveTransform> quadrilateralToSquare(float x0, float y0, float x1,
                                                                      float y1, float x2, float y2,
                                                                      float x3, float y3);

  // Transforms the (x, y) pairs of a flat array in place; a trailing odd
  // entry is left alone. A zero denominator yields non-finite coordinates.
  void transformPoints(std::vector<float> &points) const;
  // Transforms points held in two parallel arrays in place; xValues gives
  // the count (yValues must be at least as long).
  void transformPoints(std::vector<float> &xValues, std::vector<float> &yValues) const;
  // One point, computed exactly as transformPoints computes it.
  void transformPoint(float &x, float &y) const {
    const float denominator = Fa13 * x + Fa23 * y + Fa33;
    const float xNumerator = Fa11 * x + Fa21 * y + Fa31;
    const float yNumerator = Fa12 * x + Fa22 * y + Fa32;
    x = xNumerator / denominator;
    y = yNumerator / denominator;
  }

  float a11() const { return Fa11; }
  float a12() const { return Fa12; }
  float a13() const { return Fa13; }
  float a21() const { return Fa21; }
  float a22() const { return Fa22; }
  float a23() const { return Fa23; }
  float a31() const { return Fa31; }
  float a32() const { return Fa32; }
  float a33() const { return Fa33; }

private:
  std::unique_ptr<TPerspectiveTransform> buildAdjoint() const;
  std::unique_ptr<TPerspectiveTransform> times(const TPerspectiveTransform &other) const;

  float Fa11, Fa12, Fa13, Fa21, Fa22, Fa23, Fa31, Fa32, Fa33;
};

} // namespace ruvqr::Common
