// Linear symbols turned far from upright or sideways, as a photo of a ticket
// or a page held at an angle shows them: no row or column crosses all of
// their bars. ruvqr-scan's hints (TRY_HARDER, turning allowed) read them
// along slanted lines; the window's hints, which leave turned symbols to the
// user, do not try. A read there must be the symbol's own text.

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

namespace ruvqr::onedtest {
namespace {

struct TSlantedSymbol {
  std::string name;
  TSymbology symbology;
  std::string text;
  TBarcodeFormat format;
  int barHeight; // modules (0: libzint's default of 50)
};

void PrintTo(const TSlantedSymbol &c, std::ostream *os) {
  *os << c.name;
}

const std::vector<TSlantedSymbol> &SlantedSymbols() {
  static const std::vector<TSlantedSymbol> symbols{
      {"Code128", TSymbology::Code128, "Ruv-128x", TBarcodeFormat::CODE_128, 0},
      // A ticket's long symbol with bars a third of its length.
      {"Code128Long", TSymbology::Code128, "FANAVF14617104", TBarcodeFormat::CODE_128, 40},
      {"Code39", TSymbology::Code39, "RUV-39", TBarcodeFormat::CODE_39, 0},
      {"Code93", TSymbology::Code93, "WIWV8ETQZ1", TBarcodeFormat::CODE_93, 40},
      {"Itf", TSymbology::Itf, "12345678", TBarcodeFormat::ITF, 0},
  };
  return symbols;
}

class OneDReaderSlanted : public ::testing::TestWithParam<std::tuple<TSlantedSymbol, double>> {};

TEST_P(OneDReaderSlanted, ReadsTheTextAlongASlantedLine) {
  const auto &[symbol, rotation] = GetParam();
  TEncodeOptions encode;
  encode.linearHeight = static_cast<float>(symbol.barHeight);
  TRenderOptions options = testsupport::CameraFrameOptions(640, 480, 7);
  // Lines are sampled once per pixel column or row: along a 45-degree line
  // that is every 1.4 pixels, and a module needs more than one sample.
  options.moduleSize = 2.5;
  options.rotation = rotation;
  options.antiAlias = true;
  const auto rendered = testsupport::RenderSymbol(symbol.symbology, symbol.text, options, encode);

  const auto result = ScanWith(rendered.image, MakeHints({TDecodeHintType::TRY_HARDER}));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), symbol.text);
  EXPECT_EQ(result->BarcodeFormat(), symbol.format);
  // Both ends of the read line lie on the symbol.
  const auto &corners = rendered.placement.corners;
  double left = corners[0].x;
  double right = corners[0].x;
  double top = corners[0].y;
  double bottom = corners[0].y;
  for (const auto &corner : corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  for (const auto &point : result->resultPoints()) {
    ASSERT_NE(point, nullptr);
    EXPECT_GE(point->x(), left - 4.0);
    EXPECT_LE(point->x(), right + 4.0);
    EXPECT_GE(point->y(), top - 4.0);
    EXPECT_LE(point->y(), bottom + 4.0);
  }

  // The window's hints do not look along slanted lines: whatever they read
  // here comes from rows, and is the symbol's text.
  if (const auto windowRead = ScanWith(rendered.image, WindowHints())) {
    EXPECT_EQ(windowRead->text(), symbol.text);
  }
}

// ITF has no check digit: a row or column that leaves a turned symbol
// through the ends of its bars ends in something like the end pattern, and
// the column at x 294 read "123456" of "12345678" here turned 55 degrees.
// A read of ITF counts only where a row, column or line close by reads it
// over a stretch as long: then it is the whole text or nothing.
TEST(OneDReaderSlantedItf, TurnedSymbolGivesNoShorterText) {
  for (const double rotation : {35.0, 45.0, 55.0, 65.0}) {
    TRenderOptions options = testsupport::CameraFrameOptions(640, 480, 7);
    options.moduleSize = 2.5;
    options.rotation = rotation;
    options.antiAlias = true;
    const auto rendered = testsupport::RenderSymbol(TSymbology::Itf, "12345678", options);
    const auto result = ScanWith(rendered.image, MakeHints({TDecodeHintType::TRY_HARDER}));
    if (result) {
      EXPECT_EQ(result->text(), "12345678") << rotation << " degrees";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, OneDReaderSlanted,
                         ::testing::Combine(::testing::ValuesIn(SlantedSymbols()),
                                            ::testing::Values(25.0, 35.0, 45.0, 55.0, 65.0, -30.0,
                                                              -50.0, 210.0)),
                         [](const auto &info) {
                           const int angle = static_cast<int>(std::get<1>(info.param));
                           return std::get<0>(info.param).name + "_" +
                                  (angle < 0 ? "minus" + std::to_string(-angle)
                                             : std::to_string(angle));
                         });

} // namespace
} // namespace ruvqr::onedtest
