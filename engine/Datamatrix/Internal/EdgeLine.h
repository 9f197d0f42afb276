#pragma once
// Straight sides fitted to edge points: the least-squares line through the
// points near a first guess, and where two sides meet. Shared by the ways
// the Data Matrix area search fits a symbol's sides to the image.

#include "Datamatrix/Internal/DarkView.h"

#include <array>
#include <optional>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

// Whether the pixel under (x, y) is dark; nothing outside the image is.
inline bool darkAt(const TView &image, double x, double y) {
  if (x < 0.0 || y < 0.0)
    return false;
  return image.dark(static_cast<int>(x), static_cast<int>(y));
}

// A place where an edge was seen, measured against the side it was looked
// for from: `t` along the side, `d` outwards across it.
struct TEdgePoint {
  double t;
  double d;
};

// The least-squares line d = offset + slope * t through the points whose d
// lies within `tolerance` of `offset` + `slope` * t (the guess, replaced by
// the fit) and the number of them in `support`; false when fewer than two
// points do or their t do not differ.
bool refitEdge(const std::vector<TEdgePoint> &points, double tolerance, double &offset,
               double &slope, int &support);

// The unit normal of the unit vector `along` that points away from
// `inside` (a direction into the symbol).
TPointD outwardNormal(const TPointD &along, const TPointD &inside);

// A side as a line: a point on it and its direction.
struct TLine {
  TPointD point;
  TPointD direction;
};

// The line d = offset + slope * t of a side looked for from `base` along
// `along`, d measured along `outward`.
TLine edgeLine(double offset, double slope, const TPointD &base, const TPointD &along,
               const TPointD &outward);

// Where two lines cross; nullopt when they are (nearly) parallel.
std::optional<TPointD> meet(const TLine &a, const TLine &b);

// The outline (bottom-left, bottom-right, top-right, top-left) where the
// four fitted sides meet, for the L that joins at `bottomLeft` and ends at
// `topLeft` and `bottomRight`; nullopt when two neighbouring sides do not
// cross, a corner lies further from where the L puts it (the top-right one
// from the parallelogram on the L) than a quarter of the L's longer arm and
// three pixels, or the four sides do not turn one way.
std::optional<std::array<TPointD, 4>> plausibleOutline(const TLine &left, const TLine &bottom,
                                                       const TLine &right, const TLine &top,
                                                       const TPointD &bottomLeft,
                                                       const TPointD &topLeft,
                                                       const TPointD &bottomRight);

} // namespace ruvqr::Datamatrix::Internal
