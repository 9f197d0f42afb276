#include "Datamatrix/Internal/ComponentDetector.h"

#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"
#include "Datamatrix/Internal/DarkAreas.h"
#include "Datamatrix/Internal/DarkView.h"
#include "Datamatrix/Internal/FittedOutline.h"
#include "Datamatrix/Internal/KeystoneOutline.h"
#include "Datamatrix/Internal/TracedL.h"
#include "Datamatrix/Internal/Version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace ruvqr::Datamatrix::Internal {

namespace {

// Smallest dark area worth a look: a 10x10 symbol of 1.5-pixel modules.
constexpr int minExtent = 14;
constexpr int minPixels = 60;
// Sizes tried per area, at most.
constexpr std::size_t maxSizesPerArea = 3;
// Share of clock-track modules that must match (chance gives a half; a
// symbol seen in perspective through four rough corners gives less than all).
constexpr double minBorderMatch = 0.6;
// Outlines of symbols with modules below this many pixels are refined
// against the symbol's frame before sampling.
constexpr double maxRefinedModule = 4.0;

// One dark area looked at in detail: its box, and per row the outermost
// dark pixels (enough for the convex hull).
struct TArea {
  TAreaBox box;
  std::vector<TRun> rowExtents;
};

// Convex hull (counter-clockwise in a y-up sense, from the leftmost and then
// topmost point) of the area's pixel squares. Only the outermost corners of
// each horizontal grid line can be hull points; the lines come in order, so
// the hull is built in one sweep without sorting.
std::vector<TPointD> convexHull(const TArea &area) {
  // Per grid line from the area's top to one past its bottom: the leftmost
  // and rightmost pixel corner on it (from the rows above and below; an
  // area has a row extent in every row from its top to its bottom).
  std::vector<TPointD> points;
  points.reserve(area.rowExtents.size() * 4);
  const std::size_t rows = area.rowExtents.size();
  for (std::size_t r = 0; r <= rows; ++r) {
    const TRun *above = r > 0 ? &area.rowExtents[r - 1] : nullptr;
    const TRun *below = r < rows ? &area.rowExtents[r] : nullptr;
    int x0 = 0;
    int x1 = 0;
    int y = 0;
    if (above != nullptr && below != nullptr) {
      x0 = std::min(above->x0, below->x0);
      x1 = std::max(above->x1, below->x1);
      y = below->y;
    } else if (above != nullptr) {
      x0 = above->x0;
      x1 = above->x1;
      y = above->y + 1;
    } else {
      x0 = below->x0;
      x1 = below->x1;
      y = below->y;
    }
    points.push_back({static_cast<double>(x0), static_cast<double>(y)});
    points.push_back({static_cast<double>(x1) + 1.0, static_cast<double>(y)});
  }
  // Monotone chain over the points in (y, x) order. With x and y exchanged
  // this is the usual (x, y) sweep mirrored, so the hull comes out turning
  // the other way round; it is reversed and started at the leftmost, then
  // topmost point afterwards.
  std::vector<TPointD> hull(2 * points.size());
  std::size_t k = 0;
  for (const TPointD &p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) >= 0)
      --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    const TPointD &p = points[i - 1];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p) >= 0)
      --k;
    hull[k++] = p;
  }
  hull.resize(k > 1 ? k - 1 : k);
  std::reverse(hull.begin(), hull.end());
  const auto first =
      std::min_element(hull.begin(), hull.end(), [](const TPointD &a, const TPointD &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
      });
  std::rotate(hull.begin(), first, hull.end());
  return hull;
}

// The rectangle around the hull with sides along (ux, uy) and across it.
std::array<TPointD, 4> alignedRectangle(const std::vector<TPointD> &hull, double ux, double uy,
                                        double &area) {
  const TPointD &a = hull[0];
  double minU = 1e300;
  double maxU = -1e300;
  double minV = 1e300;
  double maxV = -1e300;
  for (const TPointD &p : hull) {
    const double u = (p.x - a.x) * ux + (p.y - a.y) * uy;
    const double v = -(p.x - a.x) * uy + (p.y - a.y) * ux;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  area = (maxU - minU) * (maxV - minV);
  const auto at = [&](double u, double v) {
    return TPointD{a.x + u * ux - v * uy, a.y + u * uy + v * ux};
  };
  return {at(minU, minV), at(maxU, minV), at(maxU, maxV), at(minU, maxV)};
}

// The smallest-area rectangle around the hull (one of its sides lies along
// a hull edge); its corners in order around the rectangle.
std::array<TPointD, 4> minimumRectangle(const std::vector<TPointD> &hull, double &area) {
  std::array<TPointD, 4> best{};
  area = -1.0;
  const std::size_t n = hull.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TPointD &a = hull[i];
    const TPointD &b = hull[(i + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0.0)
      continue;
    double candidateArea = 0.0;
    const std::array<TPointD, 4> candidate =
        alignedRectangle(hull, (b.x - a.x) / length, (b.y - a.y) / length, candidateArea);
    if (area < 0.0 || candidateArea < area) {
      area = candidateArea;
      best = candidate;
    }
  }
  return best;
}

// The hull points furthest out towards each corner of a rectangle around
// it: the corners of a symbol seen in perspective, which a rectangle does
// not fit.
std::array<TPointD, 4> extremeCorners(const std::vector<TPointD> &hull,
                                      const std::array<TPointD, 4> &rectangle) {
  const TPointD centre{(rectangle[0].x + rectangle[2].x) / 2.0,
                       (rectangle[0].y + rectangle[2].y) / 2.0};
  std::array<TPointD, 4> result{};
  for (std::size_t k = 0; k < 4; ++k) {
    // Direction towards corner k, scaled so that every corner of the
    // rectangle itself would score 1.
    const double ax = rectangle[(k + 1) % 4].x - rectangle[k].x;
    const double ay = rectangle[(k + 1) % 4].y - rectangle[k].y;
    const double bx = rectangle[(k + 3) % 4].x - rectangle[k].x;
    const double by = rectangle[(k + 3) % 4].y - rectangle[k].y;
    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    if (a2 <= 0.0 || b2 <= 0.0)
      return rectangle;
    double best = -1e300;
    for (const TPointD &p : hull) {
      // Coordinates of p measured from the centre against the two sides
      // that meet at corner k; both grow towards the corner.
      const double dx = p.x - centre.x;
      const double dy = p.y - centre.y;
      const double score = -(dx * ax + dy * ay) / a2 - (dx * bx + dy * by) / b2;
      if (score > best) {
        best = score;
        result[k] = p;
      }
    }
  }
  return result;
}

// Directions of the hull's long straight stretches: consecutive edges that
// keep within a few degrees of one direction count as one stretch (a
// straight edge at an angle shows as a staircase of pixel corners).
std::vector<TPointD> longSideDirections(const std::vector<TPointD> &hull, double minLength) {
  std::vector<TPointD> directions;
  const std::size_t n = hull.size();
  if (n < 3)
    return directions;
  constexpr double maxTurn = 0.07; // radians
  // Start the walk at a corner where the direction changes a lot.
  std::size_t start = 0;
  double sharpest = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const TPointD &p = hull[(i + n - 1) % n];
    const TPointD &q = hull[i];
    const TPointD &r = hull[(i + 1) % n];
    const double turn = std::fabs(std::remainder(
        std::atan2(r.y - q.y, r.x - q.x) - std::atan2(q.y - p.y, q.x - p.x), 2.0 * M_PI));
    if (turn > sharpest) {
      sharpest = turn;
      start = i;
    }
  }
  std::size_t i = 0;
  while (i < n) {
    const TPointD &first = hull[(start + i) % n];
    const TPointD &second = hull[(start + i + 1) % n];
    const double angle = std::atan2(second.y - first.y, second.x - first.x);
    std::size_t j = i + 1;
    while (j < n) {
      const TPointD &p = hull[(start + j) % n];
      const TPointD &q = hull[(start + j + 1) % n];
      if (std::fabs(std::remainder(std::atan2(q.y - p.y, q.x - p.x) - angle, 2.0 * M_PI)) > maxTurn)
        break;
      ++j;
    }
    const TPointD &last = hull[(start + j) % n];
    const double length = std::hypot(last.x - first.x, last.y - first.y);
    if (length >= minLength)
      directions.push_back({(last.x - first.x) / length, (last.y - first.y) / length});
    i = j;
  }
  return directions;
}

// The outline of an area found on grown dark pixels, moved back onto the
// pixels themselves: every side goes inwards by the reach of the one-pixel
// growth across it (1 pixel for a side along a pixel row or column, up to
// 1.41 for a diagonal one), and the corners are where the moved sides meet.
std::array<TPointD, 4> shrunkOutline(const std::array<TPointD, 4> &outline) {
  const TPointD middle{(outline[0].x + outline[1].x + outline[2].x + outline[3].x) / 4.0,
                       (outline[0].y + outline[1].y + outline[2].y + outline[3].y) / 4.0};
  // Each side as a point on it and its direction, after the move.
  std::array<TPointD, 4> base{};
  std::array<TPointD, 4> along{};
  for (std::size_t k = 0; k < 4; ++k) {
    const TPointD &a = outline[k];
    const TPointD &b = outline[(k + 1) % 4];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0.0)
      return outline;
    along[k] = {(b.x - a.x) / length, (b.y - a.y) / length};
    TPointD normal{-along[k].y, along[k].x};
    if ((middle.x - a.x) * normal.x + (middle.y - a.y) * normal.y < 0.0)
      normal = {-normal.x, -normal.y};
    const double reach = std::fabs(normal.x) + std::fabs(normal.y);
    base[k] = {a.x + normal.x * reach, a.y + normal.y * reach};
  }
  std::array<TPointD, 4> result{};
  for (std::size_t k = 0; k < 4; ++k) {
    // Corner k joins side k-1 and side k.
    const std::size_t j = (k + 3) % 4;
    const double denominator = along[j].x * along[k].y - along[j].y * along[k].x;
    if (std::fabs(denominator) < 1e-9)
      return outline;
    const double t =
        ((base[k].x - base[j].x) * along[k].y - (base[k].y - base[j].y) * along[k].x) / denominator;
    result[k] = {base[j].x + along[j].x * t, base[j].y + along[j].y * t};
  }
  return result;
}

// A side of an outline that is dark along at least this share of its length
// may belong to the solid L.
constexpr double minSolidShare = 0.8;

// A corner's two shares must add up to more than the best so far by this
// much to replace it.
constexpr double tieMargin = 1e-9;

// Share of dark samples on the segment from a to b, moved `inset` pixels
// towards `inside`. Only shares of minSolidShare and more matter, and only
// those that could still make a corner sum beat `bestSum` (with the other
// side at most 1): when so many samples are light that the share cannot,
// the count stops and 0 is answered.
double solidShare(const TView &image, const TPointD &a, const TPointD &b, const TPointD &inside,
                  double inset, double bestSum) {
  const double mx = (a.x + b.x) / 2.0;
  const double my = (a.y + b.y) / 2.0;
  const double dx = inside.x - mx;
  const double dy = inside.y - my;
  const double d = std::hypot(dx, dy);
  if (d <= 0.0)
    return 0.0;
  const double ox = dx / d * inset;
  const double oy = dy / d * inset;
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const int samples = std::max(8, static_cast<int>(length));
  const int total = samples - 1;
  int dark = 0;
  int light = 0;
  // Leave out the ends, where the neighbouring sides cross.
  for (int s = 1; s < samples; ++s) {
    const double t = 0.05 + 0.9 * static_cast<double>(s) / samples;
    const double x = a.x + (b.x - a.x) * t + ox;
    const double y = a.y + (b.y - a.y) * t + oy;
    if (image.dark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
      ++dark;
    } else {
      const double highest = static_cast<double>(total - ++light) / total;
      if (highest < minSolidShare || highest + 1.0 <= bestSum + tieMargin)
        return 0.0;
    }
  }
  return static_cast<double>(dark) / total;
}

// Where an L's outline comes from: the area's outline, two of whose sides
// are dark all along; the same L with the two other sides (the clock
// tracks') fitted to the image (FittedOutline.h); or arms traced one by one
// (TracedL.h).
enum class TLSource { WholeSides, Fitted, Traced };

// The clock tracks seen through a fitted outline must match this well:
// its corners were found in the image, so a symbol's tracks match well,
// and this second look at an L should not find sizes in chance matches.
constexpr double minFittedBorderMatch = 0.7;

// Ls traced per area without a side dark all along, at most.
constexpr std::size_t maxTracedPerArea = 2;
// The clock tracks seen from a traced L must match this well: the L was
// pieced together from two arms, and the area around it is cluttered.
constexpr double minTracedBorderMatch = 0.75;

// How far (in modules) each edge of a traced L's outline is moved in for
// another look at its grid.
struct TEdgeNudge {
  double left;
  double bottom;
  double top;
  double right;
};
constexpr std::array<TEdgeNudge, 35> EDGE_NUDGES = [] {
  std::array<TEdgeNudge, 35> nudges{};
  std::size_t n = 0;
  for (const double left : {0.0, 0.25, 0.5})
    for (const double bottom : {0.0, 0.25, 0.5})
      for (const double top : {0.0, 0.25})
        for (const double right : {0.0, 0.25})
          if (left + bottom + top + right > 0.0)
            nudges[n++] = {left, bottom, top, right};
  // Smallest total move first; the order above among equal totals.
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = i; j > 0; --j) {
      const auto total = [](const TEdgeNudge &e) { return e.left + e.bottom + e.top + e.right; };
      if (total(nudges[j]) >= total(nudges[j - 1]))
        break;
      std::swap(nudges[j], nudges[j - 1]);
    }
  return nudges;
}();

// Two traced Ls are one when their corners and far ends lie within a pixel
// or two of each other (found from either arm, the far ends swap).
bool sameL(const std::array<TPointD, 4> &a, const std::array<TPointD, 4> &b) {
  constexpr double near = 2.5;
  const auto close = [](const TPointD &p, const TPointD &q) {
    return std::hypot(p.x - q.x, p.y - q.y) <= near;
  };
  return close(a[0], b[0]) && close(a[2], b[2]) &&
         ((close(a[1], b[1]) && close(a[3], b[3])) || (close(a[1], b[3]) && close(a[3], b[1])));
}

// The same four points in the same turning order, from any start, give or
// take a pixel (the smallest rectangle and the one along the same hull side
// differ only by rounding).
bool nearlySameCorners(const std::array<TPointD, 4> &a, const std::array<TPointD, 4> &b) {
  for (std::size_t shift = 0; shift < 4; ++shift) {
    bool same = true;
    for (std::size_t k = 0; k < 4 && same; ++k)
      same = std::hypot(a[(k + shift) % 4].x - b[k].x, a[(k + shift) % 4].y - b[k].y) < 1.0;
    if (same)
      return true;
  }
  return false;
}

// The same four points in the same turning order, from any start.
bool sameCorners(const std::array<TPointD, 4> &a, const std::array<TPointD, 4> &b) {
  for (std::size_t shift = 0; shift < 4; ++shift) {
    bool same = true;
    for (std::size_t k = 0; k < 4 && same; ++k)
      same = a[(k + shift) % 4].x == b[k].x && a[(k + shift) % 4].y == b[k].y;
    if (same)
      return true;
  }
  return false;
}

struct TSizeScore {
  const TVersion *version;
  double score;
  std::size_t topRightOption;
};

// Share of clock-track modules (top row and right column) that match,
// sampled through the transform from module space to the image. The solid
// L is left out: it matches for every size tried. Only shares of
// minBorderMatch and more matter: once so many modules mismatch that the
// share cannot reach it, the count stops and 0 is answered.
double borderMatch(const TView &image, const Common::TPerspectiveTransform &transform, int columns,
                   int rows) {
  const int total = (columns - 1) + (rows - 1);
  if (total <= 0)
    return 0.0;
  const auto width = static_cast<float>(image.image->width());
  const auto height = static_cast<float>(image.image->height());
  int matches = 0;
  int unsampled = total;
  // Samples one module; false once the share can no longer reach the bar.
  const auto sample = [&](int column, int row, bool expectDark) {
    float x = static_cast<float>(column) + 0.5f;
    float y = static_cast<float>(row) + 0.5f;
    transform.transformPoint(x, y);
    bool dark = false;
    if (std::isfinite(x) && std::isfinite(y) && x >= 0.0f && y >= 0.0f && x < width && y < height)
      dark = image.dark(static_cast<int>(x), static_cast<int>(y));
    if (dark == expectDark)
      ++matches;
    --unsampled;
    return static_cast<double>(matches + unsampled) / total >= minBorderMatch;
  };
  for (int c = 0; c < columns - 1; ++c)
    if (!sample(c, 0, (c & 1) == 0)) // top: dark first
      return 0.0;
  for (int r = 0; r < rows - 1; ++r)
    if (!sample(columns - 1, r, ((rows - 1 - r) & 1) == 0)) // right: dark at the bottom
      return 0.0;
  return static_cast<double>(matches) / total;
}

// Share of the modules of a symbol's frame that look as they should, sampled
// through the outline (top-left, top-right, bottom-right, bottom-left): the
// solid L dark, the clock tracks alternating, and the ring of quiet zone
// just outside light. The L and the ring pin each side from both sides.
// Only a share above `mustBeat` matters: once so many modules mismatch that
// it cannot get there, the count stops and the highest share still possible
// (at most `mustBeat`) is answered.
double frameMatch(const TView &image, const std::array<TPointD, 4> &outline, int columns, int rows,
                  double mustBeat) {
  const auto transform = Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, static_cast<float>(columns), 0.0f, static_cast<float>(columns),
      static_cast<float>(rows), 0.0f, static_cast<float>(rows), static_cast<float>(outline[0].x),
      static_cast<float>(outline[0].y), static_cast<float>(outline[1].x),
      static_cast<float>(outline[1].y), static_cast<float>(outline[2].x),
      static_cast<float>(outline[2].y), static_cast<float>(outline[3].x),
      static_cast<float>(outline[3].y));
  const int total = 4 * columns + 4 * rows;
  int matches = 0;
  int unsampled = total;
  // Samples one module; false once the share can no longer beat `mustBeat`.
  const auto sample = [&](int column, int row, bool expectDark) {
    float x = static_cast<float>(column) + 0.5f;
    float y = static_cast<float>(row) + 0.5f;
    transform->transformPoint(x, y);
    bool dark = false;
    if (std::isfinite(x) && std::isfinite(y))
      dark = image.dark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    if (dark == expectDark)
      ++matches;
    --unsampled;
    return static_cast<double>(matches + unsampled) / total > mustBeat;
  };
  const auto highest = [&] { return static_cast<double>(matches + unsampled) / total; };
  for (int c = 0; c < columns; ++c)
    if (!sample(c, 0, (c & 1) == 0) || // top clock track
        !sample(c, rows - 1, true) ||  // bottom of the L
        !sample(c, -1, false) ||       // quiet zone above
        !sample(c, rows, false))       // and below
      return highest();
  for (int r = 0; r < rows; ++r)
    if (!sample(columns - 1, r, ((rows - 1 - r) & 1) == 0) || // right clock track
        !sample(0, r, true) ||                                // left of the L
        !sample(-1, r, false) || !sample(columns, r, false))
      return highest();
  return static_cast<double>(matches) / total;
}

// The outline moved corner by corner, in steps of half and then a quarter
// pixel, while the frame's match improves: outlines from the area's hull
// sit up to a pixel off, which at two or three pixels a module puts the far
// modules between their neighbours.
std::array<TPointD, 4> refinedOutline(const TView &image, std::array<TPointD, 4> outline,
                                      int columns, int rows) {
  double best = frameMatch(image, outline, columns, rows, -1.0);
  constexpr int maxRounds = 3;
  for (const double step : {0.5, 0.25}) {
    for (int round = 0; round < maxRounds; ++round) {
      bool moved = false;
      for (std::size_t k = 0; k < 4; ++k)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
              continue;
            std::array<TPointD, 4> trial = outline;
            trial[k].x += dx * step;
            trial[k].y += dy * step;
            const double score = frameMatch(image, trial, columns, rows, best + tieMargin);
            if (score > best + tieMargin) {
              best = score;
              outline = trial;
              moved = true;
            }
          }
      if (!moved)
        break;
    }
  }
  return outline;
}

} // namespace

TComponentDetector::TComponentDetector(const TBitMatrix &image, bool lightOnDark, bool growDark,
                                       const TComponentDetector *opposite)
    : Fimage(&image), FlightOnDark(lightOnDark), FgrowDark(growDark), Fopposite(opposite) {}

TComponentDetector::~TComponentDetector() = default;

std::size_t TComponentDetector::visit(std::size_t maxCount, std::size_t maxAreas,
                                      const TCandidateVisitor &visitor,
                                      std::size_t maxTraced) const {
  std::size_t offered = 0;
  const TView image{Fimage, FlightOnDark};
  // The picture's dark areas are found once per detector: a second visit
  // (the traced Ls after other searches) uses them again.
  if (!Fareas) {
    // The other polarity's runs of the same plain picture, when found
    // already: this view's runs are their gaps.
    const bool oppositeKnown = Fopposite != nullptr && Fopposite->Fareas &&
                               Fopposite->Fimage == Fimage && !Fopposite->FgrowDark && !FgrowDark &&
                               Fopposite->FlightOnDark != FlightOnDark;
    Fareas = std::make_unique<TLabelledAreas>(
        labelledAreas(image, FgrowDark, oppositeKnown ? &Fopposite->Fareas->runs : nullptr));
  }
  const std::vector<TRun> &runs = Fareas->runs;
  const std::vector<int> &areaOf = Fareas->areaOf;
  const std::vector<TAreaBox> &boxes = Fareas->boxes;

  // Plausible areas, nearest to the image centre first (ties in the order
  // the areas begin).
  const double centreX = Fimage->width() / 2.0;
  const double centreY = Fimage->height() / 2.0;
  std::vector<std::pair<double, std::size_t>> order;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TAreaBox &a = boxes[i];
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    if (w < minExtent || h < minExtent || a.pixels < minPixels)
      continue;
    // Grown pixels join small symbols broken apart; an area of them that
    // reaches all four edges of the picture is the ground around everything
    // else (the light pixels of a light picture), whose frame edges would
    // pass for an L.
    if (FgrowDark && w == Fimage->width() && h == Fimage->height())
      continue;
    // Dark modules cover roughly half of a symbol.
    const double fill = static_cast<double>(a.pixels) / (static_cast<double>(w) * h);
    if (fill < 0.15)
      continue;
    const double dx = (a.left + a.right) / 2.0 - centreX;
    const double dy = (a.top + a.bottom) / 2.0 - centreY;
    order.emplace_back(dx * dx + dy * dy, i);
  }
  std::sort(order.begin(), order.end());
  if (order.size() > maxAreas)
    order.resize(maxAreas);
  // Row extents of the chosen areas only, in one pass over the runs.
  std::vector<TArea> areas(order.size());
  std::vector<int> chosen(boxes.size(), -1);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::size_t index = order[n].second;
    chosen[index] = static_cast<int>(n);
    areas[n].box = boxes[index];
    areas[n].rowExtents.reserve(static_cast<std::size_t>(boxes[index].bottom - boxes[index].top) +
                                1);
  }
  if (!order.empty())
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const int n = chosen[static_cast<std::size_t>(areaOf[k])];
      if (n < 0)
        continue;
      std::vector<TRun> &extents = areas[static_cast<std::size_t>(n)].rowExtents;
      const TRun &run = runs[k];
      if (!extents.empty() && extents.back().y == run.y) {
        extents.back().x0 = std::min(extents.back().x0, run.x0);
        extents.back().x1 = std::max(extents.back().x1, run.x1);
      } else {
        extents.push_back(run);
      }
    }

  // Grids are offered while fewer than `limit` were: maxCount for the Ls
  // found on whole sides, as many again for the same Ls fitted,
  // maxTraced more for the traced ones.
  std::size_t limit = maxCount;
  bool exhausted = false;
  // Sizes, grids and refined outlines for the L at `lOutline[lCorner]`.
  const auto offerL = [&](const std::array<TPointD, 4> &lOutline, int lCorner, TLSource source) {
    const bool traced = source == TLSource::Traced;
    // Name the corners: bottom-left joins the L; going on from it,
    // bottom-right then top-right then top-left must turn as an unmirrored
    // symbol does.
    TPointD bottomLeft = lOutline[static_cast<std::size_t>(lCorner)];
    TPointD next = lOutline[static_cast<std::size_t>((lCorner + 1) % 4)];
    TPointD previous = lOutline[static_cast<std::size_t>((lCorner + 3) % 4)];
    const TPointD opposite = lOutline[static_cast<std::size_t>((lCorner + 2) % 4)];
    TPointD topLeft = previous;
    TPointD bottomRight = next;
    if (cross(topLeft, bottomLeft, bottomRight) > 0.0)
      std::swap(topLeft, bottomRight);
    // The top-right corner has no solid edge: take the outline's corner or
    // the one that completes a parallelogram, whichever fits better.
    const std::array<TPointD, 2> topRightOptions{opposite,
                                                 TPointD{topLeft.x + bottomRight.x - bottomLeft.x,
                                                         topLeft.y + bottomRight.y - bottomLeft.y}};
    // A traced L's outline is a parallelogram already, a fitted one has its
    // own corner: one option.
    const std::size_t optionCount = source == TLSource::WholeSides ? 2 : 1;
    const double minMatch = source == TLSource::WholeSides ? minBorderMatch
                            : traced                       ? minTracedBorderMatch
                                                           : minFittedBorderMatch;

    const double widthPixels =
        std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
    const double heightPixels = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
    if (widthPixels <= 0.0 || heightPixels <= 0.0)
      return TCandidateAnswer::NextGrid;

    const auto transformFor = [&](const TVersion &version, const TPointD &topRight) {
      const auto columns = static_cast<float>(version.symbolSizeColumns());
      const auto rows = static_cast<float>(version.symbolSizeRows());
      return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.0f, 0.0f, columns, 0.0f, columns, rows, 0.0f, rows, static_cast<float>(topLeft.x),
          static_cast<float>(topLeft.y), static_cast<float>(topRight.x),
          static_cast<float>(topRight.y), static_cast<float>(bottomRight.x),
          static_cast<float>(bottomRight.y), static_cast<float>(bottomLeft.x),
          static_cast<float>(bottomLeft.y));
    };

    std::vector<TSizeScore> sizes;
    for (const TVersion &version : TVersion::versions()) {
      const int columns = version.symbolSizeColumns();
      const int rows = version.symbolSizeRows();
      const double ratio = (widthPixels / columns) / (heightPixels / rows);
      if (ratio < 0.7 || ratio > 1.4)
        continue;
      if (widthPixels / columns < 1.2)
        continue;
      for (std::size_t option = 0; option < optionCount; ++option) {
        const double score =
            borderMatch(image, *transformFor(version, topRightOptions[option]), columns, rows);
        if (score >= minMatch)
          sizes.push_back({&version, score, option});
      }
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const TSizeScore &a, const TSizeScore &b) { return a.score > b.score; });
    if (sizes.size() > maxSizesPerArea)
      sizes.resize(maxSizesPerArea);
    const auto sampled = [&](const TVersion &version, const std::array<TPointD, 4> &outline) {
      const auto columns = static_cast<float>(version.symbolSizeColumns());
      const auto rows = static_cast<float>(version.symbolSizeRows());
      return Common::sampleGrid(
          *Fimage, version.symbolSizeColumns(), version.symbolSizeRows(),
          *Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
              0.0f, 0.0f, columns, 0.0f, columns, rows, 0.0f, rows,
              static_cast<float>(outline[0].x), static_cast<float>(outline[0].y),
              static_cast<float>(outline[1].x), static_cast<float>(outline[1].y),
              static_cast<float>(outline[2].x), static_cast<float>(outline[2].y),
              static_cast<float>(outline[3].x), static_cast<float>(outline[3].y)));
    };
    // Each size gives the grid through the outline as found and then,
    // when it differs and that grid was not read, through the outline
    // refined against the frame. Only outlines with modules small enough
    // that a pixel off matters are refined: the search runs on every frame.
    const auto offer = [&](const TVersion &version, const std::array<TPointD, 4> &outline) {
      auto bits = sampled(version, outline);
      if (!bits)
        return TCandidateAnswer::NextGrid;
      if (FlightOnDark)
        for (int y = 0; y < bits->height(); ++y)
          for (int x = 0; x < bits->width(); ++x)
            bits->flip(x, y);
      const auto point = [](const TPointD &p) {
        return TResultPointHelpers::CreateResultPoint(static_cast<float>(p.x),
                                                      static_cast<float>(p.y));
      };
      ++offered;
      return visitor(std::make_unique<TDetectorResult>(
          std::move(bits), TResultPointArray{point(outline[0]), point(outline[3]),
                                             point(outline[2]), point(outline[1])}));
    };
    // A traced L was followed along the binarized pixels, which blur and
    // the binarizer's halo make thicker than the printed edge by up to
    // half a module: the outline may sit that much too far out on each
    // side, which puts the modules next to the edge between their
    // neighbours. The grid is tried again with the edges moved in by a
    // quarter or a half module (the L's edges) or a quarter (the clock
    // tracks' edges), the smallest moves first.
    const auto offerNudged = [&](const TVersion &version, const std::array<TPointD, 4> &outline,
                                 TCandidateAnswer answer) {
      const double moduleX = widthPixels / version.symbolSizeColumns();
      const double moduleY = heightPixels / version.symbolSizeRows();
      const TPointD across{(bottomRight.x - bottomLeft.x) / widthPixels,
                           (bottomRight.y - bottomLeft.y) / widthPixels};
      const TPointD up{(topLeft.x - bottomLeft.x) / heightPixels,
                       (topLeft.y - bottomLeft.y) / heightPixels};
      for (const TEdgeNudge &nudge : EDGE_NUDGES) {
        if (answer != TCandidateAnswer::NextGrid)
          break;
        if (offered >= limit) {
          exhausted = true;
          return TCandidateAnswer::Stop;
        }
        // Outline corners: top-left, top-right, bottom-right, bottom-left.
        std::array<TPointD, 4> moved = outline;
        const auto move = [](TPointD &p, const TPointD &direction, double by) {
          p.x += direction.x * by;
          p.y += direction.y * by;
        };
        move(moved[0], across, nudge.left * moduleX);
        move(moved[3], across, nudge.left * moduleX);
        move(moved[3], up, nudge.bottom * moduleY);
        move(moved[2], up, nudge.bottom * moduleY);
        move(moved[0], up, -nudge.top * moduleY);
        move(moved[1], up, -nudge.top * moduleY);
        move(moved[1], across, -nudge.right * moduleX);
        move(moved[2], across, -nudge.right * moduleX);
        answer = offer(version, moved);
      }
      return answer;
    };
    TCandidateAnswer answer = TCandidateAnswer::NextGrid;
    for (std::size_t i = 0; i < sizes.size() && answer == TCandidateAnswer::NextGrid; ++i) {
      if (offered >= limit) {
        exhausted = true;
        return TCandidateAnswer::Stop;
      }
      const TSizeScore &size = sizes[i];
      const std::array<TPointD, 4> outline{topLeft, topRightOptions[size.topRightOption],
                                           bottomRight, bottomLeft};
      answer = offer(*size.version, outline);
      const int columns = size.version->symbolSizeColumns();
      if (answer != TCandidateAnswer::NextGrid ||
          (widthPixels / columns >= maxRefinedModule && !traced))
        continue;
      if (offered >= limit) {
        exhausted = true;
        return TCandidateAnswer::Stop;
      }
      const std::array<TPointD, 4> refined =
          refinedOutline(image, outline, columns, size.version->symbolSizeRows());
      if (!sameCorners(refined, outline))
        answer = offer(*size.version, refined);
      if (traced)
        answer = offerNudged(*size.version, outline, answer);
    }
    return answer;
  };

  // Rectangles along the hull of each area whose whole-side L (if any) gave
  // no symbol, for tracing an L afterwards.
  std::vector<std::vector<std::array<TPointD, 4>>> unread(order.size());
  // The whole-side L of each area that gave no symbol (its outline and
  // corner), for fitting its sides afterwards.
  std::vector<std::pair<std::array<TPointD, 4>, int>> unreadL;
  std::vector<std::size_t> unreadLArea;
  for (std::size_t n = 0; n < order.size(); ++n) {
    // Past the count, only the rectangles are wanted, for the tracing.
    const bool offering = !exhausted && offered < maxCount;
    if (!offering && (maxTraced == 0 || FgrowDark))
      break;
    const TArea &area = areas[n];
    if (FskipArea && FskipArea((area.box.left + area.box.right + 1) / 2.0,
                               (area.box.top + area.box.bottom + 1) / 2.0))
      continue;
    const std::vector<TPointD> hull = convexHull(area);
    if (hull.size() < 3)
      continue;
    // Outline candidates: the smallest enclosing rectangle, and rectangles
    // along each long straight side of the area (the solid L gives two;
    // when clock modules stand apart from the rest, the smallest rectangle
    // may lie along the diagonal instead).
    std::vector<std::pair<std::array<TPointD, 4>, double>> outlines;
    {
      double rectangleArea = 0.0;
      const std::array<TPointD, 4> rectangle = minimumRectangle(hull, rectangleArea);
      outlines.emplace_back(rectangle, rectangleArea);
      outlines.emplace_back(extremeCorners(hull, rectangle), rectangleArea);
      const double extent =
          std::max(area.box.right - area.box.left, area.box.bottom - area.box.top) + 1.0;
      for (const TPointD &direction : longSideDirections(hull, 0.3 * extent)) {
        double alignedArea = 0.0;
        const std::array<TPointD, 4> aligned =
            alignedRectangle(hull, direction.x, direction.y, alignedArea);
        outlines.emplace_back(aligned, alignedArea);
        outlines.emplace_back(extremeCorners(hull, aligned), alignedArea);
      }
      if (FgrowDark)
        for (auto &outline : outlines)
          outline.first = shrunkOutline(outline.first);
    }

    // The solid L: two neighbouring sides that are dark all along. The
    // outline with the darkest such pair wins.
    std::array<TPointD, 4> corner{};
    int bestCorner = -1;
    double bestSum = 0.0;
    const auto middleOf = [](const std::array<TPointD, 4> &outline) {
      return TPointD{(outline[0].x + outline[2].x) / 2.0, (outline[0].y + outline[2].y) / 2.0};
    };
    for (std::size_t o = 0; offering && o < outlines.size(); ++o) {
      // Named references, not a structured binding: clang 14 (the fuzz
      // build) cannot capture bindings in the lambdas below.
      const std::array<TPointD, 4> &candidate = outlines[o].first;
      const double candidateArea = outlines[o].second;
      if (candidateArea <= 0.0)
        continue;
      // Grown dark pixels cover most of a symbol, light modules included.
      const double fill = area.box.pixels / candidateArea;
      if (fill < 0.25 || (fill > 0.9 && !FgrowDark))
        continue;
      const TPointD middle = middleOf(candidate);
      // An outline met before (the rectangle along a side and along the side
      // opposite, or the smallest rectangle again) has nothing new to show:
      // its sides would measure the same and its corners tie.
      const bool repeated =
          std::any_of(outlines.begin(), outlines.begin() + static_cast<std::ptrdiff_t>(o),
                      [&](const std::pair<std::array<TPointD, 4>, double> &earlier) {
                        const TPointD earlierMiddle = middleOf(earlier.first);
                        return earlier.second == candidateArea && earlierMiddle.x == middle.x &&
                               earlierMiddle.y == middle.y && sameCorners(earlier.first, candidate);
                      });
      if (repeated)
        continue;
      // A corner needs both of its sides solid: opposite sides are measured
      // first, and when both fail no corner is left to measure for.
      std::array<double, 4> share{};
      const auto measure = [&](std::size_t s) {
        share[s] = solidShare(image, candidate[s], candidate[(s + 1) % 4], middle, 1.5, bestSum);
        return share[s] >= minSolidShare;
      };
      const bool side0 = measure(0);
      const bool side2 = measure(2);
      if (!side0 && !side2)
        continue;
      measure(1);
      measure(3);
      for (int k = 0; k < 4; ++k) {
        // Corner k joins side k-1 (from corner k-1) and side k (to corner k+1).
        const double before = share[static_cast<std::size_t>((k + 3) % 4)];
        const double after = share[static_cast<std::size_t>(k)];
        if (before < minSolidShare || after < minSolidShare)
          continue;
        if (before + after > bestSum + tieMargin) {
          bestSum = before + after;
          bestCorner = k;
          corner = candidate;
        }
      }
    }

    TCandidateAnswer answer = TCandidateAnswer::NextGrid;
    if (bestCorner >= 0)
      answer = offerL(corner, bestCorner, TLSource::WholeSides);
    if (answer == TCandidateAnswer::Stop && !exhausted)
      return offered;
    if (answer == TCandidateAnswer::NextGrid && bestCorner >= 0) {
      unreadL.emplace_back(corner, bestCorner);
      unreadLArea.push_back(n);
    }
    if (answer == TCandidateAnswer::NextGrid && !FgrowDark && maxTraced > 0)
      for (std::size_t o = 0; o < outlines.size(); o += 2) {
        const std::array<TPointD, 4> &rectangle = outlines[o].first;
        if (std::none_of(unread[n].begin(), unread[n].end(), [&](const auto &earlier) {
              return nearlySameCorners(earlier, rectangle);
            }))
          unread[n].push_back(rectangle);
      }
  }

  // Ls found on whole sides whose grids gave no symbol: the same L with its
  // clock tracks' sides fitted to the image, which finds the far corner
  // where the outline misses it (clock-track modules apart from the area,
  // perspective). After every area's own look, so that it takes no grid
  // from them, with a budget of its own.
  limit = offered + maxCount;
  exhausted = false;
  for (std::size_t i = 0; i < unreadL.size() && !exhausted; ++i) {
    const std::array<TPointD, 4> &lOutline = unreadL[i].first;
    const auto c = static_cast<std::size_t>(unreadL[i].second);
    const auto fitted =
        fittedOutline(image, lOutline[c], lOutline[(c + 3) % 4], lOutline[(c + 1) % 4]);
    TCandidateAnswer answer = TCandidateAnswer::NextGrid;
    if (fitted)
      answer = offerL(*fitted, 0, TLSource::Fitted);
    // Then every side fitted on its own through the L's ends: a symbol seen
    // at a slant, or with something dark just beyond its quiet zone.
    if (answer == TCandidateAnswer::NextGrid && !exhausted) {
      const auto keystone =
          keystoneOutline(image, lOutline[c], lOutline[(c + 3) % 4], lOutline[(c + 1) % 4]);
      if (keystone && !(fitted && nearlySameCorners(*keystone, *fitted)))
        answer = offerL(*keystone, 0, TLSource::Fitted);
    }
    if (answer == TCandidateAnswer::Stop && !exhausted)
      return offered;
    if (answer == TCandidateAnswer::AreaRead)
      unread[unreadLArea[i]].clear();
  }

  // Areas with no side dark all along, or none that gave a symbol, may be
  // symbols run into text or a shadow (whose sides can make a false L): the
  // L is traced from the rectangles along the hull's sides, arm by arm, the
  // largest first. Not on grown dark pixels, which run into their
  // neighbours all the more. This comes after every area's own look, so
  // that it takes no grid from them.
  limit = offered + maxTraced;
  exhausted = false;
  for (std::size_t n = 0; n < order.size() && !exhausted; ++n) {
    if (unread[n].empty())
      continue;
    std::vector<TTracedL> traced;
    for (const std::array<TPointD, 4> &rectangle : unread[n])
      for (TTracedL &l : tracedLs(image, rectangle, minExtent, maxTracedPerArea))
        traced.push_back(l);
    std::stable_sort(traced.begin(), traced.end(), [](const TTracedL &x, const TTracedL &y) {
      return x.shorterArm > y.shorterArm;
    });
    std::vector<TTracedL> tried;
    TCandidateAnswer answer = TCandidateAnswer::NextGrid;
    for (const TTracedL &l : traced) {
      if (answer != TCandidateAnswer::NextGrid || tried.size() >= maxTracedPerArea || exhausted)
        break;
      if (std::any_of(tried.begin(), tried.end(),
                      [&](const TTracedL &t) { return sameL(t.outline, l.outline); }))
        continue;
      tried.push_back(l);
      answer = offerL(l.outline, 0, TLSource::Traced);
    }
    if (answer == TCandidateAnswer::Stop)
      break;
  }
  return offered;
}

std::vector<std::unique_ptr<TDetectorResult>>
TComponentDetector::detect(std::size_t maxCount, std::size_t maxAreas) const {
  std::vector<std::unique_ptr<TDetectorResult>> results;
  visit(maxCount, maxAreas, [&results](std::unique_ptr<TDetectorResult> candidate) {
    results.push_back(std::move(candidate));
    return TCandidateAnswer::NextGrid;
  });
  return results;
}

} // namespace ruvqr::Datamatrix::Internal
