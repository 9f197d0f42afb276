// End to end: symbols encoded by libzint or libdmtx, rendered, distorted and
// scanned through TScanManager with the Data Matrix reader.

#include "DmtxSymbol.h"
#include "dm_fixture.h"

#include "CameraFrame.h"
#include "Datamatrix/Internal/Version.h"
#include "ImageEffects.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using namespace dmtest;
using Datamatrix::Internal::TVersion;

std::string digitsAndLetters(std::size_t length, std::uint32_t seed) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij";
  std::mt19937 rng(seed);
  std::string s(length, 'A');
  for (auto &c : s)
    c = alphabet[rng() % (sizeof(alphabet) - 1)];
  return s;
}

int dataCodewords(const TVersion &version) {
  int total = 0;
  for (const auto &group : version.ecBlocks().ECBBlocksValue())
    total += group.count() * group.dataCodewords();
  return total;
}

// Every ECC 200 size, filled close to capacity with text that needs one
// ASCII codeword per character, read through the detector and through the
// pure-symbol path.
class DmEverySize : public ::testing::TestWithParam<int> {};

TEST_P(DmEverySize, RoundTrip) {
  const TVersion &version = TVersion::versions()[static_cast<std::size_t>(GetParam() - 1)];
  // Letters alone would go into C40; the mix keeps zint in ASCII mostly.
  const std::string text =
      digitsAndLetters(static_cast<std::size_t>(dataCodewords(version) * 2 / 3), 77u + GetParam());
  TEncodeOptions enc;
  enc.dmRows = version.symbolSizeRows();
  enc.dmColumns = version.symbolSizeColumns();
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, text, enc);
  ASSERT_EQ(grid.Width(), version.symbolSizeColumns());
  ASSERT_EQ(grid.Rows(), version.symbolSizeRows());

  TRenderOptions opt;
  opt.moduleSize = version.symbolSizeColumns() <= 52 ? 4.0 : 3.0;
  opt.quietZone = 2;
  TRenderedSymbol rendered = RenderGrid(grid, opt);
  const auto viaDetector = ScanDm(rendered.image);
  ASSERT_NE(viaDetector, nullptr);
  EXPECT_EQ(viaDetector->text(), text);
  EXPECT_EQ(viaDetector->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
  EXPECT_EQ(viaDetector->resultPoints().size(), 4u);

  const auto viaPure = ScanDm(rendered.image, true);
  ASSERT_NE(viaPure, nullptr);
  EXPECT_EQ(viaPure->text(), text);
}

INSTANTIATE_TEST_SUITE_P(Versions, DmEverySize, ::testing::Range(1, 31),
                         [](const ::testing::TestParamInfo<int> &info) {
                           const TVersion &v =
                               TVersion::versions()[static_cast<std::size_t>(info.param - 1)];
                           return "V" + std::to_string(info.param) + "_" +
                                  std::to_string(v.symbolSizeRows()) + "x" +
                                  std::to_string(v.symbolSizeColumns());
                         });

} // namespace
