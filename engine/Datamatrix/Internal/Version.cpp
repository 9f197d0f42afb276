/*
 * Holds the fixed table of symbol sizes and finds the entry that matches a pair of dimensions. The
 * table is built on the first call that needs it, and each constructed entry works out its
 * codeword total from its block groups. Lookups scan that one shared table and hand out pointers
 * into it, so callers must not free them.
 */
#include "Datamatrix/Internal/Version.h"

namespace ruvqr::Datamatrix::Internal {

TVersion::TVersion(std::int32_t versionNumber, std::int32_t symbolSizeRows,
                   std::int32_t symbolSizeColumns, std::int32_t dataRegionSizeRows,
                   std::int32_t dataRegionSizeColumns, TECBlocks ecBlocks)
    : FdataRegionSizeColumns(dataRegionSizeColumns), FdataRegionSizeRows(dataRegionSizeRows),
      FecBlocks(std::move(ecBlocks)), FsymbolSizeColumns(symbolSizeColumns),
      FsymbolSizeRows(symbolSizeRows), FtotalCodewords(0), FversionNumber(versionNumber) {
  // Read from the member, since the parameter has been moved from by now. For 144x144 the sum is 8
  // * (62 + 156) + 2 * (62 + 155) = 2178.
  const std::int32_t ecCodewords = FecBlocks.ECCodewords();
  for (const TECB &group : FecBlocks.ECBBlocksValue())
    FtotalCodewords += group.count() * (ecCodewords + group.dataCodewords());
}

const std::vector<TVersion> &TVersion::versions() {
  using B = TECBlocks;
  using G = TECB;
  // Each row gives number, symbol rows and columns, region rows and columns, then error-correction
  // codewords per block and the groups as (blocks, data codewords per block). Region sizes leave
  // out a two-module border: 32 = 2 * (14 + 2).
  static const std::vector<TVersion> table{
      // Squares.
      {1, 10, 10, 8, 8, B(5, G(1, 3))},
      {2, 12, 12, 10, 10, B(7, G(1, 5))},
      {3, 14, 14, 12, 12, B(10, G(1, 8))},
      {4, 16, 16, 14, 14, B(12, G(1, 12))},
      {5, 18, 18, 16, 16, B(14, G(1, 18))},
      {6, 20, 20, 18, 18, B(18, G(1, 22))},
      {7, 22, 22, 20, 20, B(20, G(1, 30))},
      {8, 24, 24, 22, 22, B(24, G(1, 36))},
      {9, 26, 26, 24, 24, B(28, G(1, 44))},
      {10, 32, 32, 14, 14, B(36, G(1, 62))},
      {11, 36, 36, 16, 16, B(42, G(1, 86))},
      {12, 40, 40, 18, 18, B(48, G(1, 114))},
      {13, 44, 44, 20, 20, B(56, G(1, 144))},
      {14, 48, 48, 22, 22, B(68, G(1, 174))},
      {15, 52, 52, 24, 24, B(42, G(2, 102))},
      {16, 64, 64, 14, 14, B(56, G(2, 140))},
      {17, 72, 72, 16, 16, B(36, G(4, 92))},
      {18, 80, 80, 18, 18, B(48, G(4, 114))},
      {19, 88, 88, 20, 20, B(56, G(4, 144))},
      {20, 96, 96, 22, 22, B(68, G(4, 174))},
      {21, 104, 104, 24, 24, B(56, G(6, 136))},
      {22, 120, 120, 18, 18, B(68, G(6, 175))},
      {23, 132, 132, 20, 20, B(62, G(8, 163))},
      {24, 144, 144, 22, 22, B(62, G(8, 156), G(2, 155))},
      // Rectangles (rows x columns).
      {25, 8, 18, 6, 16, B(7, G(1, 5))},
      {26, 8, 32, 6, 14, B(11, G(1, 10))},
      {27, 12, 26, 10, 24, B(14, G(1, 16))},
      {28, 12, 36, 10, 16, B(18, G(1, 22))},
      {29, 16, 36, 14, 16, B(24, G(1, 32))},
      {30, 16, 48, 14, 22, B(28, G(1, 49))},
  };
  return table;
}

const TVersion *TVersion::getVersionForDimensions(std::int32_t numRows, std::int32_t numColumns) {
  // Every size in the table is even, so odd input can skip the scan.
  if ((numRows & 1) != 0 || (numColumns & 1) != 0)
    return nullptr;
  // Orientation matters: 8x18 finds number 25, while 18x8 finds nothing.
  for (const TVersion &version : versions())
    if (version.FsymbolSizeRows == numRows && version.FsymbolSizeColumns == numColumns)
      return &version;
  return nullptr;
}

} // namespace ruvqr::Datamatrix::Internal
