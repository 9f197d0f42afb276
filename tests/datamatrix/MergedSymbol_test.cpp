// Data Matrix symbols whose dark modules run into something printed next to
// them: the serial number laser-marked beside a pin's symbol, a shadow, a
// smudge. Binarized, symbol and neighbour make one dark area, so no side of
// the area's outline is dark all along; the reader finds the symbol by
// following its L from whichever arm lies on the area's edge.

#include "dm_fixture.h"

#include "ImageEffects.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using namespace dmtest;

// A dark block in module space (the symbol covers 0..W x 0..H, the L along
// the left and bottom).
struct TBlock {
  double u0, v0, u1, v1;
};

struct TMergedCase {
  const char *name;
  double moduleSize;
  double rotation;
  double blur;
  // Neighbours touching the symbol, in module space.
  std::vector<TBlock> blocks;
};

// A block's coordinates from 50 up count from the symbol's far edge: 100 + k
// stands for W + k (or H + k), so one block fits every symbol size.
double Resolve(double value, double size) {
  return value >= 50.0 ? size + (value - 100.0) : value;
}

void PaintBlock(TBitmap &bitmap, const TSymbolPlacement &placement, const TBlock &block) {
  const double w = placement.modulesWide;
  const double h = placement.modulesHigh;
  const double u0 = Resolve(block.u0, w);
  const double u1 = Resolve(block.u1, w);
  const double v0 = Resolve(block.v0, h);
  const double v1 = Resolve(block.v1, h);
  for (double v = v0; v < v1; v += 0.05)
    for (double u = u0; u < u1; u += 0.05) {
      const TPointF p = placement.ModuleToImage(u, v);
      const int x = static_cast<int>(std::floor(p.x));
      const int y = static_cast<int>(std::floor(p.y));
      if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height())
        bitmap.SetPixel(x, y, 0x202020);
    }
}

void PrintTo(const TMergedCase &c, std::ostream *os) {
  *os << c.name;
}

class DmMergedSymbol : public ::testing::TestWithParam<TMergedCase> {};

TEST_P(DmMergedSymbol, IsReadAlongItsL) {
  const TMergedCase &c = GetParam();
  const std::string text = "DF150E0144";
  TRenderOptions options;
  options.frameWidth = 320;
  options.frameHeight = 320;
  options.moduleSize = c.moduleSize;
  options.rotation = c.rotation;
  options.antiAlias = true;
  options.quietZone = 6;
  TRenderedSymbol rendered = RenderSymbol(TSymbology::DataMatrix, text, options);
  for (const TBlock &block : c.blocks)
    PaintBlock(rendered.image, rendered.placement, block);
  if (c.blur > 0.0)
    BlurBitmap(rendered.image, c.blur);

  // Tracing is one of the costly looks a scan that tries everything takes
  // (ruvqr-scan's default), not the live camera's.
  const auto tryHarder = [] {
    auto hints = std::make_unique<TDecodeHints>();
    (*hints)[TDecodeHintType::TRY_HARDER] = THintValue{};
    return hints;
  };
  TScanManager reader(TBarcodeFormat::DATA_MATRIX, tryHarder());
  const auto result = reader.Scan(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);

  // Every symbol mode finds it once, with the whole reader set.
  TScanManager manager(TBarcodeFormat::NONE, tryHarder());
  const auto all = manager.ScanAll(rendered.image);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0]->text(), text);
}

// Text beside the clock tracks (top and right), beside the L's left arm and
// above, and a text line running on from the bottom arm's level.
const TBlock rightText{100.0, 3.0, 106.0, 94.0};
const TBlock topText{2.0, -5.0, 98.0, 0.0};
const TBlock leftText{-5.0, 3.0, 0.0, 96.0};

INSTANTIATE_TEST_SUITE_P(
    Cases, DmMergedSymbol,
    ::testing::Values(TMergedCase{"TextRightAndAbove", 5.0, 0.0, 0.0, {rightText, topText}},
                      TMergedCase{"TextRightAndAboveTurned", 5.0, 30.0, 0.0, {rightText, topText}},
                      TMergedCase{"TextLeftAndAboveTurned", 5.0, -55.0, 0.0, {leftText, topText}},
                      TMergedCase{"TextRightAndAboveBlurred", 4.5, 20.0, 1.6, {rightText, topText}},
                      TMergedCase{"TextLeftAndRightSmall", 3.0, 40.0, 0.0, {leftText, rightText}}),
    [](const ::testing::TestParamInfo<TMergedCase> &info) { return std::string(info.param.name); });

} // namespace
