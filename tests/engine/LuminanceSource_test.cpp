// Luminance sources: grey levels from bitmaps and raw bytes, rows, crop,
// rotation, inversion, enlargement and the text picture.
#include "Bitmap.h"
#include "EnlargedLuminanceSource.h"
#include "Exceptions.h"
#include "InvertedLuminanceSource.h"
#include "RGBLuminanceSource.h"

#include <array>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ruvqr {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gray8 input becomes the matrix byte for byte, row after row without padding, so a test can list
// the levels it expects directly.
std::shared_ptr<TRGBLuminanceSource> gray(int width, int height, const TBytes &levels) {
  return std::make_shared<TRGBLuminanceSource>(levels, width, height, TBitmapFormat::Gray8);
}

// The colour is written 0xRRGGBB. This path weights the channels differently from the raw byte
// formats below: pure red gives 54 here and 76 there.
struct BitmapCase {
  std::uint32_t rgb;
  std::uint8_t grey;
};

class FromBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(FromBitmap, WeightsTheChannels) {
  // Rows of 3 pixels and rows wide enough for whole vectors of pixels.
  for (const int width : {3, 101})
    for (const auto format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
      TBitmap bitmap(width, 2, format);
      // Only every third pixel of row 1 is set (x = 2, 5, ... 98 at width 101). The black pixels
      // around them show a colour that lands in the wrong column, and the untouched row 0 shows
      // one that lands in the wrong row.
      for (int x = 2; x < width; x += 3)
        bitmap.SetPixel(x, 1, GetParam().rgb);
      const auto source = TRGBLuminanceSource::CreateFromBitmap(bitmap, width, 2);
      for (int x = 0; x < width; ++x) {
        // The matrix has no row padding whatever the bitmap's stride, so row 1 starts at index
        // width.
        EXPECT_EQ(source->Matrix()[static_cast<std::size_t>(width + x)],
                  x % 3 == 2 ? GetParam().grey : 0)
            << "width " << width << " x " << x;
        EXPECT_EQ(source->Matrix()[static_cast<std::size_t>(x)], 0);
      }
      // The caller's bitmap is now 24 bits per pixel, pixels unchanged.
      EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
      EXPECT_EQ(bitmap.GetPixel(2, 1), GetParam().rgb);
    }
}

// Red, green and blue alone give 54 + 182 + 18 = 254, yet white must give 255. The weighted
// channels therefore have to be added before the fraction is dropped, not cut to whole numbers one
// by one.
INSTANTIATE_TEST_SUITE_P(Colours, FromBitmap,
                         ::testing::Values(BitmapCase{0xFFFFFF, 255}, BitmapCase{0x000000, 0},
                                           BitmapCase{0xFF0000, 54}, BitmapCase{0x00FF00, 182},
                                           BitmapCase{0x0000FF, 18}, BitmapCase{0x808080, 128}),
                         [](const ::testing::TestParamInfo<BitmapCase> &info) {
                           // The longest name, "Rgb" with six hex digits and the terminator, takes
                           // 10 of the 16 bytes. GoogleTest needs names that are unique and made
                           // of letters and digits.
                           char name[16];
                           std::snprintf(name, sizeof name, "Rgb%06X",
                                         static_cast<unsigned>(info.param.rgb));
                           return std::string(name);
                         });

TEST(RGBLuminanceSource, FromBitmapHonoursTheRowStride) {
  // 5 pixels of 3 bytes: rows padded from 15 to 16 bytes.
  TBitmap bitmap(5, 3);
  // Without a padded row the test would prove nothing, so it stops here if the stride is not 16.
  ASSERT_EQ(bitmap.Stride(), 16);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      bitmap.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFF : 0x000000);
  const auto source = TRGBLuminanceSource::CreateFromBitmap(bitmap, 5, 3);
  // Black prints as '#' and white as a space. Reading row 1 from byte 15 instead of 16 would shift
  // the channels and break the checkerboard.
  EXPECT_EQ(source->ToString(), "# # #\n # # \n# # #\n");
}

// The width and height passed in must equal the bitmap's own. A bitmap of no size is accepted with
// 0 x 0 and gives an empty matrix instead of an exception.
TEST(RGBLuminanceSource, FromBitmapNeedsTheBitmapsOwnSize) {
  TBitmap bitmap(4, 4);
  EXPECT_THROW(TRGBLuminanceSource::CreateFromBitmap(bitmap, 5, 4), EArgumentException);
  TBitmap empty;
  EXPECT_EQ(TRGBLuminanceSource::CreateFromBitmap(empty, 0, 0)->Matrix().size(), 0U);
}

struct RawCase {
  const char *name;
  TBitmapFormat format;
  TBytes pixel; // one pixel in the format's byte order
  std::uint8_t grey;
};

class FromRawBytes : public ::testing::TestWithParam<RawCase> {};

// The pixel is given twice so that the step between pixels is tested too: with a wrong pixel size
// the second level would come from shifted bytes. The source reports Gray8 afterwards because it
// holds converted levels, not the input layout.
TEST_P(FromRawBytes, ConvertsEachLayout) {
  const auto &c = GetParam();
  TBytes raw;
  for (int i = 0; i < 2; ++i)
    raw.insert(raw.end(), c.pixel.begin(), c.pixel.end());
  const TRGBLuminanceSource source(raw, 2, 1, c.format);
  EXPECT_THAT(source.Matrix(), ElementsAre(c.grey, c.grey));
  EXPECT_EQ(source.BitmapFormat(), TBitmapFormat::Gray8);
}

// The fourth byte of the 32-bit formats without alpha (9) has no effect. The alpha cases fit a
// blend over white that divides by 256: half-transparent black gives 255 * (255 - 128) / 256 =
// 126, opaque white 255 * 255 / 256 = 254, and opaque red 76 * 255 / 256 = 75. Transparent black
// comes out as 254, nearly white. In the mid green case the 16-bit value is 0x0400, whose only set
// bit is the top one of the six green bits and lies in the high byte.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FromRawBytes,
    ::testing::Values(RawCase{"Gray8", TBitmapFormat::Gray8, {77}, 77},
                      RawCase{"RGB24Red", TBitmapFormat::RGB24, {255, 0, 0}, 76},
                      RawCase{"BGR24Red", TBitmapFormat::BGR24, {0, 0, 255}, 76},
                      RawCase{"RGB32Green", TBitmapFormat::RGB32, {0, 255, 0, 9}, 149},
                      RawCase{"BGR32Blue", TBitmapFormat::BGR32, {255, 0, 0, 9}, 28},
                      RawCase{"RGBA32Opaque", TBitmapFormat::RGBA32, {255, 255, 255, 255}, 254},
                      RawCase{"RGBA32Transparent", TBitmapFormat::RGBA32, {0, 0, 0, 0}, 254},
                      RawCase{"BGRA32HalfBlack", TBitmapFormat::BGRA32, {0, 0, 0, 128}, 126},
                      RawCase{"ARGB32OpaqueBlack", TBitmapFormat::ARGB32, {255, 0, 0, 0}, 0},
                      RawCase{"ARGB32AlphaFirst", TBitmapFormat::ARGB32, {255, 255, 0, 0}, 75},
                      // 16-bit pixels, low byte first: pure red 0xF800, green 0x07E0,
                      // blue 0x001F, white 0xFFFF.
                      RawCase{"RGB565Red", TBitmapFormat::RGB565, {0x00, 0xF8}, 76},
                      RawCase{"RGB565Green", TBitmapFormat::RGB565, {0xE0, 0x07}, 149},
                      RawCase{"RGB565Blue", TBitmapFormat::RGB565, {0x1F, 0x00}, 28},
                      RawCase{"RGB565White", TBitmapFormat::RGB565, {0xFF, 0xFF}, 255},
                      // Mid green (32 of 63) must not lose its top bit.
                      RawCase{"RGB565MidGreen", TBitmapFormat::RGB565, {0x00, 0x04}, 76}),
    [](const auto &info) { return std::string(info.param.name); });

// The layout follows from bytes per pixel: 6 / 2 = 3 is read as RGB24 and 2 / 2 = 1 as Gray8.
TEST(RGBLuminanceSource, DetectsTheLayoutFromTheByteCount) {
  const TBytes rgb{255, 0, 0, 0, 0, 255};
  EXPECT_THAT(TRGBLuminanceSource(rgb, 2, 1, TBitmapFormat::Unknown).Matrix(), ElementsAre(76, 28));
  EXPECT_THAT(TRGBLuminanceSource(TBytes{10, 20}, 2, 1, TBitmapFormat::Unknown).Matrix(),
              ElementsAre(10, 20));
  // 8 / 2 = 4 bytes a pixel are read as RGB32. The zero fourth bytes prove that it is not taken as
  // alpha, which would turn both pixels nearly white.
  EXPECT_THAT(TRGBLuminanceSource(TBytes{0, 0, 255, 0, 255, 0, 0, 0}, 2, 1, TBitmapFormat::Unknown)
                  .Matrix(),
              ElementsAre(28, 76));
  // 10 / 2 = 5 matches no layout and 1 / 2 rounds down to 0. With no pixels there is nothing to
  // divide by, so that case has to be caught before the division.
  for (const auto &[bytes, width, height] :
       std::vector<std::tuple<TBytes, int, int>>{{TBytes(10, 0), 2, 1}, // 5 bytes a pixel
                                                 {TBytes(3, 0), 0, 1},  // no pixels
                                                 {TBytes(1, 0), 2, 1}}) // under 1 byte a pixel
  {
    try {
      TRGBLuminanceSource source(bytes, width, height, TBitmapFormat::Unknown);
      FAIL() << bytes.size();
    } catch (const EArgumentException &e) {
      EXPECT_STREQ(e.what(),
                   "The bitmap format could not be determined. Please specify the correct value.");
    }
  }
}

TEST(RGBLuminanceSource, RejectsFormatsOutsideTheList) {
  try {
    TRGBLuminanceSource source(TBytes(4, 0), 1, 1, static_cast<TBitmapFormat>(42));
    FAIL();
  } catch (const EArgumentException &e) {
    // The number of the rejected format follows the full stop directly, without a space.
    EXPECT_STREQ(e.what(), "The bitmap format isn't supported.42");
  }
}

TEST(RGBLuminanceSource, ShortInputLeavesTheRestBlack) {
  // Three and a half RGB24 pixels for a 4-pixel image: the cut pixel stays 0.
  const TBytes raw{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // No format is passed, so this also fixes RGB24 as the default. The 11 bytes hold three whole
  // pixels and two bytes of a fourth.
  EXPECT_THAT(TRGBLuminanceSource(raw, 4, 1).Matrix(), ElementsAre(255, 255, 255, 0));
  EXPECT_THAT(TRGBLuminanceSource(TBytes{9}, 3, 1, TBitmapFormat::Gray8).Matrix(),
              ElementsAre(9, 0, 0));
  // Longer input is cut at the image's size.
  EXPECT_THAT(TRGBLuminanceSource(TBytes{1, 2, 3, 4}, 2, 1, TBitmapFormat::Gray8).Matrix(),
              ElementsAre(1, 2));
}

// Each constructor is tried with a different negative side. Converted to an unsigned size, a
// negative pixel count would become a huge allocation.
TEST(RGBLuminanceSource, NegativeSizesAreRejected) {
  EXPECT_THROW(TRGBLuminanceSource(-1, 5), EArgumentException);
  EXPECT_THROW(TRGBLuminanceSource(TBytes{}, 5, -2), EArgumentException);
}

// An array that is too short grows to the width, while a longer one keeps its size and its old
// tail. Callers must therefore go by Width(), not by the array's size.
TEST(LuminanceSource, GetRowReusesTheCallersArray) {
  const auto source = gray(3, 2, {1, 2, 3, 4, 5, 6});
  TBytes row;
  source->getRow(1, row);
  EXPECT_THAT(row, ElementsAre(4, 5, 6));
  TBytes longer{9, 9, 9, 9, 9};
  source->getRow(0, longer);
  EXPECT_THAT(longer, ElementsAre(1, 2, 3, 9, 9));
  EXPECT_THROW(source->getRow(2, row), EArgumentException);
  EXPECT_THROW(source->getRow(-1, row), EArgumentException);
}

TEST(LuminanceSource, CropKeepsTheRectangle) {
  const auto source = gray(4, 3, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
  const auto cropped = source->crop(1, 1, 2, 2);
  EXPECT_EQ(cropped->Width(), 2);
  EXPECT_EQ(cropped->Height(), 2);
  EXPECT_THAT(cropped->Matrix(), ElementsAre(11, 12, 21, 22));
  EXPECT_NE(std::dynamic_pointer_cast<TRGBLuminanceSource>(cropped), nullptr);
  // Each rectangle breaks one rule: 3 + 2 exceeds the width 4, 2 + 2 exceeds the height 3, then a
  // negative left, a negative top and a zero width.
  for (const auto &[l, t, w, h] : std::vector<std::tuple<int, int, int, int>>{
           {3, 0, 2, 1}, {0, 2, 1, 2}, {-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 0, 1}}) {
    try {
      source->crop(l, t, w, h);
      FAIL() << l << "," << t << "," << w << "," << h;
    } catch (const EArgumentException &e) {
      EXPECT_STREQ(e.what(), "Crop rectangle does not fit within image data.");
    }
  }
}

TEST(LuminanceSource, RotateCounterClockwise) {
  // 3 x 2:  a b c      2 x 3:  c f
  //         d e f              b e
  //                            a d
  const auto source = gray(3, 2, {1, 2, 3, 4, 5, 6});
  // Pixel (x, y) moves to (y, width - 1 - x): c at (2, 0) goes to (0, 0) and a at (0, 0) to (0,
  // 2).
  const auto rotated = source->rotateCounterClockwise();
  EXPECT_EQ(rotated->Width(), 2);
  EXPECT_EQ(rotated->Height(), 3);
  EXPECT_THAT(rotated->Matrix(), ElementsAre(3, 6, 2, 5, 1, 4));
  EXPECT_TRUE(source->RotateSupported());
  // RotateSupported() speaks for quarter turns only; the 45 degree turn throws even though it
  // returns true.
  try {
    source->rotateCounterClockwise45();
    FAIL();
  } catch (const ENotImplemented &e) {
    EXPECT_STREQ(e.what(), "This luminance source does not support rotation by 45 degrees.");
  }
}

TEST(InvertedLuminanceSource, ReadsBlackAsWhite) {
  const auto source = gray(2, 2, {0, 10, 200, 255});
  const auto inverted = source->invert();
  EXPECT_EQ(inverted->Width(), 2);
  EXPECT_THAT(inverted->Matrix(), ElementsAre(255, 245, 55, 0));
  // A second read must give the same levels. Inverting a stored matrix again would bring back 0,
  // 10, 200, 255.
  EXPECT_THAT(inverted->Matrix(), ElementsAre(255, 245, 55, 0));
  // The array is one longer than the row. Its last 7 must stay 7 and not become 248, so only
  // Width() entries may be inverted.
  TBytes row{7, 7, 7};
  inverted->getRow(1, row);
  EXPECT_THAT(row, ElementsAre(55, 0, 7));
  // The source itself is unchanged, and inverting again gives it back.
  EXPECT_THAT(source->Matrix(), ElementsAre(0, 10, 200, 255));
  // The wrapped source itself comes back, the same object and not a copy inverted twice. This
  // works although InversionSupported() returns false.
  EXPECT_EQ(inverted->invert(), source);
  EXPECT_FALSE(inverted->InversionSupported());
  EXPECT_TRUE(inverted->CropSupported());
  EXPECT_TRUE(inverted->RotateSupported());
}

TEST(InvertedLuminanceSource, CropAndRotateStayInverted) {
  const auto inverted = gray(3, 2, {1, 2, 3, 4, 5, 6})->invert();
  // Level 2 becomes 255 - 2 = 253 and level 3 becomes 252, so the cropped source still inverts, as
  // does the rotated one below.
  EXPECT_THAT(inverted->crop(1, 0, 2, 1)->Matrix(), ElementsAre(253, 252));
  EXPECT_THAT(inverted->rotateCounterClockwise()->Matrix(),
              ElementsAre(252, 249, 253, 250, 254, 251));
  EXPECT_THROW(TInvertedLuminanceSource(nullptr), EArgumentException);
}

// A source without crop, rotation or inversion: the base answers.
class TPlainSource : public TLuminanceSource {
public:
  TPlainSource() : TLuminanceSource(1, 1) {}
  const TBytes &Matrix() const override { return FLevels; }
  // The row index is ignored, since the single row is the whole image.
  void getRow(int, TBytes &row) const override { row = FLevels; }

private:
  // One level, to match the 1 x 1 size given to the base class.
  TBytes FLevels{0};
};

TEST(LuminanceSource, BaseOperationsAreUnsupported) {
  TPlainSource source;
  EXPECT_FALSE(source.CropSupported());
  EXPECT_FALSE(source.RotateSupported());
  EXPECT_FALSE(source.InversionSupported());
  // The crop rectangle fits the 1 x 1 image, so its exception can only come from the missing
  // support. The lambdas hold the source by reference and run while it is still alive.
  const std::vector<std::pair<std::function<void()>, const char *>> calls{
      {[&] { source.crop(0, 0, 1, 1); }, "This luminance source does not support cropping."},
      {[&] { source.invert(); }, "This luminance source does not support inversion."},
      {[&] { source.rotateCounterClockwise(); },
       "This luminance source does not support rotation."},
      {[&] { source.rotateCounterClockwise45(); },
       "This luminance source does not support rotation by 45 degrees."}};
  for (const auto &[call, message] : calls) {
    try {
      call();
      FAIL() << message;
    } catch (const ENotImplemented &e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

// Twice the size: each new pixel lies a quarter of an old pixel from the
// nearest old centre, so it takes 3/4 of that one and 1/4 of the next; the
// outer half-pixels repeat the edge.
TEST(EnlargedLuminanceSource, InterpolatesBetweenPixelCentres) {
  const auto source = gray(3, 2, {0, 200, 40, 100, 100, 100});
  // The region is row 0 alone. Both new rows equal it, so the 100s of row 1 do not leak in: pixels
  // past the region's edge are not used even where the source has them.
  const TEnlargedLuminanceSource row(*source, 0, 0, 3, 1, 2);
  ASSERT_EQ(row.Width(), 6);
  ASSERT_EQ(row.Height(), 2);
  EXPECT_THAT(row.Matrix(), ElementsAre(0, 50, 150, 160, 80, 40, 0, 50, 150, 160, 80, 40));
  // A region: columns 1 and 2 of both rows, between the rows 3/4 and 1/4.
  const TEnlargedLuminanceSource region(*source, 1, 0, 2, 2, 2);
  ASSERT_EQ(region.Width(), 4);
  ASSERT_EQ(region.Height(), 4);
  // The first value is 200, without a share of the 0 in column 0 outside the region. Below it, 3/4
  // * 200 + 1/4 * 100 = 175, then 1/4 * 200 + 3/4 * 100 = 125, and the last row repeats the edge.
  EXPECT_THAT(region.Matrix(), ElementsAreArray<int>({200, 160, 80, 40, 175, 145, 85, 55, 125,
                                                      115, 95, 85, 100, 100, 100, 100}));
  // The factor 1 copies the region.
  EXPECT_THAT(TEnlargedLuminanceSource(*source, 1, 1, 2, 1, 1).Matrix(), ElementsAre(100, 100));
}

TEST(EnlargedLuminanceSource, RejectsRegionsOutsideAndFactorsBelowOne) {
  const auto source = gray(3, 2, TBytes(6, 7));
  // The region is the whole image, so only the factor 0 can be the cause. The loop below turns
  // this round, with a valid factor and bad regions.
  EXPECT_THROW(TEnlargedLuminanceSource(*source, 0, 0, 3, 2, 0), EArgumentException);
  // Among the regions, 2 + 2 exceeds the width 3 and 1 + 2 exceeds the height 2; the others have a
  // negative corner or an empty side.
  for (const auto &[left, top, width, height] : std::vector<std::array<int, 4>>{
           {-1, 0, 2, 2}, {0, -1, 2, 2}, {2, 0, 2, 1}, {0, 1, 3, 2}, {0, 0, 0, 1}, {0, 0, 1, 0}})
    EXPECT_THROW(TEnlargedLuminanceSource(*source, left, top, width, height, 2),
                 EArgumentException)
        << left << "," << top << " " << width << "x" << height;
}

TEST(LuminanceSource, TextPicture) {
  // The levels are the two ends of each quarter of the range: 0 to 63 prints '#', 64 to 127 '+',
  // 128 to 191 '.', and 192 to 255 a space. Each row ends with a newline.
  EXPECT_EQ(gray(4, 2, {0, 63, 64, 127, 128, 191, 192, 255})->ToString(), "##++\n..  \n");
}

} // namespace
} // namespace ruvqr
