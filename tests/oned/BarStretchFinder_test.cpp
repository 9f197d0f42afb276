// Where the linear readers' last look averages rows: the stretch of blocks
// over a symbol's bars, with their slant, and nothing on frames without
// bars.

#include "linear_scan_fixture.h"

#include "ImageEffects.h"
#include "OneD/BarStretchFinder.h"
#include "RGBLuminanceSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

using OneD::TBarStretchFinder;

std::vector<TBarStretch> StretchesOf(TBitmap bitmap) {
  const auto source =
      TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height());
  return TBarStretchFinder::find(source->Matrix().data(), source->Width(), source->Height());
}

struct TSlantCase {
  std::string name;
  double module;   // pixels
  double rotation; // degrees, clockwise on screen
};

void PrintTo(const TSlantCase &c, std::ostream *os) {
  *os << c.name;
}

class BarStretchTest : public testing::TestWithParam<TSlantCase> {};

// One stretch over the symbol's middle; a symbol turned clockwise has bars
// that lean to the left going down.
TEST_P(BarStretchTest, CoversTheBarsWithTheirSlant) {
  const TSlantCase &c = GetParam();
  TRenderOptions o;
  o.moduleSize = c.module;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.frameWidth = 640;
  o.frameHeight = 480;
  o.centre = testsupport::TPointF{300.5, 250.5};
  o.background = testsupport::Grey(120);
  o.dark = testsupport::Grey(70);
  o.light = testsupport::Grey(190);
  o.blurSigma = 0.8;
  o.noiseSigma = 5.0;
  const std::vector<TBarStretch> stretches =
      StretchesOf(testsupport::RenderSymbol(TSymbology::Code128, "STRETCH-42", o).image);
  ASSERT_EQ(stretches.size(), 1u);
  const TBarStretch &s = stretches[0];
  EXPECT_LE(s.top, 250);
  EXPECT_GE(s.bottom, 250);
  EXPECT_LE(s.left, 300);
  EXPECT_GE(s.right, 300);
  EXPECT_GE(s.bottom - s.top, 2 * TBarStretchFinder::BLOCK);
  const double expected = -std::tan(c.rotation * std::numbers::pi / 180.0);
  EXPECT_NEAR(s.slant, expected, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Turned, BarStretchTest,
                         testing::Values(TSlantCase{"Upright", 2.5, 0.0},
                                         TSlantCase{"Clockwise8", 2.5, 8.0},
                                         TSlantCase{"Anticlockwise15", 1.6, -15.0},
                                         TSlantCase{"Clockwise20", 1.6, 20.0}),
                         [](const testing::TestParamInfo<TSlantCase> &info) {
                           return info.param.name;
                         });

// Frames without bars: blocks of random black and white, a plain grey
// ground with sensor noise, and a QR Code symbol.
TEST(BarStretchFinder, FindsNothingWithoutBars) {
  EXPECT_TRUE(StretchesOf(testsupport::NoiseFrame(640, 480, 3, 5)).empty());
  TRenderOptions flat;
  flat.frameWidth = 640;
  flat.frameHeight = 480;
  flat.background = testsupport::Grey(128);
  flat.light = testsupport::Grey(128);
  flat.dark = testsupport::Grey(128);
  flat.noiseSigma = 9.0;
  EXPECT_TRUE(
      StretchesOf(testsupport::RenderSymbol(TSymbology::Code128, "FLAT", flat).image).empty());
  TRenderOptions qr;
  qr.moduleSize = 4.0;
  qr.frameWidth = 640;
  qr.frameHeight = 480;
  EXPECT_TRUE(
      StretchesOf(testsupport::RenderSymbol(TSymbology::QrCode, "no bars here", qr).image)
          .empty());
}

// An image narrower or lower than the blocks a stretch needs.
TEST(BarStretchFinder, SmallImagesHoldNone) {
  const std::vector<std::uint8_t> levels(40 * 20, 128);
  EXPECT_TRUE(TBarStretchFinder::find(levels.data(), 40, 20).empty());
  EXPECT_TRUE(TBarStretchFinder::find(nullptr, 640, 480).empty());
}

} // namespace
} // namespace ruvqr::onedtest
