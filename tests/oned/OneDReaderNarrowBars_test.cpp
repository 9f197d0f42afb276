// Linear symbols whose narrowest bars are 1.0 to 1.4 pixels wide: a label
// at arm's length from a 640 x 480 camera. Edges fall between pixels
// (anti-aliased rendering at a fractional position), a sharp lens blurs
// them a little and the sensor adds noise; upright and turned a few
// degrees. Each frame is scanned as the window scans it.

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

struct TNarrowCase {
  std::string name;
  TSymbology symbology;
  std::string text;     // what is encoded
  std::string expected; // what the reader gives
  TBarcodeFormat format;
  double module;     // pixels per narrow module
  double rotation;   // degrees
  double blur = 0.5; // lens blur, pixels
};

void PrintTo(const TNarrowCase &c, std::ostream *os) {
  *os << c.name;
}

TBitmap RenderNarrow(const TNarrowCase &c) {
  TRenderOptions o;
  o.moduleSize = c.module;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.frameWidth = 640;
  o.frameHeight = 480;
  // Off the pixel grid: no edge falls on a pixel boundary by chance.
  o.centre = testsupport::TPointF{320.37, 241.61};
  o.background = testsupport::Grey(200);
  o.dark = testsupport::Grey(40);
  o.light = testsupport::Grey(215);
  o.blurSigma = c.blur;
  o.noiseSigma = 2.0;
  o.noiseSeed = 7;
  return testsupport::RenderSymbol(c.symbology, c.text, o).image;
}

class NarrowBarTest : public testing::TestWithParam<TNarrowCase> {};

TEST_P(NarrowBarTest, IsReadThroughTheScanManager) {
  const TNarrowCase &c = GetParam();
  const std::unique_ptr<TReadResult> result = ScanWith(RenderNarrow(c), WindowHints());
  ASSERT_NE(result, nullptr) << c.name;
  EXPECT_EQ(result->text(), c.expected);
  EXPECT_EQ(result->BarcodeFormat(), c.format);
}

// Every symbol of the frame: the one symbol, nothing else (a thresholded
// row of such narrow bars can spell another text that its check character
// lets through; the row's edges must read the same).
TEST_P(NarrowBarTest, IsTheOnlySymbolAmongEverySymbol) {
  const TNarrowCase &c = GetParam();
  TBitmap bitmap = RenderNarrow(c);
  TScanManager manager(TBarcodeFormat::NONE, WindowHints());
  std::vector<std::string> texts;
  for (const auto &result : manager.ScanAll(bitmap))
    texts.push_back(result->text());
  EXPECT_EQ(texts, std::vector<std::string>{c.expected}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, NarrowBarTest,
    testing::Values(TNarrowCase{"Code39At1_0", TSymbology::Code39, "NARROW39", "NARROW39",
                                TBarcodeFormat::CODE_39, 1.0, 0.0},
                    TNarrowCase{"Code39At1_3Turned", TSymbology::Code39, "Q7-55", "Q7-55",
                                TBarcodeFormat::CODE_39, 1.3, -4.0},
                    TNarrowCase{"Code93At1_4Turned", TSymbology::Code93, "X9Y8Z7", "X9Y8Z7",
                                TBarcodeFormat::CODE_93, 1.4, 3.5},
                    TNarrowCase{"Code128At1_3Turned", TSymbology::Code128, "04711042", "04711042",
                                TBarcodeFormat::CODE_128, 1.3, -3.0},
                    TNarrowCase{"ItfAt1_2", TSymbology::Itf, "12345678", "12345678",
                                TBarcodeFormat::ITF, 1.2, 0.0},
                    TNarrowCase{"Ean13At1_2", TSymbology::Ean13, "590123412345", "5901234123457",
                                TBarcodeFormat::EAN_13, 1.2, 0.0},
                    TNarrowCase{"Ean13At1_4Turned", TSymbology::Ean13, "400638133393",
                                "4006381333931", TBarcodeFormat::EAN_13, 1.4, 4.0},
                    // A softer lens: one-module bars and spaces swing by a
                    // fifth to a third of the row's levels.
                    TNarrowCase{"Code39At1_2Blurred", TSymbology::Code39, "Q7-55AB", "Q7-55AB",
                                TBarcodeFormat::CODE_39, 1.2, 0.0, 0.65},
                    TNarrowCase{"Code128At1_3Blurred", TSymbology::Code128, "04711042", "04711042",
                                TBarcodeFormat::CODE_128, 1.3, 0.0, 0.65},
                    TNarrowCase{"Code93At1_3BlurredTurned", TSymbology::Code93, "X9Y8Z7", "X9Y8Z7",
                                TBarcodeFormat::CODE_93, 1.3, 3.0, 0.65},
                    TNarrowCase{"Ean8At1_3BlurredTurned", TSymbology::Ean8, "9638507", "96385074",
                                TBarcodeFormat::EAN_8, 1.3, 3.0, 0.65},
                    TNarrowCase{"UpcEAt1_3BlurredTurned", TSymbology::UpcE, "0123456", "01234565",
                                TBarcodeFormat::UPC_E, 1.3, 3.0, 0.65}),
    [](const testing::TestParamInfo<TNarrowCase> &info) { return info.param.name; });

// A Code 39 row whose one-module bars and spaces the edge binarizer merged
// with their neighbours once spelled another text of valid characters
// ("JJI5AB" for "Q7-55AB"): Code 39 has no check character to refuse it.
// Read right or not at all.
TEST(NarrowBarWrongText, MergedCode39BarsSpellNoOtherText) {
  const TNarrowCase c{"Code39At1_2Turned",
                      TSymbology::Code39,
                      "Q7-55AB",
                      "Q7-55AB",
                      TBarcodeFormat::CODE_39,
                      1.2,
                      3.0,
                      0.55};
  const std::unique_ptr<TReadResult> result = ScanWith(RenderNarrow(c), WindowHints());
  if (result) {
    EXPECT_EQ(result->text(), c.expected);
  }
}

} // namespace
} // namespace ruvqr::onedtest
