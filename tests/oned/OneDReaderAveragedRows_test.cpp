// Linear symbols that no single row reads: grey ink on grey paper, blurred
// and noisy (2.6 to 3.6 pixels a module), or bars under two pixels wide
// with noise on them, turned a few degrees. Only the readers' last look,
// rows averaged over bands along the bars, reads them; with the window's
// hints and with the command line's.

#include "linear_scan_fixture.h"

#include "ImageEffects.h"
#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace ruvqr::onedtest {
namespace {

struct TBandCase {
  std::string name;
  TSymbology symbology;
  std::string text;     // what is encoded
  std::string expected; // what the reader gives
  TBarcodeFormat format;
  double module;   // pixels per narrow module
  double rotation; // degrees, clockwise
  int dark;        // grey level of the bars
  int light;       // grey level of the spaces and quiet zone
  double blur;     // lens blur, pixels
  double noise;    // sensor noise, grey levels
};

void PrintTo(const TBandCase &c, std::ostream *os) {
  *os << c.name;
}

TBitmap RenderBand(const TBandCase &c) {
  TRenderOptions o;
  o.moduleSize = c.module;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.frameWidth = 640;
  o.frameHeight = 480;
  // Off the pixel grid: no edge falls on a pixel boundary by chance.
  o.centre = testsupport::TPointF{318.41, 236.77};
  o.background = testsupport::Grey(static_cast<std::uint8_t>(c.dark + 10));
  o.dark = testsupport::Grey(static_cast<std::uint8_t>(c.dark));
  o.light = testsupport::Grey(static_cast<std::uint8_t>(c.light));
  o.blurSigma = c.blur;
  o.noiseSigma = c.noise;
  o.noiseSeed = 11;
  return testsupport::RenderSymbol(c.symbology, c.text, o).image;
}

class AveragedRowTest : public testing::TestWithParam<TBandCase> {};

TEST_P(AveragedRowTest, IsReadWithBothHintSets) {
  const TBandCase &c = GetParam();
  for (const bool turning : {false, true}) {
    SCOPED_TRACE(turning ? "command line" : "window");
    const std::unique_ptr<TReadResult> result = ScanWith(
        RenderBand(c), turning ? MakeHints({TDecodeHintType::TRY_HARDER}) : WindowHints());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.expected);
    EXPECT_EQ(result->BarcodeFormat(), c.format);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PaleOrNarrowBars, AveragedRowTest,
    testing::Values(
        TBandCase{"Code93Pale", TSymbology::Code93, "SHELF 12B", "SHELF 12B",
                  TBarcodeFormat::CODE_93, 3.2, 4.0, 100, 160, 1.2, 9.0},
        TBandCase{"Ean13Pale", TSymbology::Ean13, "590123412345", "5901234123457",
                  TBarcodeFormat::EAN_13, 3.0, 5.0, 100, 160, 1.4, 6.0},
        TBandCase{"UpcAPale", TSymbology::UpcA, "03600029145", "036000291452",
                  TBarcodeFormat::UPC_A, 2.8, -3.0, 100, 160, 1.2, 9.0},
        TBandCase{"Code128Narrow", TSymbology::Code128, "8616566127", "8616566127",
                  TBarcodeFormat::CODE_128, 1.6, -7.0, 75, 175, 1.1, 9.0},
        TBandCase{"Ean13Narrow", TSymbology::Ean13, "400638133393", "4006381333931",
                  TBarcodeFormat::EAN_13, 1.5, 9.0, 75, 175, 0.8, 12.0},
        TBandCase{"UpcENarrow", TSymbology::UpcE, "0123456", "01234565",
                  TBarcodeFormat::UPC_E, 1.6, -10.0, 75, 175, 1.1, 9.0}),
    [](const testing::TestParamInfo<TBandCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
