#include "Datamatrix/Internal/ComponentDetector.h"

#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"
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
// Areas looked at in detail, at most (the nearest to the centre).
constexpr std::size_t maxAreas = 64;
// Sizes tried per area, at most.
constexpr std::size_t maxSizesPerArea = 3;
// Share of border modules that must match the finder and clock pattern.
constexpr double minBorderMatch = 0.78;

struct TPointD {
  double x;
  double y;
};

double cross(const TPointD &o, const TPointD &a, const TPointD &b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A horizontal run of dark pixels x0 .. x1 (inclusive) in row y.
struct TRun {
  int y;
  int x0;
  int x1;
};

int findRoot(std::vector<int> &parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    const int grand = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    parent[static_cast<std::size_t>(i)] = grand;
    i = grand;
  }
  return i;
}

void unite(std::vector<int> &parent, int a, int b) {
  a = findRoot(parent, a);
  b = findRoot(parent, b);
  if (a != b)
    parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
}

// One connected dark area: pixel count, bounding box, and per row the
// outermost dark pixels (enough for the convex hull).
struct TArea {
  int pixels = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::vector<TRun> rowExtents;
};

std::vector<TRun> darkRuns(const TBitMatrix &image) {
  std::vector<TRun> runs;
  const int width = image.width();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      while (x < width && !image.getBit(x, y))
        ++x;
      if (x >= width)
        break;
      const int start = x;
      while (x < width && image.getBit(x, y))
        ++x;
      runs.push_back({y, start, x - 1});
    }
  }
  return runs;
}

std::vector<TArea> darkAreas(const TBitMatrix &image) {
  const std::vector<TRun> runs = darkRuns(image);
  const int count = static_cast<int>(runs.size());
  std::vector<int> parent(runs.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Runs of consecutive rows touching each other (diagonally too) join.
  int previousStart = 0;
  int previousEnd = 0; // runs of the previous row: [previousStart, previousEnd)
  int i = 0;
  while (i < count) {
    const int y = runs[static_cast<std::size_t>(i)].y;
    int rowEnd = i;
    while (rowEnd < count && runs[static_cast<std::size_t>(rowEnd)].y == y)
      ++rowEnd;
    const bool previousIsAdjacent =
        previousEnd > previousStart && runs[static_cast<std::size_t>(previousStart)].y == y - 1;
    if (previousIsAdjacent) {
      int j = previousStart;
      for (int k = i; k < rowEnd; ++k) {
        const TRun &run = runs[static_cast<std::size_t>(k)];
        while (j < previousEnd && runs[static_cast<std::size_t>(j)].x1 < run.x0 - 1)
          ++j;
        for (int m = j; m < previousEnd && runs[static_cast<std::size_t>(m)].x0 <= run.x1 + 1; ++m)
          unite(parent, k, m);
      }
    }
    previousStart = i;
    previousEnd = rowEnd;
    i = rowEnd;
  }

  std::vector<int> areaOfRoot(runs.size(), -1);
  std::vector<TArea> areas;
  for (int k = 0; k < count; ++k) {
    const int root = findRoot(parent, k);
    const TRun &run = runs[static_cast<std::size_t>(k)];
    int &index = areaOfRoot[static_cast<std::size_t>(root)];
    if (index < 0) {
      index = static_cast<int>(areas.size());
      TArea area;
      area.left = run.x0;
      area.right = run.x1;
      area.top = run.y;
      area.bottom = run.y;
      areas.push_back(std::move(area));
    }
    TArea &area = areas[static_cast<std::size_t>(index)];
    area.pixels += run.x1 - run.x0 + 1;
    area.left = std::min(area.left, run.x0);
    area.right = std::max(area.right, run.x1);
    area.bottom = std::max(area.bottom, run.y);
    if (!area.rowExtents.empty() && area.rowExtents.back().y == run.y) {
      area.rowExtents.back().x0 = std::min(area.rowExtents.back().x0, run.x0);
      area.rowExtents.back().x1 = std::max(area.rowExtents.back().x1, run.x1);
    } else {
      area.rowExtents.push_back(run);
    }
  }
  return areas;
}

// Convex hull (counter-clockwise in a y-up sense) of the area's pixel
// squares.
std::vector<TPointD> convexHull(const TArea &area) {
  std::vector<TPointD> points;
  points.reserve(area.rowExtents.size() * 4);
  for (const TRun &run : area.rowExtents) {
    points.push_back({static_cast<double>(run.x0), static_cast<double>(run.y)});
    points.push_back({static_cast<double>(run.x1) + 1.0, static_cast<double>(run.y)});
    points.push_back({static_cast<double>(run.x0), static_cast<double>(run.y) + 1.0});
    points.push_back({static_cast<double>(run.x1) + 1.0, static_cast<double>(run.y) + 1.0});
  }
  std::sort(points.begin(), points.end(), [](const TPointD &a, const TPointD &b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<TPointD> hull(2 * points.size());
  std::size_t k = 0;
  for (const TPointD &p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    const TPointD &p = points[i - 1];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// The smallest-area rectangle around the hull; its corners in order
// around the rectangle.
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
    const double ux = (b.x - a.x) / length;
    const double uy = (b.y - a.y) / length;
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
    const double candidate = (maxU - minU) * (maxV - minV);
    if (area < 0.0 || candidate < area) {
      area = candidate;
      const auto at = [&](double u, double v) {
        return TPointD{a.x + u * ux - v * uy, a.y + u * uy + v * ux};
      };
      best = {at(minU, minV), at(maxU, minV), at(maxU, maxV), at(minU, maxV)};
    }
  }
  return best;
}

// Share of dark samples on the segment from a to b, moved `inset` pixels
// towards `inside`.
double darkShare(const TBitMatrix &image, const TPointD &a, const TPointD &b, const TPointD &inside,
                 double inset) {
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
  int dark = 0;
  int total = 0;
  // Leave out the ends, where the neighbouring sides cross.
  for (int s = 1; s < samples; ++s) {
    const double t = 0.05 + 0.9 * static_cast<double>(s) / samples;
    const double x = a.x + (b.x - a.x) * t + ox;
    const double y = a.y + (b.y - a.y) * t + oy;
    ++total;
    if (image.getBit(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
      ++dark;
  }
  return total > 0 ? static_cast<double>(dark) / total : 0.0;
}

struct TSizeScore {
  const TVersion *version;
  double score;
};

// Share of border modules (solid L and clock tracks) that match, sampled
// through the transform from module space to the image.
double borderMatch(const TBitMatrix &image, const Common::TPerspectiveTransform &transform,
                   int columns, int rows) {
  std::vector<float> points;
  std::vector<bool> expected;
  const auto add = [&](int column, int row, bool dark) {
    points.push_back(static_cast<float>(column) + 0.5f);
    points.push_back(static_cast<float>(row) + 0.5f);
    expected.push_back(dark);
  };
  for (int c = 0; c < columns; ++c) {
    add(c, rows - 1, true);  // bottom: solid
    add(c, 0, (c & 1) == 0); // top: clock, dark first
  }
  for (int r = 0; r < rows - 1; ++r) {
    add(0, r, true);                                // left: solid
    add(columns - 1, r, ((rows - 1 - r) & 1) == 0); // right: clock from the bottom
  }
  transform.transformPoints(points);
  int matches = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const float x = points[2 * i];
    const float y = points[2 * i + 1];
    bool dark = false;
    if (std::isfinite(x) && std::isfinite(y) && x >= 0.0f && y >= 0.0f &&
        x < static_cast<float>(image.width()) && y < static_cast<float>(image.height()))
      dark = image.getBit(static_cast<int>(x), static_cast<int>(y));
    if (dark == expected[i])
      ++matches;
  }
  return expected.empty() ? 0.0 : static_cast<double>(matches) / expected.size();
}

} // namespace

std::vector<std::unique_ptr<TDetectorResult>>
TComponentDetector::detect(std::size_t maxCount) const {
  std::vector<std::unique_ptr<TDetectorResult>> results;
  const TBitMatrix &image = *Fimage;
  std::vector<TArea> areas = darkAreas(image);

  // Plausible areas, nearest to the image centre first.
  const double centreX = image.width() / 2.0;
  const double centreY = image.height() / 2.0;
  std::vector<std::pair<double, std::size_t>> order;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const TArea &a = areas[i];
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    if (w < minExtent || h < minExtent || a.pixels < minPixels)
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

  for (const auto &entry : order) {
    if (results.size() >= maxCount)
      break;
    const TArea &area = areas[entry.second];
    const std::vector<TPointD> hull = convexHull(area);
    if (hull.size() < 3)
      continue;
    double rectangleArea = 0.0;
    const std::array<TPointD, 4> corner = minimumRectangle(hull, rectangleArea);
    if (rectangleArea <= 0.0)
      continue;
    const double fill = area.pixels / rectangleArea;
    if (fill < 0.3 || fill > 0.9)
      continue;
    const TPointD middle{(corner[0].x + corner[2].x) / 2.0, (corner[0].y + corner[2].y) / 2.0};

    // The solid L: two neighbouring sides that are dark all along.
    std::array<double, 4> share{};
    for (int s = 0; s < 4; ++s)
      share[static_cast<std::size_t>(s)] =
          darkShare(image, corner[static_cast<std::size_t>(s)],
                    corner[static_cast<std::size_t>((s + 1) % 4)], middle, 1.5);
    int bestCorner = -1;
    double bestSum = 0.0;
    for (int k = 0; k < 4; ++k) {
      // Corner k joins side k-1 (from corner k-1) and side k (to corner k+1).
      const double before = share[static_cast<std::size_t>((k + 3) % 4)];
      const double after = share[static_cast<std::size_t>(k)];
      if (before < 0.8 || after < 0.8)
        continue;
      if (before + after > bestSum) {
        bestSum = before + after;
        bestCorner = k;
      }
    }
    if (bestCorner < 0)
      continue;
    // Name the corners: bottom-left joins the L; going on from it,
    // bottom-right then top-right then top-left must turn as an unmirrored
    // symbol does.
    TPointD bottomLeft = corner[static_cast<std::size_t>(bestCorner)];
    TPointD next = corner[static_cast<std::size_t>((bestCorner + 1) % 4)];
    TPointD previous = corner[static_cast<std::size_t>((bestCorner + 3) % 4)];
    const TPointD opposite = corner[static_cast<std::size_t>((bestCorner + 2) % 4)];
    TPointD topLeft = previous;
    TPointD bottomRight = next;
    if (cross(topLeft, bottomLeft, bottomRight) > 0.0)
      std::swap(topLeft, bottomRight);
    const TPointD topRight = opposite;

    const double widthPixels =
        std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
    const double heightPixels = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
    if (widthPixels <= 0.0 || heightPixels <= 0.0)
      continue;

    std::vector<TSizeScore> sizes;
    for (const TVersion &version : TVersion::versions()) {
      const int columns = version.symbolSizeColumns();
      const int rows = version.symbolSizeRows();
      const double ratio = (widthPixels / columns) / (heightPixels / rows);
      if (ratio < 0.8 || ratio > 1.25)
        continue;
      if (widthPixels / columns < 1.2)
        continue;
      const auto transform = Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.0f, 0.0f, static_cast<float>(columns), 0.0f, static_cast<float>(columns),
          static_cast<float>(rows), 0.0f, static_cast<float>(rows), static_cast<float>(topLeft.x),
          static_cast<float>(topLeft.y), static_cast<float>(topRight.x),
          static_cast<float>(topRight.y), static_cast<float>(bottomRight.x),
          static_cast<float>(bottomRight.y), static_cast<float>(bottomLeft.x),
          static_cast<float>(bottomLeft.y));
      const double score = borderMatch(image, *transform, columns, rows);
      if (score >= minBorderMatch)
        sizes.push_back({&version, score});
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const TSizeScore &a, const TSizeScore &b) { return a.score > b.score; });
    if (sizes.size() > maxSizesPerArea)
      sizes.resize(maxSizesPerArea);
    for (const TSizeScore &size : sizes) {
      if (results.size() >= maxCount)
        break;
      const int columns = size.version->symbolSizeColumns();
      const int rows = size.version->symbolSizeRows();
      const auto transform = Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.0f, 0.0f, static_cast<float>(columns), 0.0f, static_cast<float>(columns),
          static_cast<float>(rows), 0.0f, static_cast<float>(rows), static_cast<float>(topLeft.x),
          static_cast<float>(topLeft.y), static_cast<float>(topRight.x),
          static_cast<float>(topRight.y), static_cast<float>(bottomRight.x),
          static_cast<float>(bottomRight.y), static_cast<float>(bottomLeft.x),
          static_cast<float>(bottomLeft.y));
      auto bits = Common::sampleGrid(image, columns, rows, *transform);
      if (!bits)
        continue;
      const auto point = [](const TPointD &p) {
        return TResultPointHelpers::CreateResultPoint(static_cast<float>(p.x),
                                                      static_cast<float>(p.y));
      };
      results.push_back(std::make_unique<TDetectorResult>(
          std::move(bits), TResultPointArray{point(topLeft), point(bottomLeft), point(bottomRight),
                                             point(topRight)}));
    }
  }
  return results;
}

} // namespace ruvqr::Datamatrix::Internal
