// Data Matrix symbols seen a little in perspective by a webcam, read with
// the live camera's hints (TRY_HARDER and TRY_HARDER_WITHOUT_ROTATION). The
// symbol's solid L lies along two sides of its dark area, but the far
// corner, where the two clock tracks meet, is a module or more away from
// where the area's outline puts it: its clock modules stand apart from the
// area, and perspective moves it off the parallelogram on the L. Sampled
// through that corner the clock tracks match no size, so the reader fits
// the two clock-track sides to the image and takes the corner where they
// meet.

#include "dm_fixture.h"

#include "CameraFrame.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TFarCornerCase {
  const char *name;
  const char *text;
  double moduleSize;
  double rotation;
  // How far the far corner is pushed out along the symbol's diagonal, as a
  // share of the symbol's side.
  double farCornerShift;
  double blur;
  double noise;
  std::uint32_t seed;
};

void PrintTo(const TFarCornerCase &c, std::ostream *os) {
  *os << c.name;
}

// A 640 x 480 webcam frame with a 22 x 22 symbol whose top-right corner (in
// the symbol's own orientation: the corner opposite the L) is pushed out.
TBitmap FarCornerFrame(const TFarCornerCase &c) {
  TRenderOptions options = CameraFrameOptions(640, 480, c.seed);
  options.moduleSize = c.moduleSize;
  options.rotation = c.rotation;
  options.blurSigma = c.blur;
  options.noiseSigma = c.noise;
  const double side = 22.0 * c.moduleSize;
  const double angle = c.rotation * M_PI / 180.0;
  // The diagonal from the centre to the top-right corner, (1, -1) in module
  // space, turned as the symbol is.
  const double dx = (std::cos(angle) + std::sin(angle)) / std::sqrt(2.0);
  const double dy = (std::sin(angle) - std::cos(angle)) / std::sqrt(2.0);
  options.cornerShift[1] = TPointF{static_cast<float>(c.farCornerShift * side * dx),
                                   static_cast<float>(c.farCornerShift * side * dy)};
  TEncodeOptions encode;
  encode.dmRows = 22;
  encode.dmColumns = 22;
  return RenderSymbol(TSymbology::DataMatrix, c.text, options, encode).image;
}

std::unique_ptr<TReadResult> ScanWithWindowHints(TBitmap &bitmap) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = THintValue{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = THintValue{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  return manager.Scan(bitmap);
}

class DmFarCorner : public ::testing::TestWithParam<TFarCornerCase> {};

TEST_P(DmFarCorner, IsReadWithTheWindowsHints) {
  const TFarCornerCase &c = GetParam();
  TBitmap frame = FarCornerFrame(c);
  const auto result = ScanWithWindowHints(frame);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), c.text);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmFarCorner,
    ::testing::Values(
        TFarCornerCase{"ShortText", "Q7-22 X", 3.7, -61.0, 0.08, 0.9, 4.0, 519},
        TFarCornerCase{"SmallModules", "LOT 4711 EXP 2031", 3.1, -98.0, 0.07, 0.8, 4.0, 588},
        TFarCornerCase{"UpsideDownBlurred", "LOT 4711 EXP 2031", 3.5, -163.0, 0.07, 1.0, 2.0, 668},
        TFarCornerCase{"UpsideDown", "https://example.com/ab", 3.8, 166.0, 0.07, 0.9, 4.0, 701},
        TFarCornerCase{"SmallModulesBlurred", "LOT 4711 EXP 2031", 3.0, -38.0, 0.07, 1.0, 2.0,
                       736}),
    [](const ::testing::TestParamInfo<TFarCornerCase> &info) {
      return std::string(info.param.name);
    });

} // namespace
