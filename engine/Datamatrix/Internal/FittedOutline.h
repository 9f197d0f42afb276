#pragma once
// The outline of a symbol whose solid L was found along two sides of its
// dark area, with the two other sides fitted to the edges in the image.
//
// The area's outline sits well along the L, but its fourth corner is a
// guess: the clock tracks' dark modules stand apart and often join the
// area only in part, and in perspective the far corner is not where a
// rectangle or a parallelogram puts it. A few pixels off at two or three
// pixels a module, the clock tracks no longer match any size. Here each
// clock track's side is fitted on its own: along the side, the first dark
// pixel met coming in from outside marks the edge wherever a dark module
// lies on it (every other module of a clock track), and the line that most
// of these points share, with hardly any beyond it, is the side. The corners are where the
// sides meet.

#include "Datamatrix/Internal/DarkView.h"

#include <array>
#include <optional>

namespace ruvqr::Datamatrix::Internal {

// A side's edge fitted from outside: the points base + along * t +
// outward * (offset + slope * t), where base, along and outward are those
// the side was looked for with; `support` is the number of edge points on
// the line and `samples` the number of places looked at.
struct TFittedEdge {
  double offset;
  double slope;
  int support;
  int samples;
};

// The edge near the segment from `base` along the unit vector `along` for
// `length` pixels, looked for from outside (the unit vector `outward`
// points away from the symbol) within a band that widens towards the far
// end: of the lines with hardly any edge points beyond them, the one that
// the most places share (a fifth of them at least); nullopt when there is
// none.
std::optional<TFittedEdge> fitEdge(const TView &image, const TPointD &base, const TPointD &along,
                                   const TPointD &outward, double length);

// The four corners (bottom-left, bottom-right, top-right, top-left) of the
// symbol whose L joins at `bottomLeft` and runs along the lines to
// `topLeft` and `bottomRight` (their ends may be a little off), the sides
// opposite the L fitted to the image; nullopt when a side gives no edge,
// looks dark all along (no clock track) or the sides do not make a
// plausible four-sided outline.
std::optional<std::array<TPointD, 4>> fittedOutline(const TView &image, const TPointD &bottomLeft,
                                                    const TPointD &topLeft,
                                                    const TPointD &bottomRight);

} // namespace ruvqr::Datamatrix::Internal
