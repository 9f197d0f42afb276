// The outline the preview draws around a read symbol, from the engine's points.

#include "SymbolOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using ruvqr::TResultPointArray;
using ruvqr::app::FinderCentresOutline;
using ruvqr::app::SymbolOutline;

struct TOutlineCase {
  const char *name;
  std::vector<std::optional<QPointF>> points; // nullopt: a missing point
  QPointF offset;
  std::vector<QPointF> expected; // in any order
};

void PrintTo(const TOutlineCase &c, std::ostream *os) {
  *os << c.name;
}

TResultPointArray Points(const std::vector<std::optional<QPointF>> &points) {
  TResultPointArray array;
  for (const auto &p : points)
    array.push_back(p ? ruvqr::TResultPointHelpers::CreateResultPoint(static_cast<float>(p->x()),
                                                                      static_cast<float>(p->y()))
                      : nullptr);
  return array;
}

std::vector<QPointF> Sorted(std::vector<QPointF> points) {
  std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  return points;
}

class SymbolOutlineCases : public testing::TestWithParam<TOutlineCase> {};

TEST_P(SymbolOutlineCases, OutlinesThePointsInFrameCoordinates) {
  const TOutlineCase &c = GetParam();
  const QPolygonF outline = SymbolOutline(Points(c.points), c.offset);
  EXPECT_EQ(Sorted(std::vector<QPointF>(outline.begin(), outline.end())), Sorted(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SymbolOutlineCases,
    testing::Values(
        TOutlineCase{"None", {}, {5, 5}, {}},
        TOutlineCase{"OnePoint", {QPointF(1, 2)}, {10, 20}, {{11, 22}}},
        // A linear symbol read along one row: its two ends.
        TOutlineCase{
            "RowEnds", {QPointF(10, 50), QPointF(90, 50)}, {176, 96}, {{186, 146}, {266, 146}}},
        // Points on one line (a row with an add-on): the two farthest apart.
        TOutlineCase{"CollinearRow",
                     {QPointF(40, 50), QPointF(10, 50), QPointF(120, 50), QPointF(90, 50)},
                     {0, 0},
                     {{10, 50}, {120, 50}}},
        // A QR Code from one scan: finder centres and the alignment pattern.
        TOutlineCase{"QrFindersAndAlignment",
                     {QPointF(20, 80), QPointF(20, 20), QPointF(80, 20), QPointF(74, 74)},
                     {100, 0},
                     {{120, 80}, {120, 20}, {180, 20}, {174, 74}}},
        // Corners with a point inside (and a missing one): the inner point is dropped.
        TOutlineCase{"CornersAndInnerPoint",
                     {QPointF(0, 0), QPointF(0, 40), std::nullopt, QPointF(40, 40), QPointF(40, 0),
                      QPointF(20, 20)},
                     {1, 1},
                     {{1, 1}, {1, 41}, {41, 41}, {41, 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A QR Code of a one-symbol scan: the finder centres (bottom-left, top-left,
// top-right, then the alignment pattern) span a parallelogram, whose fourth
// corner lies beyond the alignment pattern.
TEST(FinderCentresOutline, CompletesTheParallelogramOfTheFinderCentres) {
  const QPolygonF outline = FinderCentresOutline(
      Points({QPointF(20, 80), QPointF(20, 20), QPointF(82, 24), QPointF(74, 74)}), {100, 10});
  EXPECT_EQ(outline, QPolygonF({{120, 30}, {120, 90}, {182, 94}, {182, 34}}));
  // Fewer than three points: as any other symbol.
  EXPECT_EQ(FinderCentresOutline(Points({QPointF(1, 1), QPointF(9, 1)}), {0, 0}),
            QPolygonF({{1, 1}, {9, 1}}));
}

} // namespace
