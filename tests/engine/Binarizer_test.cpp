// Binarizers and the binary bitmap: row histograms, block thresholds,
// caching and rotation.
#include "BinaryBitmap.h"
#include "Exceptions.h"
#include "GlobalHistogramBinarizer.h"
#include "HybridBinarizer.h"
#include "LocalAverageBinarizer.h"
#include "RGBLuminanceSource.h"
#include "RowThresholder.h"

#include <gtest/gtest.h>

#include <random>

namespace ruvqr {
namespace {

std::shared_ptr<TLuminanceSource> gray(int width, int height, const TBytes &levels) {
  return std::make_shared<TRGBLuminanceSource>(levels, width, height, TBitmapFormat::Gray8);
}

std::shared_ptr<TLuminanceSource> uniform(int width, int height, std::uint8_t level) {
  return gray(width, height, TBytes(static_cast<std::size_t>(width) * height, level));
}

std::string rowPicture(const IBitArray &row, int width) {
  std::string s;
  for (int x = 0; x < width; ++x)
    s += row.GetBit(x) ? 'X' : '.';
  return s;
}

TEST(GlobalHistogramBinarizer, SplitsARowBetweenItsTwoPeaks) {
  // Runs of dark (20) and light (230) pixels; the longer rows have runs
  // across the 8-pixel groups and 32-bit words the row is packed in.
  const std::string patterns[] = {
      "....XXXX..XX......XXXXXX..X...",
      "..X.X.XXX.......XXXXXXXXXXXXXXXXXXXXXXXX.X.X.X.X...XX..XX..XXX...XXXXXXXX.........X..XXXXX"
      "XXXXX......XXX.X.",
      ".XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX......................"
      "..........XX.",
  };
  for (const std::string &pattern : patterns) {
    TBytes levels;
    for (const char c : pattern)
      levels.push_back(c == 'X' ? 20 : 230);
    const int width = static_cast<int>(pattern.size());
    TGlobalHistogramBinarizer binarizer(gray(width, 1, levels));
    const auto row = binarizer.GetBlackRow(0, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Size(), width);
    EXPECT_EQ(rowPicture(*row, width), pattern);
  }
}

TEST(GlobalHistogramBinarizer, EndPixelsStayWhite) {
  const TBytes levels{10, 10, 240, 240, 10, 10};
  TGlobalHistogramBinarizer binarizer(gray(6, 1, levels));
  const auto row = binarizer.GetBlackRow(0, nullptr);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(rowPicture(*row, 6), ".X..X.");
}

TEST(GlobalHistogramBinarizer, LowContrastRows) {
  // One grey level in buckets 0 to 2: too little contrast, no row.
  for (const std::uint8_t level : {0, 10, 23}) {
    TGlobalHistogramBinarizer binarizer(uniform(50, 1, level));
    EXPECT_EQ(binarizer.GetBlackRow(0, nullptr), nullptr) << int{level};
  }
  // Grey 128 passes the test (the second peak is bucket 0) and has no black pixel.
  TGlobalHistogramBinarizer binarizer(uniform(50, 1, 128));
  const auto row = binarizer.GetBlackRow(0, nullptr);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->getNextSet(0), 50);
}

TEST(GlobalHistogramBinarizer, ReusesTheCallersRow) {
  TBytes levels(2 * 40, 230);
  for (int x = 10; x < 20; ++x)
    levels[static_cast<std::size_t>(x)] = 20;
  for (int x = 25; x < 30; ++x)
    levels[static_cast<std::size_t>(40 + x)] = 20;
  TGlobalHistogramBinarizer binarizer(gray(40, 2, levels));
  auto first = binarizer.GetBlackRow(0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getNextSet(0), 10);
  const auto second = binarizer.GetBlackRow(1, first);
  EXPECT_EQ(second, first);
  // The old row's bits are gone.
  EXPECT_EQ(second->getNextSet(0), 25);
  EXPECT_EQ(second->getNextUnset(25), 30);
  // A too short row is replaced.
  const auto fresh = binarizer.GetBlackRow(1, TBitArrayHelpers::CreateBitArray(10));
  EXPECT_EQ(fresh->Size(), 40);
}

TEST(GlobalHistogramBinarizer, RowsOutsideTheImageOrTooNarrow) {
  TGlobalHistogramBinarizer binarizer(uniform(50, 3, 128));
  EXPECT_EQ(binarizer.GetBlackRow(-1, nullptr), nullptr);
  EXPECT_EQ(binarizer.GetBlackRow(3, nullptr), nullptr);
  EXPECT_EQ(binarizer.BlackMatrix(), nullptr);
  // Rows narrower than 3 pixels never hold a black pixel.
  TGlobalHistogramBinarizer narrow(gray(2, 1, {0, 255}));
  const auto row = narrow.GetBlackRow(0, nullptr);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->getNextSet(0), 2);
  TGlobalHistogramBinarizer empty(gray(0, 1, {}));
  EXPECT_EQ(empty.GetBlackRow(0, nullptr), nullptr);
}

TEST(GlobalHistogramBinarizer, BlackPointTieRules) {
  TGlobalHistogramBinarizer::TBuckets buckets{};
  // Two equal peaks: the lowest index is the first peak.
  buckets[4] = 10;
  buckets[20] = 10;
  // Valley scores (x - 4)^2 (20 - x) (10 - c[x]) peak at x = 15.
  EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), 15 << 3);
  buckets.fill(0);
  buckets[7] = 5;
  buckets[9] = 5;
  EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), -1);
  buckets[10] = 5;
  // Peaks 7 and 10 are 3 apart; valley x in {8, 9}: 1*2*5=10 and 4*1*0=0.
  EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), 8 << 3);
}

TEST(HybridBinarizer, SizeLimits) {
  EXPECT_EQ(THybridBinarizer(uniform(39, 100, 0)).BlackMatrix(), nullptr);
  EXPECT_EQ(THybridBinarizer(uniform(100, 39, 0)).BlackMatrix(), nullptr);
  THybridBinarizer white(uniform(40, 40, 255));
  const TBitMatrix *matrix = white.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->width(), 40);
  EXPECT_EQ(matrix->height(), 40);
  EXPECT_TRUE(matrix->getTopLeftOnBit().empty());
  EXPECT_EQ(white.BlackMatrix(), matrix);
}

TEST(BlockBinarizers, ReproduceBlackAndWhiteImagesOfAnySize) {
  // Sizes that are not multiples of 8 make the last blocks overlap; at
  // widths 65 and 97 the last block straddles two words of a row.
  std::mt19937 random(11);
  for (const auto &[width, height] : std::vector<std::pair<int, int>>{
           {100, 60}, {40, 40}, {41, 47}, {163, 90}, {65, 40}, {97, 41}}) {
    TBytes levels(static_cast<std::size_t>(width) * height);
    TBitMatrix expected(width, height);
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 3) {
        const bool black = (random() & 1U) != 0;
        for (int yy = y; yy < std::min(y + 3, height); ++yy)
          for (int xx = x; xx < std::min(x + 3, width); ++xx) {
            levels[static_cast<std::size_t>(yy) * width + xx] = black ? 0 : 255;
            expected.setBit(xx, yy, black);
          }
      }
    THybridBinarizer hybrid(gray(width, height, levels));
    TLocalAverageBinarizer localAverage(gray(width, height, levels));
    for (TBinarizer *binarizer :
         {static_cast<TBinarizer *>(&hybrid), static_cast<TBinarizer *>(&localAverage)}) {
      const TBitMatrix *matrix = binarizer->BlackMatrix();
      ASSERT_NE(matrix, nullptr);
      EXPECT_EQ(*matrix, expected)
          << width << "x" << height << " " << (binarizer == &hybrid ? "hybrid" : "local average");
    }
  }
}

TEST(BlockBinarizers, RowThresholderComparesEveryLevelWithEveryThreshold) {
  // Every grey level, in blocks of mixed levels, against thresholds from
  // below 0 to above 255; widths with a last block moved inwards, with a
  // last group of fewer than eight pixels, and of whole words.
  for (const int width : {261, 8, 13, 64, 100}) {
    TBytes pixels(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x * 37) % 256);
    TRowThresholder thresholder(width);
    TBitArrayImplementation row(width);
    for (int threshold = -2; threshold <= 257; ++threshold) {
      // One threshold for all blocks but the last, which gets its own.
      std::vector<int> thresholds((width + 7) / 8, threshold);
      thresholds.back() = 255 - threshold;
      // Bits left over from another row are rewritten.
      row.setRange(0, width);
      thresholder.setThresholds(thresholds.data());
      thresholder.apply(pixels.data(), row);
      for (int x = 0; x < width; ++x) {
        const int level = pixels[static_cast<std::size_t>(x)];
        const int applied = x >= width - 8 ? thresholds.back() : threshold;
        ASSERT_EQ(row.GetBit(x), level <= applied)
            << "width " << width << " x " << x << " threshold " << threshold;
      }
    }
  }
}

TEST(HybridBinarizer, FollowsUnevenLighting) {
  // Light from the left: the ground goes from 250 down to 70 and the dark
  // modules are a third of the ground. No single threshold separates them.
  const int width = 160;
  const int height = 80;
  std::mt19937 random(5);
  TBytes levels(static_cast<std::size_t>(width) * height);
  TBitMatrix expected(width, height);
  std::vector<bool> modules(static_cast<std::size_t>(width / 4) * (height / 4));
  for (auto &&m : modules)
    m = (random() & 1U) != 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int ground = 250 - (180 * x) / (width - 1);
      const bool black = modules[static_cast<std::size_t>(y / 4) * (width / 4) + x / 4];
      levels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(black ? ground / 3 : ground);
      expected.setBit(x, y, black);
    }
  THybridBinarizer binarizer(gray(width, height, levels));
  ASSERT_NE(binarizer.BlackMatrix(), nullptr);
  EXPECT_EQ(*binarizer.BlackMatrix(), expected);
}

// A 40 x 40 image has 5 x 5 blocks, so every block gets the same threshold:
// the mean of all 25 block values. Block (0, 0) holds 32 pixels of 0, 30 of
// 255 and two probes at (6, 7) and (7, 7); every other block is uniform.
TBytes thresholdImage(std::uint8_t ground, std::uint8_t probe) {
  TBytes levels(40 * 40, ground);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      levels[static_cast<std::size_t>(y) * 40 + x] = y < 4 ? 0 : 255;
  levels[7 * 40 + 6] = probe;
  levels[7 * 40 + 7] = static_cast<std::uint8_t>(probe + 1);
  return levels;
}

struct ThresholdCase {
  const char *name;
  std::uint8_t ground;
  std::uint8_t threshold; // worked out by hand
};

class HybridThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(HybridThreshold, PixelsAtTheThresholdAreBlack) {
  const auto &c = GetParam();
  THybridBinarizer binarizer(gray(40, 40, thresholdImage(c.ground, c.threshold)));
  const TBitMatrix &matrix = *binarizer.BlackMatrix();
  EXPECT_TRUE(matrix.getBit(6, 7));
  EXPECT_FALSE(matrix.getBit(7, 7));
  EXPECT_TRUE(matrix.getBit(0, 0));
  EXPECT_FALSE(matrix.getBit(0, 7));
  EXPECT_FALSE(matrix.getBit(20, 20));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HybridThreshold,
    ::testing::Values(
        // Ground 200: uniform blocks are worth 100, block (0, 0) (30 * 255 +
        // 100 + 101) >> 6 = 122; threshold (122 + 24 * 100) / 25 = 100.
        ThresholdCase{"LightGround", 200, 100},
        // Ground 40: uniform blocks are worth 20, block (0, 0) 120. Block
        // (1, 1) sees its neighbours (20 + 2 * 20 + 120) >> 2 = 45 above its
        // darkest pixel 40 and takes 45; threshold (120 + 45 + 23 * 20) / 25 = 25.
        ThresholdCase{"DarkGroundTakesNeighbours", 40, 25}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BinaryBitmap, CachesTheMatrixAndRotates) {
  EXPECT_THROW(TBinaryBitmap(nullptr), EArgumentException);
  try {
    TBinaryBitmap bitmap(nullptr);
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Binarizer must be non-null.");
  }
  try {
    THybridBinarizer binarizer(nullptr);
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Source must be non-null.");
  }

  // A 48 x 40 image, black in its top-left 16 x 8 corner.
  TBytes levels(48 * 40, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      levels[static_cast<std::size_t>(y) * 48 + x] = 0;
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(gray(48, 40, levels)));
  EXPECT_EQ(bitmap.Width(), 48);
  EXPECT_EQ(bitmap.Height(), 40);
  const TBitMatrix *matrix = bitmap.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(bitmap.BlackMatrix(), matrix);
  EXPECT_TRUE(matrix->getBit(15, 7));
  EXPECT_FALSE(matrix->getBit(16, 7));

  ASSERT_TRUE(bitmap.RotateSupported());
  const auto rotated = bitmap.rotateCounterClockwise();
  EXPECT_EQ(rotated->Width(), 40);
  EXPECT_EQ(rotated->Height(), 48);
  EXPECT_NE(std::dynamic_pointer_cast<THybridBinarizer>(rotated->Binarizer()), nullptr);
  // Turned counter-clockwise, the corner is now bottom-left: 8 wide, 16 high.
  const TBitMatrix *turned = rotated->BlackMatrix();
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->getBit(0, 47));
  EXPECT_TRUE(turned->getBit(7, 32));
  EXPECT_FALSE(turned->getBit(8, 47));
  EXPECT_FALSE(turned->getBit(0, 31));

  const auto row = bitmap.getBlackRow(3, nullptr);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->getNextSet(0), 1);
  EXPECT_EQ(row->getNextUnset(1), 16);
}

} // namespace
} // namespace ruvqr
