// Blur and noise: seeded, reproducible, and of the requested strength.

#include "ImageEffects.h"
#include "RenderTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ruvqr::testsupport {
namespace {

TBitmap Uniform(int w, int h, std::uint32_t rgb) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, rgb);
  return b;
}

bool SamePixels(const TBitmap &a, const TBitmap &b) {
  // Sizes are compared first, so the loops never read b outside its bounds.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return false;
  return true;
}

TEST(ImageEffectsNoise, SameSeedSamePictureOtherSeedOtherPicture) {
  TBitmap a = Uniform(64, 48, Grey(128));
  TBitmap b = Uniform(64, 48, Grey(128));
  TBitmap c = Uniform(64, 48, Grey(128));
  AddNoise(a, 4.0, 42);
  AddNoise(b, 4.0, 42);
  AddNoise(c, 4.0, 43);
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_FALSE(SamePixels(a, c));
  // Seed 42 must have changed the flat picture too; a differing from c shows only that one of them
  // changed.
  EXPECT_FALSE(SamePixels(a, Uniform(64, 48, Grey(128))));
}

class ImageEffectsNoiseStrength : public testing::TestWithParam<double> {};

TEST_P(ImageEffectsNoiseStrength, GreyNoiseWithTheRequestedDeviation) {
  const double sigma = GetParam();
  TBitmap b = Uniform(256, 256, Grey(128));
  AddNoise(b, sigma, 7);
  double sum = 0.0, sumSq = 0.0;
  int coloured = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint32_t p = b.GetPixel(x, y);
      // Red and green are each compared with blue, so the blue channel alone can stand for the
      // grey level below.
      coloured += ((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
      const double d = static_cast<double>(p & 0xFF) - 128.0;
      sum += d;
      sumSq += d * d;
    }
  // 65536 samples make the mean steady: at sigma 10 its standard error is 10 / 256, about 0.04,
  // against an allowed 0.3.
  const double n = 256.0 * 256.0;
  EXPECT_EQ(coloured, 0); // the same value on R, G and B
  EXPECT_NEAR(sum / n, 0.0, 0.1 + sigma * 0.02);
  // Rounding to whole levels adds 1/12 to the variance.
  EXPECT_NEAR(std::sqrt(sumSq / n), std::sqrt(sigma * sigma + 1.0 / 12.0), sigma * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, ImageEffectsNoiseStrength, testing::Values(1.0, 3.0, 10.0),
                         [](const testing::TestParamInfo<double> &info) {
                           // Test names may hold only letters, digits and underscores, so sigma is
                           // given in tenths: 1.0 becomes Sigma10Tenths.
                           return "Sigma" + std::to_string(static_cast<int>(info.param * 10)) +
                                  "Tenths";
                         });

TEST(NoiseFrame, BlackAndWhiteBlocksTheSameForTheSameSeed) {
  // Neither 23 nor 17 is a multiple of the block size 4, so the blocks at the right are 3 pixels
  // wide and those at the bottom 1 high.
  const TBitmap a = NoiseFrame(23, 17, 4, 7);
  ASSERT_EQ(a.Width(), 23);
  ASSERT_EQ(a.Height(), 17);
  int black = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      const std::uint32_t p = a.GetPixel(x, y);
      ASSERT_TRUE(p == 0x000000 || p == 0xFFFFFF) << x << "," << y;
      // Integer division finds the block's top-left pixel: x = 22 gives 22 / 4 * 4 = 20.
      EXPECT_EQ(p, a.GetPixel(x / 4 * 4, y / 4 * 4)) << x << "," << y; // one colour per block
      black += p == 0 ? 1 : 0;
    }
  // Loose bounds, a fifth to four fifths of the 391 pixels (78 and 312), as only 30 blocks decide
  // the count.
  EXPECT_GT(black, 23 * 17 / 5);
  EXPECT_LT(black, 23 * 17 * 4 / 5);
  const TBitmap same = NoiseFrame(23, 17, 4, 7);
  const TBitmap other = NoiseFrame(23, 17, 4, 8);
  bool differs = false;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      ASSERT_EQ(same.GetPixel(x, y), a.GetPixel(x, y));
      differs = differs || other.GetPixel(x, y) != a.GetPixel(x, y);
    }
  EXPECT_TRUE(differs);
}

TEST(ImageEffectsNoise, ZeroSigmaChangesNothing) {
  TBitmap b = Uniform(8, 8, Grey(77));
  AddNoise(b, 0.0, 1);
  BlurBitmap(b, 0.0);
  EXPECT_TRUE(SamePixels(b, Uniform(8, 8, Grey(77))));
}

TEST(ImageEffectsNoise, ClampsAtBlackAndWhite) {
  TBitmap b(100, 2);
  for (int x = 0; x < 100; ++x) {
    b.SetPixel(x, 0, Grey(0));
    b.SetPixel(x, 1, Grey(255));
  }
  AddNoise(b, 50.0, 3);
  // If values wrapped round instead of clamping, -10 on black would become 246 and nearly all 100
  // pixels of a row would count as changed; the upper limits catch that.
  int darkened = 0, lightened = 0;
  for (int x = 0; x < 100; ++x) {
    lightened += (b.GetPixel(x, 0) & 0xFF) > 0;
    darkened += (b.GetPixel(x, 1) & 0xFF) < 255;
  }
  // About half of each row moves inwards, the other half stays clamped.
  EXPECT_GT(lightened, 25);
  EXPECT_LT(lightened, 75);
  EXPECT_GT(darkened, 25);
  EXPECT_LT(darkened, 75);
}

// A black/white step: blur makes a symmetric ramp across the edge and leaves
// pixels far from it alone; the amount of ink is kept.
class ImageEffectsBlur : public testing::TestWithParam<double> {};

TEST_P(ImageEffectsBlur, StepEdgeBecomesASymmetricRamp) {
  const double sigma = GetParam();
  TBitmap b(60, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 60; ++x)
      b.SetPixel(x, y, x < 30 ? Grey(0) : Grey(255));
  BlurBitmap(b, sigma);
  // Pixels beyond three sigmas must be untouched: sigma 2.5 gives ceil(7.5) = 8, so x below 22
  // stays 0 and x from 38 on stays 255.
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  long ink = 0;
  for (int x = 0; x < 60; ++x) {
    const int v = static_cast<int>(b.GetPixel(x, 1) & 0xFF);
    ink += 255 - v;
    if (x > 0) {
      EXPECT_GE(v, static_cast<int>(b.GetPixel(x - 1, 1) & 0xFF)) << "x " << x; // monotonic
    }
    if (x < 30 - reach) {
      EXPECT_EQ(v, 0);
    }
    if (x >= 30 + reach) {
      EXPECT_EQ(v, 255);
    }
    // Symmetry: pixel 29 - k mirrors pixel 30 + k.
    if (x < 30) {
      EXPECT_NEAR(v + static_cast<int>(b.GetPixel(59 - x, 1) & 0xFF), 255, 1);
    }
  }
  // Ink is the summed darkness, 7650 before the blur. The margin of 30 is half a level of rounding
  // for each of the 60 pixels.
  EXPECT_NEAR(ink, 30 * 255, 30);
  // An unblurred step would pass all the checks above, so the two pixels at the edge must have
  // changed.
  EXPECT_GT(b.GetPixel(29, 1) & 0xFF, 0u);
  EXPECT_LT(b.GetPixel(30, 1) & 0xFF, 255u);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, ImageEffectsBlur, testing::Values(0.5, 1.0, 2.5),
                         [](const testing::TestParamInfo<double> &info) {
                           return "Sigma" + std::to_string(static_cast<int>(info.param * 10)) +
                                  "Tenths";
                         });

// Motion blur across a vertical black/white edge: movement across the edge
// makes a ramp as wide as the movement, movement along it changes nothing.
struct TMotionCase {
  const char *name;
  double length;
  double angle;
  int minRamp, maxRamp; // pixels strictly between black and white in a row
};

class ImageEffectsMotionBlur : public testing::TestWithParam<TMotionCase> {};

TEST_P(ImageEffectsMotionBlur, RampWidthFollowsTheMovementAcrossTheEdge) {
  const TMotionCase &c = GetParam();
  // The edge has 30 columns on either side, far more than the longest movement of 8 pixels, so the
  // ramp stays clear of the borders.
  TBitmap b(60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      b.SetPixel(x, y, x < 30 ? Grey(0) : Grey(255));
  MotionBlurBitmap(b, c.length, c.angle);
  // A middle row, with at least 19 rows above and below, so that movement along the edge or
  // diagonally does not involve the top or bottom border.
  const int y = 20;
  int ramp = 0;
  long ink = 0;
  for (int x = 0; x < 60; ++x) {
    const int v = static_cast<int>(b.GetPixel(x, y) & 0xFF);
    // Counts partly blurred pixels; an untouched step has none, which is what the cases with a
    // range of 0 to 0 demand.
    ramp += v > 0 && v < 255;
    ink += 255 - v;
    if (x > 0) {
      EXPECT_GE(v, static_cast<int>(b.GetPixel(x - 1, y) & 0xFF));
    }
  }
  EXPECT_GE(ramp, c.minRamp);
  EXPECT_LE(ramp, c.maxRamp);
  EXPECT_NEAR(ink, 30 * 255, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageEffectsMotionBlur,
    testing::Values(TMotionCase{"Across8", 8.0, 0.0, 7, 9},
                    TMotionCase{"Across8Backwards", 8.0, 180.0, 7, 9},
                    TMotionCase{"Along8", 8.0, 90.0, 0, 0},
                    // 45 degrees: 8 pixels of movement cover 8 * cos 45 = 5.7 columns.
                    TMotionCase{"Diagonal8", 8.0, 45.0, 5, 7},
                    TMotionCase{"TooShortToMatter", 1.0, 0.0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Shading: brightness falls linearly from 100 % to 100 % - strength along
// the direction; pixels across the direction keep the same level.
struct TShadingCase {
  double angle;
  int firstX, firstY; // the brightest corner
  int lastX, lastY;   // the darkest corner
};

class ImageEffectsShading : public testing::TestWithParam<TShadingCase> {};

TEST_P(ImageEffectsShading, LinearFallOffAlongTheDirection) {
  const TShadingCase &c = GetParam();
  // Odd sizes give an exact middle pixel, (50, 25), which lies half-way in all four directions:
  // 250 * (1 - 0.4 / 2) = 200.
  TBitmap b = Uniform(101, 51, Grey(250));
  ApplyShading(b, 0.4, c.angle);
  EXPECT_EQ(b.GetPixel(c.firstX, c.firstY), Grey(250));
  EXPECT_EQ(b.GetPixel(c.lastX, c.lastY), Grey(150)); // 250 * 0.6
  EXPECT_EQ(b.GetPixel(50, 25), Grey(200));           // half-way
}

// At 0 and 180 degrees only x matters, at 90 and 270 only y, so the same opposite corners serve
// both; turning by 180 degrees swaps the bright and dark ends.
INSTANTIATE_TEST_SUITE_P(Directions, ImageEffectsShading,
                         testing::Values(TShadingCase{0, 0, 0, 100, 50},
                                         TShadingCase{90, 0, 0, 100, 50},
                                         TShadingCase{180, 100, 50, 0, 0},
                                         TShadingCase{270, 100, 50, 0, 0}),
                         [](const testing::TestParamInfo<TShadingCase> &info) {
                           return "Angle" + std::to_string(static_cast<int>(info.param.angle));
                         });

TEST(ImageEffectsShading, AcrossTheDirectionTheLevelIsConstant) {
  TBitmap b = Uniform(40, 30, Grey(200));
  ApplyShading(b, 0.5, 0.0);
  for (int x = 0; x < 40; ++x)
    for (int y = 1; y < 30; ++y)
      ASSERT_EQ(b.GetPixel(x, y), b.GetPixel(x, 0));
  // An unshaded picture would pass the loop, so the right edge must also be darker than the left.
  EXPECT_LT(b.GetPixel(39, 0) & 0xFF, b.GetPixel(0, 0) & 0xFF);
}

TEST(ImageEffectsLuma, GreyIsExactAndColoursAreWeighted) {
  EXPECT_EQ(Luma(Grey(0)), 0);
  EXPECT_EQ(Luma(Grey(200)), 200);
  EXPECT_EQ(Luma(Grey(255)), 255);
  EXPECT_EQ(Luma(0xFF0000), 76);  // 0.299 * 255
  // The product is 149.685, so this also tells rounding to nearest from truncation, which would
  // give 149.
  EXPECT_EQ(Luma(0x00FF00), 150); // 0.587 * 255
  EXPECT_EQ(Luma(0x0000FF), 29);  // 0.114 * 255
}

} // namespace
} // namespace ruvqr::testsupport
