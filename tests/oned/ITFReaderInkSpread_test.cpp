// Interleaved 2 of 5 printed grey on grey and blurred, so that the wide bars
// spread into the narrow spaces beside them: the digit patterns match on no
// row, not even on the rows averaged over bands along the bars, but the two
// widest bars and the two widest spaces of each digit pair still stand apart
// from the rest there. Such symbols are read with the window's hints; other
// symbols and marks under the same blur give no ITF text.

#include "ImageEffects.h"
#include "SymbolEncoder.h"
#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace ruvqr::onedtest {
namespace {

struct TSpreadCase {
  std::string name;
  TSymbology symbology;
  std::string text;
  std::string expected; // "" when no ITF text may be read
  double module;        // pixels per narrow module
  double rotation;      // degrees, clockwise
  int quietZone;        // modules on each side
  double blur;          // lens blur, pixels
};

void PrintTo(const TSpreadCase &c, std::ostream *os) {
  *os << c.name;
}

TBitmap RenderSpread(const TSpreadCase &c) {
  TRenderOptions o;
  o.moduleSize = c.module;
  o.rotation = c.rotation;
  o.quietZone = c.quietZone;
  o.antiAlias = true;
  o.frameWidth = 640;
  o.frameHeight = 480;
  o.centre = testsupport::TPointF{318.41, 236.77};
  o.background = testsupport::Grey(120);
  o.dark = testsupport::Grey(98);
  o.light = testsupport::Grey(172);
  o.blurSigma = c.blur;
  o.noiseSigma = 6.0;
  o.noiseSeed = 5;
  return testsupport::RenderSymbol(c.symbology, c.text, o).image;
}

class ITFInkSpread : public testing::TestWithParam<TSpreadCase> {};

TEST_P(ITFInkSpread, ReadsTheSymbolOrNothing) {
  const TSpreadCase &c = GetParam();
  const std::unique_ptr<TReadResult> result =
      ScanWith(RenderSpread(c), WindowHints(), TBarcodeFormat::ITF);
  if (c.expected.empty()) {
    EXPECT_EQ(result, nullptr) << TextOf(result);
    return;
  }
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), c.expected);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
}

INSTANTIATE_TEST_SUITE_P(
    GreyAndBlurred, ITFInkSpread,
    testing::Values(
        TSpreadCase{"FourteenDigits", TSymbology::Itf, "42775595931115", "42775595931115", 2.7,
                    2.0, 10, 1.6},
        TSpreadCase{"TwelveDigits", TSymbology::Itf, "260184196757", "260184196757", 2.9, -4.1,
                    10, 1.7},
        TSpreadCase{"TurnedFurther", TSymbology::Itf, "94464857961875", "94464857961875", 2.7,
                    6.0, 10, 1.6},
        // Too little white before and after the guards.
        TSpreadCase{"ShortQuietZones", TSymbology::Itf, "42775595931115", "", 2.7, 2.0, 4, 1.6},
        // Other symbologies of wide and narrow bars.
        TSpreadCase{"Code39", TSymbology::Code39, "R8 1-2ZH", "", 2.7, 2.0, 10, 1.6},
        TSpreadCase{"Code93", TSymbology::Code93, "SHELF 12B", "", 2.7, 2.0, 10, 1.6}),
    [](const testing::TestParamInfo<TSpreadCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
