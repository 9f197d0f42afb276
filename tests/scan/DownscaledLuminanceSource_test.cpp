// The reduced copy the scan's retries read: block means, rounding, sizes
// that are no multiple of the factor, and what crop and rotation keep.

#include "DownscaledLuminanceSource.h"
#include "Exceptions.h"
#include "RGBLuminanceSource.h"

#include <gtest/gtest.h>

namespace ruvqr {
namespace {

std::shared_ptr<TLuminanceSource> grey(int width, int height, const TBytes &levels) {
  return std::make_shared<TRGBLuminanceSource>(levels, width, height, TBitmapFormat::Gray8);
}

TEST(DownscaledLuminanceSource, EachPixelIsTheRoundedMeanOfItsBlock) {
  // 5 x 3 by 2: blocks of 2 x 2, then the cut-short last column and row.
  const auto source = grey(5, 3,
                           {0, 10, 100, 101, 7,  //
                            20, 31, 200, 200, 9, //
                            255, 254, 1, 2, 50});
  const TDownscaledLuminanceSource reduced(*source, 2);
  ASSERT_EQ(reduced.Width(), 3);
  ASSERT_EQ(reduced.Height(), 2);
  // (0+10+20+31)/4 = 15.25, (100+101+200+200)/4 = 150.25, (7+9)/2 = 8,
  // (255+254)/2 = 254.5 rounds up, (1+2)/2 = 1.5 rounds up, 50 alone.
  EXPECT_EQ(reduced.Matrix(), (TBytes{15, 150, 8, 255, 2, 50}));
  EXPECT_EQ(reduced.Factor(), 2);

  // Rows wide enough for whole vectors of blocks, every level pair.
  const int width = 141;
  const int height = 4;
  TBytes levels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = static_cast<std::uint8_t>((i * 89 + i / 7) % 256);
  const TDownscaledLuminanceSource wide(*grey(width, height, levels), 2);
  ASSERT_EQ(wide.Width(), 71);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 70; ++x) {
      const auto at = [&](int xx, int yy) {
        return static_cast<unsigned>(levels[static_cast<std::size_t>(yy) * width + xx]);
      };
      const unsigned mean =
          (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) +
           2) / 4;
      ASSERT_EQ(wide.Matrix()[static_cast<std::size_t>(y) * 71 + x], mean) << x << "," << y;
    }
}

TEST(DownscaledLuminanceSource, FactorOneCopiesAndBelowOneIsRefused) {
  const auto source = grey(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(TDownscaledLuminanceSource(*source, 1).Matrix(), source->Matrix());
  EXPECT_THROW(TDownscaledLuminanceSource(*source, 0), EArgumentException);
  EXPECT_THROW(TDownscaledLuminanceSource(TBytes{}, 1, 1, -2), EArgumentException);
}

TEST(DownscaledLuminanceSource, CropAndRotationKeepTheFactor) {
  const auto source = grey(8, 4, TBytes(32, 90));
  const auto reduced = std::make_shared<TDownscaledLuminanceSource>(*source, 4);
  ASSERT_EQ(reduced->Width(), 2);
  ASSERT_EQ(reduced->Height(), 1);
  const auto rotated =
      std::dynamic_pointer_cast<TDownscaledLuminanceSource>(reduced->rotateCounterClockwise());
  ASSERT_NE(rotated, nullptr);
  EXPECT_EQ(rotated->Factor(), 4);
  EXPECT_EQ(rotated->Width(), 1);
  EXPECT_EQ(rotated->Height(), 2);
}

} // namespace
} // namespace ruvqr
