// The size table, the module placement and the de-interleaving.

#include "dm_fixture.h"

#include "Datamatrix/Internal/DataBlock.h"
#include "Datamatrix/Internal/Version.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace ruvqr;
using Datamatrix::Internal::TBitMatrixParser;
using Datamatrix::Internal::TDataBlock;
using Datamatrix::Internal::TVersion;

struct TLookupCase {
  int rows;
  int columns;
  int version; // 0: none
};

class DmVersionLookup : public ::testing::TestWithParam<TLookupCase> {};

TEST_P(DmVersionLookup, ByDimensions) {
  const TVersion *v = TVersion::getVersionForDimensions(GetParam().rows, GetParam().columns);
  if (GetParam().version == 0) {
    EXPECT_EQ(v, nullptr);
  } else {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->versionNumber(), GetParam().version);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DmVersionLookup,
                         ::testing::Values(TLookupCase{10, 10, 1}, TLookupCase{8, 18, 25},
                                           TLookupCase{18, 8, 0}, TLookupCase{11, 11, 0},
                                           TLookupCase{144, 144, 24}, TLookupCase{16, 48, 30},
                                           TLookupCase{30, 30, 0}),
                         [](const ::testing::TestParamInfo<TLookupCase> &info) {
                           return std::to_string(info.param.rows) + "x" +
                                  std::to_string(info.param.columns);
                         });

// The standard's totals, and for every size: its data regions hold exactly
// the codewords' bits (a few spare modules at most), and the placement
// reads exactly that many codewords.
TEST(DmVersion, TotalsMatchRegionsAndPlacement) {
  const std::pair<int, int> totals[] = {{1, 8},     {10, 98}, {15, 288}, {21, 1152},
                                        {24, 2178}, {25, 12}, {30, 77}};
  for (const auto &[number, total] : totals)
    EXPECT_EQ(TVersion::versions()[static_cast<std::size_t>(number - 1)].totalCodewords(), total);

  std::mt19937 rng(3);
  for (const TVersion &v : TVersion::versions()) {
    const int regionRows = v.symbolSizeRows() / v.dataRegionSizeRows();
    const int regionColumns = v.symbolSizeColumns() / v.dataRegionSizeColumns();
    EXPECT_EQ(regionRows * (v.dataRegionSizeRows() + 2), v.symbolSizeRows()) << v.ToString();
    EXPECT_EQ(regionColumns * (v.dataRegionSizeColumns() + 2), v.symbolSizeColumns());
    const int mappingModules =
        regionRows * v.dataRegionSizeRows() * regionColumns * v.dataRegionSizeColumns();
    EXPECT_GE(mappingModules - 8 * v.totalCodewords(), 0) << v.ToString();
    EXPECT_LE(mappingModules - 8 * v.totalCodewords(), 4) << v.ToString();

    TBitMatrix symbol(v.symbolSizeColumns(), v.symbolSizeRows());
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x)
        symbol.setBit(x, y, (rng() & 1) != 0);
    EXPECT_EQ(static_cast<int>(dmtest::ReadCodewords(symbol).size()), v.totalCodewords())
        << v.ToString();
  }
}

// Every codeword is made of eight distinct modules (the four corner shapes
// and the wrapped positions included).
TEST(DmVersion, EveryCodewordHasEightModules) {
  for (const TVersion &v : TVersion::versions()) {
    if (v.symbolSizeColumns() > 26)
      continue; // the flipping search is slow on large sizes
    TBitMatrix symbol(v.symbolSizeColumns(), v.symbolSizeRows());
    const auto modules = dmtest::CodewordModules(symbol);
    ASSERT_EQ(static_cast<int>(modules.size()), v.totalCodewords()) << v.ToString();
    std::set<std::pair<int, int>> used;
    for (const auto &[index, positions] : modules) {
      EXPECT_EQ(positions.size(), 8u) << v.ToString() << " codeword " << index;
      for (const auto &p : positions)
        EXPECT_TRUE(used.insert(p).second) << v.ToString() << " module used twice";
    }
  }
}

TEST(DmVersion, ParserLeavesOddAndUnknownSizesWithoutVersion) {
  EXPECT_EQ(TBitMatrixParser(TBitMatrix(11, 11)).version(), nullptr);
  EXPECT_EQ(TBitMatrixParser(TBitMatrix(30, 30)).version(), nullptr);
  EXPECT_EQ(TBitMatrixParser(TBitMatrix(6, 6)).version(), nullptr);
  EXPECT_TRUE(TBitMatrixParser(TBitMatrix(30, 30)).readCodewords().empty());
  const TBitMatrixParser parser(TBitMatrix(32, 32));
  ASSERT_NE(parser.version(), nullptr);
  EXPECT_EQ(parser.mappingMatrix()->width(), 28);
}

// 144x144: ten blocks, the last two one data codeword shorter; their
// error-correction codewords are read first.
TEST(DmDataBlock, Largest144x144Order) {
  const TVersion &v = TVersion::versions()[23];
  TBytes raw(static_cast<std::size_t>(v.totalCodewords()));
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<std::uint8_t>(i % 251);
  const std::vector<TDataBlock> blocks = TDataBlock::getDataBlocks(raw, v);
  ASSERT_EQ(blocks.size(), 10u);
  EXPECT_EQ(blocks[0].NumDataCodewords(), 156);
  EXPECT_EQ(blocks[9].NumDataCodewords(), 155);
  EXPECT_EQ(blocks[9].codewords().size(), 217u);
  // Data: 155 passes over all ten, then the 156th for blocks 0 .. 7.
  EXPECT_EQ(blocks[3].codewords()[154], raw[154 * 10 + 3]);
  EXPECT_EQ(blocks[7].codewords()[155], raw[1550 + 7]);
  // Error correction: each pass starts with blocks 8 and 9.
  EXPECT_EQ(blocks[8].codewords()[155], raw[1558]);
  EXPECT_EQ(blocks[9].codewords()[155], raw[1559]);
  EXPECT_EQ(blocks[0].codewords()[156], raw[1560]);
  EXPECT_EQ(blocks[9].codewords()[216], raw[2169]);
  EXPECT_EQ(blocks[7].codewords()[217], raw[2177]);

  raw.pop_back();
  EXPECT_THROW(TDataBlock::getDataBlocks(raw, v), EArgumentException);
}

} // namespace
