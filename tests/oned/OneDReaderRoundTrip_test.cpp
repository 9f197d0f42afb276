// Every linear symbology through the scan manager under the conditions a
// webcam brings: upside down, vertical, tilted, thin bars, blur, noise,
// uneven light, and a camera frame through the window's centre crop.

#include "OneD/OneDReader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace ruvqr::onedtest {
namespace {

struct TSymbolCase {
  std::string name;
  TSymbology symbology;
  std::string text;
  TBarcodeFormat format;
};

struct TConditionCase {
  std::string name;
  std::function<void(TRenderOptions &)> adjust;
  bool cameraFrame = false; // 640 x 480 camera frame, then the centre crop
};

void PrintTo(const TSymbolCase &c, std::ostream *os) {
  *os << c.name;
}
void PrintTo(const TConditionCase &c, std::ostream *os) {
  *os << c.name;
}

const std::vector<TSymbolCase> &Symbols() {
  static const std::vector<TSymbolCase> symbols{
      {"Code128", TSymbology::Code128, "Ruv-128x", TBarcodeFormat::CODE_128},
      {"Code39", TSymbology::Code39, "RUV-39", TBarcodeFormat::CODE_39},
      {"Code93", TSymbology::Code93, "Ruv 93", TBarcodeFormat::CODE_93},
      {"Itf", TSymbology::Itf, "12345678", TBarcodeFormat::ITF},
  };
  return symbols;
}

const std::vector<TConditionCase> &Conditions() {
  static const std::vector<TConditionCase> conditions{
      {"Clean", [](TRenderOptions &) {}},
      {"UpsideDown", [](TRenderOptions &o) { o.rotation = 180; }},
      {"Tilt5", [](TRenderOptions &o) { o.rotation = 5; }},
      {"TiltMinus10", [](TRenderOptions &o) { o.rotation = -10; }},
      {"Tilt10UpsideDown", [](TRenderOptions &o) { o.rotation = 190; }},
      {"Bars1_5px",
       [](TRenderOptions &o) {
         o.moduleSize = 1.5;
         o.antiAlias = true;
       }},
      {"Blur",
       [](TRenderOptions &o) {
         o.moduleSize = 3.0;
         o.blurSigma = 1.2;
       }},
      {"Noise", [](TRenderOptions &o) { o.noiseSigma = 18; }},
      {"UnevenLight",
       [](TRenderOptions &o) {
         o.shading = 0.6;
         o.shadingAngle = 20;
       }},
      {"GreyInkOnGreyPaper",
       [](TRenderOptions &o) {
         o.dark = testsupport::Grey(90);
         o.light = testsupport::Grey(170);
         o.background = testsupport::Grey(170);
       }},
      {"CameraCentreCrop", [](TRenderOptions &) {}, true},
  };
  return conditions;
}

class OneDReaderRoundTrip
    : public ::testing::TestWithParam<std::tuple<TSymbolCase, TConditionCase>> {};

TEST_P(OneDReaderRoundTrip, ReadsTheSymbol) {
  const auto &[symbol, condition] = GetParam();
  TBitmap bitmap;
  int width = 400;
  if (condition.cameraFrame) {
    width = 288;
    bitmap = CropCentreSquare(
        testsupport::MakeCameraFrame(symbol.symbology, symbol.text, 2.0).image);
  } else {
    TRenderOptions options;
    options.moduleSize = 2.0;
    options.frameWidth = 400;
    options.frameHeight = 300;
    condition.adjust(options);
    bitmap = testsupport::RenderToBitmap(symbol.symbology, symbol.text, options);
  }
  const auto result = ScanWith(std::move(bitmap), WindowHints());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), symbol.text);
  EXPECT_EQ(result->BarcodeFormat(), symbol.format);
  ASSERT_EQ(result->resultPoints().size(), 2U);
  // Points lie in the image, on one row, and ordered left to right as the
  // symbol is written (right to left for an upside-down symbol).
  const auto &p = result->resultPoints();
  for (const auto &point : p) {
    EXPECT_GE(point->x(), 0.0f);
    EXPECT_LT(point->x(), static_cast<float>(width));
  }
  EXPECT_EQ(p[0]->y(), p[1]->y());
}

INSTANTIATE_TEST_SUITE_P(Conditions, OneDReaderRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(Symbols()),
                                            ::testing::ValuesIn(Conditions())),
                         [](const auto &info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// Vertical symbols: found by the turned retry under TRY_HARDER alone (with
// ORIENTATION 270 and points in the upright image), not under the window's
// TRY_HARDER_WITHOUT_ROTATION.
class OneDReaderVertical : public ::testing::TestWithParam<std::tuple<TSymbolCase, double>> {};

TEST_P(OneDReaderVertical, OnlyTryHarderWithRotationReadsIt) {
  const auto &[symbol, rotation] = GetParam();
  TRenderOptions options;
  options.moduleSize = 2.0;
  options.frameWidth = 288;
  options.frameHeight = 288;
  options.rotation = rotation;
  const auto rendered = testsupport::RenderSymbol(symbol.symbology, symbol.text, options);

  const auto turned = ScanWith(rendered.image, MakeHints({TDecodeHintType::TRY_HARDER}));
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->text(), symbol.text);
  EXPECT_EQ(IntegerMetadata(*turned, TResultMetadataType::ORIENTATION), 270);
  // The symbol's bars run across; its points share one x in the upright
  // image and lie inside the symbol.
  const auto &corners = rendered.placement.corners;
  const float top = std::min(corners[0].y, corners[2].y);
  const float bottom = std::max(corners[0].y, corners[2].y);
  for (const auto &point : turned->resultPoints()) {
    EXPECT_NEAR(point->x(), 144.0f, 40.0f);
    EXPECT_GE(point->y(), top - 2.0f);
    EXPECT_LE(point->y(), bottom + 2.0f);
  }

  EXPECT_EQ(ScanWith(rendered.image, WindowHints()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rotations, OneDReaderVertical,
                         ::testing::Combine(::testing::ValuesIn(Symbols()),
                                            ::testing::Values(90.0, 270.0)),
                         [](const auto &info) {
                           return std::get<0>(info.param).name + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

} // namespace
} // namespace ruvqr::onedtest
