// Grids and pictures into the engine's bit matrices.

#include "BitMatrixConversion.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

namespace ruvqr::testsupport {
namespace {

TEST(BitMatrixConversion, GridWithQuietZoneAndBack) {
  const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "bits");
  const Common::TBitMatrix bits = ToBitMatrix(grid, 4);
  ASSERT_EQ(bits.width(), 29);
  ASSERT_EQ(bits.height(), 29);
  int mismatches = 0;
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x)
      mismatches += bits.getBit(x, y) != grid.Get(x - 4, y - 4);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(FromBitMatrix(ToBitMatrix(grid)).ToString(), grid.ToString());
}

// A picture at one pixel per module, thresholded, is the grid again; at
// three pixels per module every pixel of a module has the module's bit.
class BitMatrixThreshold : public testing::TestWithParam<int> {};

TEST_P(BitMatrixThreshold, RenderedGridThresholdsBackToTheModules) {
  const int m = GetParam();
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, "threshold");
  TRenderOptions o;
  o.moduleSize = m;
  o.quietZone = 0;
  o.dark = Grey(100);
  o.light = Grey(160);
  const Common::TBitMatrix bits =
      ThresholdBitmap(RenderToBitmap(TSymbology::DataMatrix, "threshold", o));
  ASSERT_EQ(bits.width(), grid.Width() * m);
  int mismatches = 0;
  for (int y = 0; y < bits.height(); ++y)
    for (int x = 0; x < bits.width(); ++x)
      mismatches += bits.getBit(x, y) != grid.Get(x / m, y / m);
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(ModuleSizes, BitMatrixThreshold, testing::Values(1, 3),
                         testing::PrintToStringParamName());

TEST(BitMatrixConversion, EmptyInputsAreRejected) {
  EXPECT_THROW(ToBitMatrix(TModuleGrid{}), std::invalid_argument);
  EXPECT_THROW(ToBitMatrix(TModuleGrid(3, 3), -1), std::invalid_argument);
  EXPECT_THROW(ThresholdBitmap(TBitmap{}), std::invalid_argument);
}

} // namespace
} // namespace ruvqr::testsupport
