// Small turned Data Matrix symbols as a webcam sees a label far away: 10 to
// 26 modules at 2 to 3 pixels a module, turned 20 to 70 degrees, with sensor
// noise, blur and a light gradient, square and rectangular; rendered from
// libzint's encoding and read through TScanManager on the whole frame. And
// symbol-free frames that hold the same kind of clutter give no text.

#include "DmtxSymbol.h"
#include "dm_fixture.h"

#include "CameraFrame.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using namespace dmtest;

struct TSmallCase {
  const char *name;
  const char *text; // fills much of the size
  // Read by the reader: the frames the small-symbol search was made for.
  // The others are beyond it today, or read only in some builds (the
  // refined outline lands within rounding of a module's edge); there it
  // must still read whatever libdmtx reads, and never a wrong text.
  bool mustRead;

  int rows;
  int columns;
  double moduleSize;
  double rotation;
  double blur;
  double noise;
  double shading;
  std::uint32_t seed;
};

TRenderOptions SmallFrame(const TSmallCase &c) {
  TRenderOptions options = CameraFrameOptions(640, 480, c.seed);
  options.moduleSize = c.moduleSize;
  options.rotation = c.rotation;
  options.blurSigma = c.blur;
  options.noiseSigma = c.noise;
  options.noiseSeed = c.seed;
  options.shading = c.shading;
  options.shadingAngle = 35.0 * c.seed;
  options.centre = TPointF{250.0 + 17.0 * (c.seed % 5), 200.0 + 11.0 * (c.seed % 3)};
  return options;
}

// As ruvqr-scan scans a file: TRY_HARDER, which the small-symbol search
// needs (the live camera's hint set leaves it out).
std::unique_ptr<TReadResult> ScanTryingHarder(TBitmap &bitmap, bool allReaders) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = THintValue{};
  TScanManager manager(allReaders ? TBarcodeFormat::NONE : TBarcodeFormat::DATA_MATRIX,
                       std::move(hints));
  return manager.Scan(bitmap);
}

class DmSmallTurned : public ::testing::TestWithParam<TSmallCase> {};

TEST_P(DmSmallTurned, ReadsTheText) {
  const TSmallCase &c = GetParam();
  const std::string text = c.text;
  TEncodeOptions enc;
  enc.dmRows = c.rows;
  enc.dmColumns = c.columns;
  TRenderedSymbol rendered =
      RenderSymbol(TSymbology::DataMatrix, text, SmallFrame(c), enc);
  const auto peer = ReadWithDmtx(rendered.image);
  const auto result = ScanTryingHarder(rendered.image, false);
  if (c.mustRead || peer) {
    ASSERT_NE(result, nullptr) << (peer ? "libdmtx reads it" : "");
  }
  if (result) {
    EXPECT_EQ(result->text(), text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmSmallTurned,
    ::testing::Values(TSmallCase{"Sq10Turn25", "471102", true, 10, 10, 2.6, 25, 0.8, 10, 0.4, 1},
                      TSmallCase{"Sq12Turn40", "ST1204", true, 12, 12, 2.4, 40, 0.8, 12, 0.4, 2},
                      TSmallCase{"Sq14Turn55", "Turn55 14", false, 14, 14, 2.2, 55, 0.9, 10, 0.5, 3},
                      TSmallCase{"Sq16Turn70", "Sixteen 70 deg", true, 16, 16, 2.5, 70, 0.8, 14, 0.3, 4},
                      TSmallCase{"Sq18Turn33", "Eighteen at 33 deg", true, 18, 18, 2.1, 33, 0.7, 10, 0.5, 5},
                      TSmallCase{"Sq20Turn48", "Twenty modules at 48", false, 20, 20, 2.8, 48, 1.0, 12, 0.4, 6},
                      TSmallCase{"Sq22Turn62", "Twenty-two modules at 62", true, 22, 22, 2.3, 62, 0.8, 10, 0.4, 7},
                      TSmallCase{"Sq24Turn21", "Twenty-four modules, 21 deg", false, 24, 24, 2.2, 21, 0.8, 12, 0.5, 8},
                      TSmallCase{"Sq26Turn45", "Twenty-six modules turned 45", true, 26, 26, 2.5, 45, 0.9, 10, 0.3, 9},
                      TSmallCase{"Rect12x26Turn30", "Rect 12x26 30", true, 12, 26, 2.6, 30, 0.8, 10, 0.4, 10},
                      TSmallCase{"Rect16x36Turn52", "Rect 16x36 at 52 deg", false, 16, 36, 2.4, 52, 0.8, 12, 0.4, 11},
                      TSmallCase{"Rect8x18Turn66", "R818", true, 8, 18, 2.9, 66, 0.7, 10, 0.4, 12}),
    [](const ::testing::TestParamInfo<TSmallCase> &info) { return std::string(info.param.name); });

// Symbol-free frames of the same kind: small turned "symbols" whose finder
// and clock tracks are real but whose data modules are random (the place
// where a reader that frames anything L-shaped could make up a text). Every
// reader of the scan manager runs on them; none may give a text.
TEST(DmSmallTurnedSymbolFree, RandomDataInsideARealFrameGivesNoText) {
  std::mt19937 rng(2026);
  const TSmallCase frames[] = {
      {"Sq12", "ST1204", false, 12, 12, 2.4, 40, 0.8, 12, 0.4, 2},
      {"Sq16", "Sixteen 70 deg", false, 16, 16, 2.5, 70, 0.8, 14, 0.3, 4},
      {"Sq22", "Twenty-two modules at 62", false, 22, 22, 2.3, 62, 0.8, 10, 0.4, 7},
      {"Rect12x26", "Rect 12x26 30", false, 12, 26, 2.6, 30, 0.8, 10, 0.4, 10}};
  for (const TSmallCase &c : frames)
    for (int n = 0; n < 3; ++n) {
      TEncodeOptions enc;
      enc.dmRows = c.rows;
      enc.dmColumns = c.columns;
      TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, c.text, enc);
      // Inside each data region (the whole symbol for these sizes but the
      // 26-wide one, which has two) everything but the finder and clocks.
      const int regionWidth = c.columns == 26 ? 13 : c.columns;
      for (int y = 0; y < grid.Rows(); ++y)
        for (int x = 0; x < grid.Width(); ++x) {
          const int rx = x % regionWidth;
          if (y == 0 || y == grid.Rows() - 1 || rx == 0 || rx == regionWidth - 1)
            continue;
          grid.Set(x, y, (rng() & 1) != 0);
        }
      TSmallCase frame = c;
      frame.seed = c.seed + 40u * static_cast<std::uint32_t>(n);
      frame.rotation = c.rotation + 7.0 * n;
      TRenderedSymbol rendered = RenderGrid(grid, SmallFrame(frame));
      EXPECT_EQ(ScanTryingHarder(rendered.image, true), nullptr) << c.name << " #" << n;
    }
}

} // namespace
