// The scan square shared by the window, ruvqr-scan --crop-center and the tests.

#include "ScanSquare.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ruvqr {
namespace {

// Pins down how a frame's size becomes the centred square to scan and how that square is cut from
// a bitmap. The first suite compares CentreSquare with hand-worked squares given as left, top and
// side. The crop tests then take CentreSquare as their reference: they fill a frame whose pixels
// tell their own position and check that each crop pixel came from the square's offset in it.
// Frames too small to hold a square must give an empty bitmap.
struct TSquareCase {
  const char *name;
  int width, height;
  TScanSquare expected;
};

class CentreSquareTest : public testing::TestWithParam<TSquareCase> {};

// For 640x480 the side is 480 * 0.6 = 288, so left is (640 - 288) / 2 = 176 and top is (480 - 288)
// / 2 = 96.
TEST_P(CentreSquareTest, SideIsSixTenthsOfTheShorterSideTruncatedAndCentred) {
  const TSquareCase &c = GetParam();
  EXPECT_EQ(CentreSquare(c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentreSquareTest,
                         testing::Values(TSquareCase{"Webcam640x480", 640, 480, {176, 96, 288}},
                                         TSquareCase{"Portrait480x640", 480, 640, {96, 176, 288}},
                                         // 432.6 -> 432; 424.5 -> 424; 144.5 -> 144
                                         TSquareCase{"Odd1281x721", 1281, 721, {424, 144, 432}},
                                         TSquareCase{"Hd1920x1080", 1920, 1080, {636, 216, 648}},
                                         TSquareCase{"Tiny2x5", 2, 5, {0, 2, 1}},
                                         TSquareCase{"Tiny5x3", 5, 3, {2, 1, 1}},
                                         TSquareCase{"OnePixel", 1, 1, {0, 0, 0}},
                                         TSquareCase{"NoWidth", 0, 480, {0, 240, 0}},
                                         TSquareCase{"Empty", 0, 0, {0, 0, 0}}),
                         [](const testing::TestParamInfo<TSquareCase> &info) {
                           return std::string(info.param.name);
                         });

// Every pixel distinct enough to tell positions apart.
TBitmap Gradient(int w, int h, TPixelFormat format) {
  // The parts share no bits while x stays below 4096 and y below 2048: x starts at bit 12, y at
  // bit 1, and the parity of x fills bit 0. Pixel (3, 2) gets 0x3005. The values fit in 24 bits,
  // so both formats can hold them.
  TBitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, static_cast<std::uint32_t>((x << 12) ^ (y << 1) ^ (x & 1)));
  return b;
}

TEST(CropCentreSquare, CopiesTheSquarePixelForPixel) {
  for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit})
    for (const auto &[w, h] : {std::pair{640, 480}, {41, 23}, {1281, 721}, {3, 2}}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const TBitmap frame = Gradient(w, h, format);
      const TScanSquare s = CentreSquare(w, h);
      const TBitmap crop = CropCentreSquare(frame);
      // The size must match before the loops below read the crop by coordinates up to side - 1.
      ASSERT_EQ(crop.Width(), s.side);
      ASSERT_EQ(crop.Height(), s.side);
      EXPECT_EQ(crop.PixelFormat(), format);
      for (int y = 0; y < s.side; ++y)
        for (int x = 0; x < s.side; ++x)
          ASSERT_EQ(crop.GetPixel(x, y), frame.GetPixel(s.left + x, s.top + y)) << x << "," << y;
    }
}

TEST(CropCentreSquare, EmptyWhenThereIsNoSquare) {
  EXPECT_TRUE(CropCentreSquare(TBitmap()).Empty());
  EXPECT_TRUE(CropCentreSquare(TBitmap(1, 1)).Empty()); // side Trunc(0.6) = 0
  EXPECT_TRUE(CropCentreSquare(TBitmap(1000, 1)).Empty());
}

} // namespace
} // namespace ruvqr
