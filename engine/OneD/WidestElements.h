#pragma once
// Wide and narrow elements told apart by rank instead of by a fixed width:
// of a group of bars (or of spaces) that must hold a known number of wide
// ones, the widest that many are wide, provided they stand clearly apart
// from the widest of the rest. Bars and spaces are ranked each among their
// own kind, so that ink spread, blur and a threshold off the middle, which
// widen every bar and narrow every space alike, do not change the ranks.

#include <span>

namespace ruvqr::OneD {

// Every element whose width is at most this share of the narrowest of the
// wide ones counts as clearly apart from them.
inline constexpr float WIDEST_ELEMENTS_MARGIN = 0.7f;

// The `wide` widest of the elements widths[0], widths[stride], ...
// (`count` of them, at most 16) as a mask with bit count - 1 - k set when
// element k is wide; -1 when the next widest is wider than
// WIDEST_ELEMENTS_MARGIN times the narrowest of those, or when `wide` is not
// between 1 and count - 1.
int widestElements(std::span<const int> widths, int stride, int count, int wide);

} // namespace ruvqr::OneD
