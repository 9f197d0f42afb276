// The detector's transition walk and point check on small hand-made images.

#include "Datamatrix/Internal/Detector.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvqr;
using Datamatrix::Internal::TDataMatrixDetector;

TEST(DmDetector, BresenhamWalkCountsChangesAndSkipsTheEndPoint) {
  TBitMatrix image(12, 12);
  // Only (1, 0) is dark, so the walk reads light, dark, light: two changes.
  image.setBit(1, 0, true); // x = 0, 1, 2 are visited on row 0
  const TDataMatrixDetector detector(image);
  const auto from = TResultPointHelpers::CreateResultPoint(0.0f, 0.0f);
  EXPECT_EQ(detector.transitionsBetween(from, TResultPointHelpers::CreateResultPoint(3.0f, 1.0f))
                .Transitions,
            2);
  // The end point itself is not looked at.
  image.setBit(1, 0, false);
  // Dark now lies on the end point alone; a walk that visited it would count 1. The detector was
  // built before these edits, so the expected 0 also relies on it seeing later changes to the
  // image.
  image.setBit(3, 0, true);
  EXPECT_EQ(detector.transitionsBetween(from, TResultPointHelpers::CreateResultPoint(3.0f, 0.0f))
                .Transitions,
            0);
  // A steep walk swaps the axes.
  image.setBit(0, 2, true);
  // Of y = 0 to 4 in column 0 only y = 2 is dark, so entering and leaving it give the two changes.
  EXPECT_EQ(detector.transitionsBetween(from, TResultPointHelpers::CreateResultPoint(0.0f, 5.0f))
                .Transitions,
            2);
  EXPECT_EQ(detector.transitionsBetween(from, TResultPointHelpers::CreateResultPoint(0.0f, 5.0f))
                .ToString(),
            "(0),(0)/(0),(5)/2");
}

TEST(DmDetector, PointsOnTheTopRowAreNotValid) {
  const TBitMatrix image(20, 10);
  const TDataMatrixDetector detector(image);
  EXPECT_TRUE(detector.isValid(TResultPoint(0.0f, 1.0f)));
  // Row 0 is refused although column 0 was accepted just above: the lower bounds for x and y
  // differ.
  EXPECT_FALSE(detector.isValid(TResultPoint(5.0f, 0.0f)));
  // The upper bound is exclusive: x = 20 fails at width 20, while 19.9 passes below.
  EXPECT_FALSE(detector.isValid(TResultPoint(20.0f, 5.0f)));
  EXPECT_FALSE(detector.isValid(TResultPoint(-0.5f, 5.0f)));
  EXPECT_TRUE(detector.isValid(TResultPoint(19.9f, 9.9f)));
}

TEST(DmDetector, NothingOnBlankOrTinyImages) {
  const TBitMatrix blank(100, 100);
  EXPECT_EQ(TDataMatrixDetector(blank).detect(), nullptr);
  const TBitMatrix tiny(8, 8);
  EXPECT_EQ(TDataMatrixDetector(tiny).detect(), nullptr);
}

} // namespace
