// Linear symbols whose narrowest bars are 1.0 to 1.4 pixels wide: a label
// at arm's length from a 640 x 480 camera. Edges fall between pixels
// (anti-aliased rendering at a fractional position), a sharp lens blurs
// them a little and the sensor adds noise; upright and turned a few
// degrees. Each frame is scanned as the window scans it.

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ruvqr::onedtest {
namespace {

struct TNarrowCase {
  std::string name;
  TSymbology symbology;
  std::string text;     // what is encoded
  std::string expected; // what the reader gives
  TBarcodeFormat format;
  double module;   // pixels per narrow module
  double rotation; // degrees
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
  o.blurSigma = 0.5;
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
                                "4006381333931", TBarcodeFormat::EAN_13, 1.4, 4.0}),
    [](const testing::TestParamInfo<TNarrowCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
