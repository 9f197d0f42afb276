#pragma once
// The ECC 200 symbol sizes: symbol and data-region dimensions, and how the
// codewords split into Reed-Solomon blocks.

#include <cstdint>
#include <string>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

class TVersion {
public:
  // One group of equal blocks.
  class TECB {
  public:
    TECB(std::int32_t count, std::int32_t dataCodewords)
        : Fcount(count), FdataCodewords(dataCodewords) {}
    std::int32_t count() const { return Fcount; }
    std::int32_t dataCodewords() const { return FdataCodewords; }

  private:
    std::int32_t Fcount;
    std::int32_t FdataCodewords;
  };

  // The block structure: error-correction codewords per block (the same for
  // every block) and one or two groups, longer blocks first.
  class TECBlocks {
  public:
    TECBlocks(std::int32_t ecCodewords, TECB ecBlocks)
        : _ecCodewords(ecCodewords), _ecBlocksValue{ecBlocks} {}
    TECBlocks(std::int32_t ecCodewords, TECB ecBlocks1, TECB ecBlocks2)
        : _ecCodewords(ecCodewords), _ecBlocksValue{ecBlocks1, ecBlocks2} {}
    std::int32_t ECCodewords() const { return _ecCodewords; }
    const std::vector<TECB> &ECBBlocksValue() const { return _ecBlocksValue; }

  private:
    std::int32_t _ecCodewords;
    std::vector<TECB> _ecBlocksValue;
  };

  TVersion(std::int32_t versionNumber, std::int32_t symbolSizeRows, std::int32_t symbolSizeColumns,
           std::int32_t dataRegionSizeRows, std::int32_t dataRegionSizeColumns, TECBlocks ecBlocks);

  std::int32_t dataRegionSizeColumns() const { return FdataRegionSizeColumns; }
  std::int32_t dataRegionSizeRows() const { return FdataRegionSizeRows; }
  const TECBlocks &ecBlocks() const { return FecBlocks; }
  std::int32_t symbolSizeColumns() const { return FsymbolSizeColumns; }
  std::int32_t symbolSizeRows() const { return FsymbolSizeRows; }
  std::int32_t totalCodewords() const { return FtotalCodewords; }
  std::int32_t versionNumber() const { return FversionNumber; }
  // The version number in decimal.
  std::string ToString() const { return std::to_string(FversionNumber); }

  // The size with exactly these dimensions (rows x columns), or nullptr; odd
  // dimensions never match.
  static const TVersion *getVersionForDimensions(std::int32_t numRows, std::int32_t numColumns);
  // All 30 sizes in table order: squares 10x10 .. 144x144, then the
  // rectangles 8x18 .. 16x48.
  static const std::vector<TVersion> &versions();

private:
  std::int32_t FdataRegionSizeColumns;
  std::int32_t FdataRegionSizeRows;
  TECBlocks FecBlocks;
  std::int32_t FsymbolSizeColumns;
  std::int32_t FsymbolSizeRows;
  std::int32_t FtotalCodewords;
  std::int32_t FversionNumber;
};

} // namespace ruvqr::Datamatrix::Internal
