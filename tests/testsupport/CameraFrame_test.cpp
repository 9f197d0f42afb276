// The camera-like frame.

#include "CameraFrame.h"
#include "RenderTestUtil.h"

#include <gtest/gtest.h>

namespace ruvqr::testsupport {
namespace {

TEST(CameraFrame, SymbolSitsCentredOnAGreyNoisyBackgroundInsideTheCrop) {
  const TRenderedSymbol f = MakeCameraFrame(TSymbology::QrCode, "camera frame", 4.0);
  ASSERT_EQ(f.image.Width(), 640);
  ASSERT_EQ(f.image.Height(), 480);
  const TPointF centre = f.placement.Centre();
  EXPECT_NEAR(centre.x, 320.0, 1.0);
  EXPECT_NEAR(centre.y, 240.0, 1.0);
  // Corners all lie inside the crop square.
  const TScanSquare crop = CentreSquare(640, 480);
  for (const TPointF &p : f.placement.quietZoneCorners) {
    const TPointF c = ToCrop(p, crop);
    EXPECT_GE(c.x, 0.0);
    EXPECT_GE(c.y, 0.0);
    EXPECT_LE(c.x, crop.side);
    EXPECT_LE(c.y, crop.side);
  }
  // The background is mid-grey with some noise, not flat.
  int minLuma = 255, maxLuma = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      minLuma = std::min<int>(minLuma, rendertest::LumaAt(f.image, x, y));
      maxLuma = std::max<int>(maxLuma, rendertest::LumaAt(f.image, x, y));
    }
  EXPECT_GT(minLuma, 90);
  EXPECT_LT(maxLuma, 160);
  EXPECT_GT(maxLuma - minLuma, 4);
}

TEST(CameraFrame, PlacedSymbolAndReproducibleNoise) {
  const TPointF where{150.0, 120.0};
  const TRenderedSymbol a = MakeCameraFrame(TSymbology::DataMatrix, "placed", 3.0, where);
  const TRenderedSymbol b = MakeCameraFrame(TSymbology::DataMatrix, "placed", 3.0, where);
  EXPECT_NEAR(a.placement.Centre().x, 150.0, 1e-9);
  EXPECT_NEAR(a.placement.Centre().y, 120.0, 1e-9);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      differing += a.image.GetPixel(x, y) != b.image.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
  // The symbol (42 pixels, 129..171) is left of the crop (from 176): the crop
  // holds no ink, while the frame does.
  const auto inkPixels = [](const TBitmap &b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        n += rendertest::LumaAt(b, x, y) < 80;
    return n;
  };
  EXPECT_EQ(inkPixels(CropCentreSquare(a.image)), 0);
  EXPECT_GT(inkPixels(a.image), 100);
}

} // namespace
} // namespace ruvqr::testsupport
