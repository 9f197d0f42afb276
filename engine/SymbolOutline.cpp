/*
 * Boxes the points of an outline and answers questions about such boxes. OutlineBox skips null
 * points, and OutlineContains falls back on it when fewer than three points remain for a polygon.
 * OverlapShare and SegmentEntersBox turn empty boxes away before any arithmetic, while
 * ReadingOrder works from the centres and bottoms of the boxes alone.
 */
#include "SymbolOutline.h"

#include <algorithm>
#include <numeric>

namespace ruvqr {

TOutlineBox TOutlineBox::Grown(float margin) const {
  // Growing the default box (0, 0, -1, -1) by 2 would give (-2, -2, 1, 1), a real box made from no
  // points.
  if (Empty())
    return *this;
  return {left - margin, top - margin, right + margin, bottom + margin};
}

TOutlineBox OutlineBox(const TResultPointArray &points) {
  TOutlineBox box;
  bool first = true;
  for (const auto &point : points) {
    if (!point)
      continue;
    // The first point replaces the default box; merging it in would stretch every result to the
    // corner (0, 0).
    if (first) {
      box = {point->x(), point->y(), point->x(), point->y()};
      first = false;
      continue;
    }
    box.left = std::min(box.left, point->x());
    box.top = std::min(box.top, point->y());
    box.right = std::max(box.right, point->x());
    box.bottom = std::max(box.bottom, point->y());
  }
  return box;
}

float OverlapShare(const TOutlineBox &a, const TOutlineBox &b) {
  if (a.Empty() || b.Empty())
    return 0.0f;
  const float width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const float height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Zero must pass: a line or a point has no extent in some direction and still has to reach the
  // case below.
  if (width < 0.0f || height < 0.0f)
    return 0.0f;
  const float smaller = std::min(a.Width() * a.Height(), b.Width() * b.Height());
  if (!(smaller > 0.0f))
    // A line or a point: inside or touching the other counts as covered.
    return 1.0f;
  // Boxes spanning 0 to 10 and 5 to 15 across, both 0 to 10 down, share 5 * 10 of 100, giving 0.5.
  return std::min(1.0f, width * height / smaller);
}

bool OutlineContains(const TResultPointArray &points, float x, float y) {
  std::vector<const IResultPoint *> corners;
  for (const auto &point : points)
    if (point)
      corners.push_back(point.get());
  if (corners.size() < 3) {
    const TOutlineBox box = OutlineBox(points);
    return !box.Empty() && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  }
  // Even-odd rule: count the edges a ray to the right crosses.
  bool inside = false;
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const float xi = corners[i]->x();
    const float yi = corners[i]->y();
    const float xj = corners[j]->x();
    const float yj = corners[j]->y();
    // The strict test on both ends counts a corner at exactly y for one side only, so a ray
    // through it is not counted twice where the outline passes on. It also skips level edges,
    // which keeps yj - yi from being zero.
    if ((yi > y) != (yj > y)) {
      const float crossing = xi + (y - yi) / (yj - yi) * (xj - xi);
      if (x < crossing)
        inside = !inside;
    }
  }
  return inside;
}

bool SegmentEntersBox(const TResultPointArray &points, const TOutlineBox &box) {
  if (points.size() != 2 || !points[0] || !points[1] || box.Empty())
    return false;
  // The part of the segment inside the box, as the range [enter, leave] of
  // its parameter from the first point (0) to the second (1), narrowed by
  // each side of the box in turn.
  const float x0 = points[0]->x();
  const float y0 = points[0]->y();
  const float dx = points[1]->x() - x0;
  const float dy = points[1]->y() - y0;
  float enter = 0.0f;
  float leave = 1.0f;
  // The side where `delta` times the parameter must stay within `room`.
  const auto clip = [&](float delta, float room) {
    // The segment runs parallel to this side, so no parameter value can help: it is within the
    // side all along or not at all.
    if (delta == 0.0f)
      return room >= 0.0f;
    const float t = room / delta;
    if (delta < 0.0f)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
    return enter <= leave;
  };
  // From (0, 5) to (10, 5) with a box 4 to 6 across and 0 to 10 down, the left side raises enter
  // to 0.4, the right side lowers leave to 0.6, and the level sides pass.
  return clip(-dx, x0 - box.left) && clip(dx, box.right - x0) && clip(-dy, y0 - box.top) &&
         clip(dy, box.bottom - y0);
}

std::vector<std::size_t> ReadingOrder(const std::vector<TOutlineBox> &boxes) {
  std::vector<std::size_t> byCentre(boxes.size());
  std::iota(byCentre.begin(), byCentre.end(), std::size_t{0});
  std::stable_sort(byCentre.begin(), byCentre.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].CentreY() < boxes[b].CentreY();
  });
  std::vector<std::size_t> order;
  order.reserve(boxes.size());
  std::size_t lineStart = 0;
  float lineBottom = 0.0f;
  const auto closeLine = [&](std::size_t end) {
    std::stable_sort(byCentre.begin() + static_cast<std::ptrdiff_t>(lineStart),
                     byCentre.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](std::size_t a, std::size_t b) {
                       return boxes[a].CentreX() < boxes[b].CentreX();
                     });
    order.insert(order.end(), byCentre.begin() + static_cast<std::ptrdiff_t>(lineStart),
                 byCentre.begin() + static_cast<std::ptrdiff_t>(end));
    lineStart = end;
  };
  for (std::size_t i = 0; i < byCentre.size(); ++i) {
    const TOutlineBox &box = boxes[byCentre[i]];
    // Tested before lineBottom takes in this box. With a line reaching down to 10, a centre at 9
    // joins and a centre at 14 starts a new line.
    if (i > lineStart && box.CentreY() > lineBottom)
      closeLine(i);
    // After closeLine, i equals lineStart, so the new line starts from its own bottom and not from
    // the old one.
    lineBottom = i == lineStart ? box.bottom : std::max(lineBottom, box.bottom);
  }
  // The loop closes a line only when the next one begins, so the last line is still open here.
  closeLine(byCentre.size());
  return order;
}

} // namespace ruvqr
