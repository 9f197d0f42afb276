#pragma once
// Plane geometry on the points that outline a decoded symbol: its bounding
// box, whether a point lies inside it, how much two outlines cover each
// other, and the order in which a reader of the picture meets the symbols.

#include "ResultPoint.h"

#include <cstddef>
#include <vector>

namespace ruvqr {

struct TOutlineBox {
  float left = 0.0f;
  float top = 0.0f;
  float right = -1.0f; // right < left: no point at all
  float bottom = -1.0f;

  bool Empty() const { return right < left || bottom < top; }
  float Width() const { return Empty() ? 0.0f : right - left; }
  float Height() const { return Empty() ? 0.0f : bottom - top; }
  float CentreX() const { return (left + right) / 2.0f; }
  float CentreY() const { return (top + bottom) / 2.0f; }
  // The box grown by `margin` on every side.
  TOutlineBox Grown(float margin) const;
};

// The smallest axis-parallel box around the non-null points (Empty() when
// there are none).
TOutlineBox OutlineBox(const TResultPointArray &points);

// The share of the smaller box that the two boxes have in common, 0 to 1;
// 0 when either is empty.
float OverlapShare(const TOutlineBox &a, const TOutlineBox &b);

// Whether (x, y) lies inside the polygon the non-null points form in their
// order (at least three points); with fewer, inside their bounding box.
bool OutlineContains(const TResultPointArray &points, float x, float y);

// Whether the straight line between the two points of a two-point outline
// (the ends of a read row or line) passes through `box`; false for other
// outlines.
bool SegmentEntersBox(const TResultPointArray &points, const TOutlineBox &box);

// Indices of the boxes in reading order: lines of symbols from top to
// bottom, each line from left to right. A box joins the line above when its
// centre lies within that line's vertical extent.
std::vector<std::size_t> ReadingOrder(const std::vector<TOutlineBox> &boxes);

} // namespace ruvqr
