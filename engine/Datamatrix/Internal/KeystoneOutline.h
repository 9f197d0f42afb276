#pragma once
// The outline of a symbol seen at a slant (keystoned: its far sides shorter
// or longer than the L's arms and not parallel to them), every one of its
// four sides fitted to the image on its own.
//
// FittedOutline.h fits the clock tracks' sides from the first dark pixel met
// coming in from outside, with hardly any edge points allowed beyond the
// line. Two things defeat it on a large symbol seen close up and at a
// slant: something dark beside the symbol, a module or so beyond its quiet
// zone, hides the clock track from outside (or is taken for the side), and
// the far sides lean against the L by more than it looks for. Here each side
// is known to start where an arm of the L ends: the left side and the bottom
// at the L's corner, the right side at the end of the bottom arm, the top at
// the end of the left arm. Along each side every edge met coming in from
// outside counts, not only the first; of the lines that pass close to the
// side's start, the one most of them share is the side. A dark object
// beside the symbol does not pass through the L's end, and the rows of
// modules inside do not either.

#include "Datamatrix/Internal/DarkView.h"

#include <array>
#include <optional>

namespace ruvqr::Datamatrix::Internal {

// The four corners (bottom-left, bottom-right, top-right, top-left) of the
// symbol whose L joins at `bottomLeft` and runs along the lines to
// `topLeft` and `bottomRight` (its arms' far ends), all four sides fitted to
// the image; nullopt when a side gives no line, the far sides look dark all
// along (no clock track) or the sides do not make a plausible four-sided
// outline.
std::optional<std::array<TPointD, 4>> keystoneOutline(const TView &image, const TPointD &bottomLeft,
                                                      const TPointD &topLeft,
                                                      const TPointD &bottomRight);

} // namespace ruvqr::Datamatrix::Internal
