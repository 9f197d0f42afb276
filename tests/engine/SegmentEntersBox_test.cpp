// Whether the line between the two ends of a read crosses a symbol's box:
// what tells the every-symbol scan that a read along a slanted line, whose
// own box lies mostly beside the symbol, is that symbol again.

#include "ResultPoint.h"
#include "SymbolOutline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using ruvqr::TOutlineBox;
using ruvqr::TResultPointArray;

struct TSegmentCase {
  const char *name;
  std::vector<std::pair<float, float>> points;
  bool enters;
};

void PrintTo(const TSegmentCase &c, std::ostream *os) {
  *os << c.name;
}

// The box of a row read at y 350 to 390, x 279 to 441.
constexpr TOutlineBox BOX{279.0f, 350.0f, 441.0f, 390.0f};

class SegmentEntersBox : public ::testing::TestWithParam<TSegmentCase> {};

TEST_P(SegmentEntersBox, AnswersWhetherTheLineCrossesTheBox) {
  TResultPointArray points;
  for (const auto &[x, y] : GetParam().points)
    points.push_back(ruvqr::TResultPointHelpers::CreateResultPoint(x, y));
  EXPECT_EQ(ruvqr::SegmentEntersBox(points, BOX), GetParam().enters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentEntersBox,
    ::testing::Values(
        // A slanted read whose far end reaches the box's top edge.
        TSegmentCase{"EndOnTheEdge", {{278.0f, 285.2f}, {441.0f, 350.4f}}, true},
        // Both ends outside, the middle across the box.
        TSegmentCase{"CrossesThrough", {{200.0f, 300.0f}, {500.0f, 440.0f}}, true},
        TSegmentCase{"InsideAltogether", {{300.0f, 360.0f}, {400.0f, 380.0f}}, true},
        // Passing beside the box's corner, and ending short of it.
        TSegmentCase{"PassesTheCorner", {{430.0f, 300.0f}, {500.0f, 360.0f}}, false},
        TSegmentCase{"StopsShort", {{100.0f, 370.0f}, {270.0f, 370.0f}}, false},
        TSegmentCase{"VerticalBeside", {{450.0f, 300.0f}, {450.0f, 400.0f}}, false},
        // Only two-point outlines are lines.
        TSegmentCase{"OnePoint", {{300.0f, 360.0f}}, false},
        TSegmentCase{"FourPoints",
                     {{300.0f, 360.0f}, {300.0f, 380.0f}, {400.0f, 380.0f}, {400.0f, 360.0f}},
                     false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
