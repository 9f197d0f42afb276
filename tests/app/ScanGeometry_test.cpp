#include "ScanGeometry.h"

#include <gtest/gtest.h>

namespace {

using ruvqr::app::CentreSquare;
using ruvqr::app::PreviewSize;

TEST(ScanGeometry, CentreSquareSideIsSixTenthsOfShorterSideTruncated) {
  struct Case {
    int w, h, side, left, top;
  };
  const Case cases[] = {
      {640, 480, 288, 176, 96}, {1281, 721, 432, 424, 144},
      {480, 640, 288, 96, 176}, {1920, 1080, 648, 636, 216},
      {1, 1, 0, 0, 0},          {2, 5, 1, 0, 2},
      {0, 480, 0, 0, 240},
  };
  for (const Case &c : cases) {
    const auto s = CentreSquare(c.w, c.h);
    EXPECT_EQ(s.side, c.side) << c.w << "x" << c.h;
    EXPECT_EQ(s.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(s.top, c.top) << c.w << "x" << c.h;
  }
}

TEST(ScanGeometry, PreviewSizeIsTruncatedPercentage) {
  struct Case {
    int w, h, percent, pw, ph;
  };
  const Case cases[] = {
      {1280, 720, 30, 384, 216},
      {640, 480, 60, 384, 288},
      {641, 481, 35, 224, 168},
      {640, 480, 100, 640, 480},
  };
  for (const Case &c : cases) {
    const auto p = PreviewSize(c.w, c.h, c.percent);
    EXPECT_EQ(p.width, c.pw) << c.w << "x" << c.h << " at " << c.percent;
    EXPECT_EQ(p.height, c.ph) << c.w << "x" << c.h << " at " << c.percent;
  }
}

} // namespace
