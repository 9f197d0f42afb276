/*
 * Checks PreviewSize against a table of frame sizes and percentages, where fractions are dropped:
 * 641 x 481 at 35 percent is 224.35 x 168.35, expected as 224 x 168.
 */
#include "ScanGeometry.h"

#include <gtest/gtest.h>

namespace {

using ruvqr::app::PreviewSize;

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
