#include "SymbolOutline.h"

#include <algorithm>
#include <cmath>

namespace ruvqr::app {

namespace {

// The sign tells on which side of o -> a the point b lies (0: on the line).
double Cross(const QPointF &o, const QPointF &a, const QPointF &b) {
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain over points sorted by x, then y; collinear points
// are left out.
QPolygonF ConvexHull(std::vector<QPointF> pts) {
  std::sort(pts.begin(), pts.end(), [](const QPointF &a, const QPointF &b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  std::vector<QPointF> hull(2 * pts.size());
  std::size_t k = 0;
  for (const QPointF &p : pts) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
      --k;
    hull[k++] = pts[i];
  }
  hull.resize(k > 0 ? k - 1 : 0); // the last point repeats the first
  return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

} // namespace

QPolygonF SymbolOutline(const TResultPointArray &points, QPointF offset) {
  std::vector<QPointF> pts;
  for (const auto &point : points) {
    if (point && std::isfinite(point->x()) && std::isfinite(point->y()))
      pts.emplace_back(point->x() + offset.x(), point->y() + offset.y());
  }
  if (pts.size() <= 1)
    return QPolygonF(QList<QPointF>(pts.begin(), pts.end()));
  QPolygonF hull = ConvexHull(pts);
  if (hull.size() >= 3)
    return hull;
  // All on one line: the two points farthest apart.
  QPointF from = pts.front();
  QPointF to = pts.front();
  double longest = -1.0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    for (std::size_t j = i + 1; j < pts.size(); ++j) {
      const QPointF d = pts[j] - pts[i];
      const double length = QPointF::dotProduct(d, d);
      if (length > longest) {
        longest = length;
        from = pts[i];
        to = pts[j];
      }
    }
  }
  return QPolygonF({from, to});
}

QPolygonF FinderCentresOutline(const TResultPointArray &points, QPointF offset) {
  if (points.size() < 3 || !points[0] || !points[1] || !points[2])
    return SymbolOutline(points, offset);
  const QPointF bottomLeft(points[0]->x(), points[0]->y());
  const QPointF topLeft(points[1]->x(), points[1]->y());
  const QPointF topRight(points[2]->x(), points[2]->y());
  const QPointF bottomRight = topRight + bottomLeft - topLeft;
  QPolygonF outline({topLeft, bottomLeft, bottomRight, topRight});
  outline.translate(offset);
  return outline;
}

} // namespace ruvqr::app
