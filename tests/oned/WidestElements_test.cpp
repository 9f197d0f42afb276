// Wide elements told by rank: the widest ones count as wide only when they
// stand clearly apart from the rest, whatever the widths' common scale.

#include "OneD/WidestElements.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::OneD {
namespace {

struct TRankCase {
  std::string name;
  std::vector<int> widths;
  int stride;
  int count;
  int wide;
  int mask; // -1: no clear split
};

void PrintTo(const TRankCase &c, std::ostream *os) {
  *os << c.name;
}

class WidestElementsTest : public testing::TestWithParam<TRankCase> {};

TEST_P(WidestElementsTest, GivesTheMaskOfTheWidest) {
  const TRankCase &c = GetParam();
  EXPECT_EQ(widestElements(c.widths, c.stride, c.count, c.wide), c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, WidestElementsTest,
    testing::Values(
        // Bars of an ITF digit 4 (narrow, narrow, wide, narrow, wide).
        TRankCase{"ExactWidths", {4, 4, 12, 4, 12}, 1, 5, 2, 0b00101},
        // The same bars widened by ink spread: narrow ones up to 22, wide
        // ones 35 and 40; the ranks stay.
        TRankCase{"InkSpread", {15, 22, 35, 13, 40}, 1, 5, 2, 0b00101},
        // A narrow space squeezed to 6 beside wide ones still ranks narrow.
        TRankCase{"SqueezedSpace", {35, 6, 31, 13, 19}, 1, 5, 2, 0b10100},
        // The third widest at more than 0.7 of the second: no clear split.
        TRankCase{"NoClearSplit", {10, 26, 36, 10, 38}, 1, 5, 2, -1},
        TRankCase{"AllAlike", {14, 14, 14, 14, 14}, 1, 5, 2, -1},
        // Every other width of an interleaved digit pair: the bars only, so
        // wide spaces between alike bars make no wide bar.
        TRankCase{"StrideSkipsSpaces", {9, 30, 9, 10, 9, 31, 9, 9, 9, 10}, 2, 5, 2, -1},
        TRankCase{"StrideBars", {30, 9, 9, 10, 31, 31, 9, 9, 9, 10}, 2, 5, 2, 0b10100},
        // One wide of four; three wide of four.
        TRankCase{"OneOfFour", {10, 10, 25, 12}, 1, 4, 1, 0b0010},
        TRankCase{"ThreeOfFour", {28, 10, 25, 30}, 1, 4, 3, 0b1011},
        // Arguments outside what a group can be.
        TRankCase{"NoneWide", {4, 4, 12, 4, 12}, 1, 5, 0, -1},
        TRankCase{"AllWide", {4, 4, 12, 4, 12}, 1, 5, 5, -1},
        TRankCase{"TooFewWidths", {4, 4, 12, 4}, 1, 5, 2, -1},
        TRankCase{"TooFewForStride", {4, 4, 12, 4, 12, 4, 12, 4}, 2, 5, 2, -1}),
    [](const testing::TestParamInfo<TRankCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::OneD
