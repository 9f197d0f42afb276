/*
 * Fits straight lines to measured edge points and joins four of them into an outline. refitEdge
 * improves a guessed offset and slope, edgeLine turns these into a line in image coordinates, and
 * plausibleOutline crosses neighbouring lines with meet and rejects shapes far from the L.
 */
#include "Datamatrix/Internal/EdgeLine.h"

#include <algorithm>
#include <cmath>

namespace ruvqr::Datamatrix::Internal {

bool refitEdge(const std::vector<TEdgePoint> &points, double tolerance, double &offset,
               double &slope, int &support) {
  double n = 0.0;
  double sumT = 0.0;
  double sumD = 0.0;
  double sumTT = 0.0;
  double sumTD = 0.0;
  for (const TEdgePoint &p : points) {
    // Points are selected by the incoming guess, which stays unchanged until the fit succeeds; a
    // second call can therefore select anew around the better line.
    if (std::fabs(p.d - offset - slope * p.t) > tolerance)
      continue;
    n += 1.0;
    sumT += p.t;
    sumD += p.d;
    sumTT += p.t * p.t;
    sumTD += p.t * p.d;
  }
  // Points (0, 1), (2, 2), (4, 3) give 3 * 20 - 6 * 6 = 24, then slope (3 * 16 - 6 * 6) / 24 = 0.5
  // and offset (6 - 0.5 * 6) / 3 = 1.
  const double denominator = n * sumTT - sumT * sumT;
  if (n < 2.0 || denominator <= 0.0)
    return false;
  slope = (n * sumTD - sumT * sumD) / denominator;
  offset = (sumD - slope * sumT) / n;
  support = static_cast<int>(n);
  return true;
}

TPointD outwardNormal(const TPointD &along, const TPointD &inside) {
  const TPointD normal{-along.y, along.x};
  return dot(normal, inside) > 0.0 ? scaled(normal, -1.0) : normal;
}

TLine edgeLine(double offset, double slope, const TPointD &base, const TPointD &along,
               const TPointD &outward) {
  // The direction is not renormalised, so t keeps its meaning along the side.
  return {plus(base, scaled(outward, offset)), plus(along, scaled(outward, slope))};
}

std::optional<TPointD> meet(const TLine &a, const TLine &b) {
  const double denominator = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
  // The cross product of the directions nears zero as they become parallel, and it is the divisor
  // below.
  if (std::fabs(denominator) < 1e-6)
    return std::nullopt;
  const double s =
      ((b.point.x - a.point.x) * b.direction.y - (b.point.y - a.point.y) * b.direction.x) /
      denominator;
  return plus(a.point, scaled(a.direction, s));
}

std::optional<std::array<TPointD, 4>> plausibleOutline(const TLine &left, const TLine &bottom,
                                                       const TLine &right, const TLine &top,
                                                       const TPointD &bottomLeft,
                                                       const TPointD &topLeft,
                                                       const TPointD &bottomRight) {
  const auto corner0 = meet(left, bottom);
  const auto corner1 = meet(bottom, right);
  const auto corner2 = meet(right, top);
  const auto corner3 = meet(top, left);
  if (!corner0 || !corner1 || !corner2 || !corner3)
    return std::nullopt;
  const std::array<TPointD, 4> outline{*corner0, *corner1, *corner2, *corner3};
  const std::array<TPointD, 4> guesses{
      bottomLeft, bottomRight,
      TPointD{topLeft.x + bottomRight.x - bottomLeft.x, topLeft.y + bottomRight.y - bottomLeft.y},
      topLeft};
  const double width = std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
  const double height = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
  // Arms of 40 and 20 pixels allow a shift of 13.
  const double maxShift = 3.0 + 0.25 * std::max(width, height);
  for (std::size_t k = 0; k < 4; ++k)
    if (std::hypot(outline[k].x - guesses[k].x, outline[k].y - guesses[k].y) > maxShift)
      return std::nullopt;
  double turn = 0.0;
  for (std::size_t k = 0; k < 4; ++k) {
    const double c = cross(outline[k], outline[(k + 1) % 4], outline[(k + 2) % 4]);
    // Zero means three corners in a row; a change of sign means a dent or crossed sides.
    if (c == 0.0 || (turn != 0.0 && (c > 0.0) != (turn > 0.0)))
      return std::nullopt;
    turn = c;
  }
  return outline;
}

} // namespace ruvqr::Datamatrix::Internal
