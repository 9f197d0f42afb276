#pragma once
// The solid L of a symbol whose dark area has run into something else: a
// line of printed text next to it, a shadow, dirt. The area's outline is
// then larger than the symbol and no side of it is dark all along, but the
// two arms of the L still lie along two sides of the area's hull, or one
// arm does and the other leaves one of its ends at a right angle. Both arms
// are followed as far as they stay dark; the symbol is the parallelogram
// they span.

#include "Datamatrix/Internal/DarkView.h"

#include <array>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

struct TTracedL {
  // The L's corner, the far end of the arm along the rectangle's side, the
  // fourth corner and the far end of the other arm: the corners in order
  // around the symbol.
  std::array<TPointD, 4> outline;
  // The shorter arm's length in pixels: the larger the L, the likelier it is
  // a symbol's rather than a letter's corner.
  double shorterArm;
};

// Dark runs at most this many light samples apart count as one arm (laser
// marks and noise leave light specks in a solid edge).
constexpr int TRACED_ARM_GAP = 2;

// The Ls traced from the sides of `rectangle` (corners in order around it,
// its sides along the area's hull), largest first, with arms of at least
// `minArm` pixels. At most `maxCount` are answered.
std::vector<TTracedL> tracedLs(const TView &image, const std::array<TPointD, 4> &rectangle,
                               double minArm, std::size_t maxCount);

} // namespace ruvqr::Datamatrix::Internal
