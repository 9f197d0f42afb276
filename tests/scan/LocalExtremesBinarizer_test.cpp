// The scan's third binarization: each pixel against the middle of the
// darkest and lightest levels within four pixels of it, white where that
// window is flat. Checked against a plain per-pixel computation on random
// pictures of several sizes (the row loops work in vector-sized blocks),
// and on the thin, blur-dimmed light line it is there for.

#include "LocalExtremesBinarizer.h"
#include "RGBLuminanceSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ruvqr {
namespace {

std::shared_ptr<TLuminanceSource> grey(int width, int height, const TBytes &levels) {
  return std::make_shared<TRGBLuminanceSource>(levels, width, height, TBitmapFormat::Gray8);
}

// Dark or not, pixel by pixel, from the window cut at the picture's edges.
bool expectedDark(const TBytes &levels, int width, int height, int x, int y) {
  constexpr int r = TLocalExtremesBinarizer::RADIUS;
  int low = 255;
  int high = 0;
  for (int v = std::max(y - r, 0); v <= std::min(y + r, height - 1); ++v)
    for (int u = std::max(x - r, 0); u <= std::min(x + r, width - 1); ++u) {
      const int level = levels[static_cast<std::size_t>(v) * width + u];
      low = std::min(low, level);
      high = std::max(high, level);
    }
  const int level = levels[static_cast<std::size_t>(y) * width + x];
  return high - low >= TLocalExtremesBinarizer::MIN_SPREAD && 2 * level < low + high;
}

struct TRandomPicture {
  int width;
  int height;
  int spread; // levels drawn from 128 +- spread / 2
  unsigned seed;
};

class LocalExtremesBinarizer : public ::testing::TestWithParam<TRandomPicture> {};

TEST_P(LocalExtremesBinarizer, MatchesThePlainComputation) {
  const TRandomPicture &p = GetParam();
  std::mt19937 random(p.seed);
  std::uniform_int_distribution<int> level(128 - p.spread / 2, 128 + p.spread / 2);
  TBytes levels(static_cast<std::size_t>(p.width) * p.height);
  for (auto &l : levels)
    l = static_cast<std::uint8_t>(level(random));
  TLocalExtremesBinarizer binarizer(grey(p.width, p.height, levels));
  const TBitMatrix *matrix = binarizer.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(binarizer.BlackMatrix(), matrix); // made once
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      ASSERT_EQ(matrix->getBit(x, y), expectedDark(levels, p.width, p.height, x, y))
          << "pixel " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LocalExtremesBinarizer,
    ::testing::Values(TRandomPicture{40, 40, 255, 1}, TRandomPicture{41, 43, 30, 2},
                      TRandomPicture{64, 40, 60, 3}, TRandomPicture{97, 41, 255, 4},
                      TRandomPicture{130, 57, 24, 5}, TRandomPicture{40, 90, 20, 6},
                      TRandomPicture{255, 40, 120, 7}),
    [](const auto &info) {
      const TRandomPicture &p = info.param;
      return std::to_string(p.width) + "x" + std::to_string(p.height) + "Spread" +
             std::to_string(p.spread);
    });

TEST(LocalExtremesBinarizerCases, TooSmallGivesNoMatrix) {
  TLocalExtremesBinarizer narrow(grey(39, 100, TBytes(3900, 128)));
  EXPECT_EQ(narrow.BlackMatrix(), nullptr);
  TLocalExtremesBinarizer low(grey(100, 39, TBytes(3900, 128)));
  EXPECT_EQ(low.BlackMatrix(), nullptr);
}

TEST(LocalExtremesBinarizerCases, DimmedLightLineBetweenDarkAreasStaysWhiteAndFlatAreasAreWhite) {
  // Columns: paper (160) | dark 30 over 6 px | a light line peaking at only
  // 110, two pixels wide | dark 30 | paper. The middle of the extremes
  // around the line (30 and 160) lies below its peak. A flat dark area
  // wider than the window comes out white inside: only dark symbols stand
  // apart from their ground.
  const int width = 60;
  const int height = 40;
  TBytes levels(static_cast<std::size_t>(width) * height, 160);
  const auto column = [](int x) -> std::uint8_t {
    if (x >= 10 && x < 16)
      return 30;
    if (x == 16 || x == 17)
      return 110;
    if (x >= 18 && x < 24)
      return 30;
    if (x >= 40)
      return 50; // a flat dark ground, 20 pixels wide to the edge
    return 160;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      levels[static_cast<std::size_t>(y) * width + x] = column(x);
  TLocalExtremesBinarizer binarizer(grey(width, height, levels));
  EXPECT_TRUE(binarizer.WhitensFlatAreas());
  const TBitMatrix *matrix = binarizer.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  const int y = height / 2;
  EXPECT_TRUE(matrix->getBit(12, y));
  EXPECT_FALSE(matrix->getBit(16, y));
  EXPECT_FALSE(matrix->getBit(17, y));
  EXPECT_TRUE(matrix->getBit(20, y));
  EXPECT_FALSE(matrix->getBit(30, y)); // paper
  EXPECT_TRUE(matrix->getBit(40, y));  // the ground's edge, within reach of the paper
  EXPECT_FALSE(matrix->getBit(52, y)); // the ground's flat inside
}

} // namespace
} // namespace ruvqr
