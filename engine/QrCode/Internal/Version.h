#pragma once
// The 40 QR symbol versions (ISO/IEC 18004): size, alignment-pattern centres
// and the error-correction block structure at each of the four levels.

#include "Common/BitMatrix.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"

#include <array>
#include <string>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TVersion {
public:
  // One group of blocks of equal size.
  struct TECB {
    int count;         // number of blocks in the group
    int dataCodewords; // data codewords per block
  };

  // The block structure of one version at one level: one or two groups, the
  // shorter blocks first, each block carrying ecCodewordsPerBlock EC codewords.
  class TECBlocks {
  public:
    TECBlocks(int ecCodewordsPerBlock, std::vector<TECB> ecBlocks);

    int ecCodewordsPerBlock() const { return FecCodewordsPerBlock; }
    int NumBlocks() const;
    int TotalECCodewords() const { return NumBlocks() * FecCodewordsPerBlock; }
    const std::vector<TECB> &getECBlocks() const { return FecBlocks; }

  private:
    int FecCodewordsPerBlock;
    std::vector<TECB> FecBlocks;
  };

  TVersion(int versionNumber, std::vector<int> alignmentPatternCenters,
           std::array<TECBlocks, 4> ecBlocks);

  // The shared version 1..40; other numbers raise
  // EArgumentException("version number needs to be between 1 and 40").
  static const TVersion &getVersionForNumber(int versionNumber);
  // The version of a symbol `dimension` modules wide, or nullptr.
  static const TVersion *getProvisionalVersionForDimension(int dimension);
  // The version whose 18-bit version-information word lies within 3 bits of
  // versionBits, or nullptr.
  static const TVersion *decodeVersionInformation(int versionBits);

  // Where bit k (0 = least significant) of the 18-bit version information
  // sits in a symbol `dimension` modules wide (versions 7 and up). The block
  // beside the top-right finder pattern is 3 modules wide and 6 tall: column
  // dimension - 11 + k mod 3, row k div 3. The block beside the bottom-left
  // finder pattern is its mirror image about the main diagonal.
  struct TModule {
    int x = 0;
    int y = 0;
  };
  static TModule versionInformationModule(int dimension, int k, bool bottomLeft);

  int versionNumber() const { return FversionNumber; }
  const std::vector<int> &alignmentPatternCenters() const { return FalignmentPatternCenters; }
  int TotalCodewords() const { return FTotalCodewords; }
  int DimensionForVersion() const { return 17 + 4 * FversionNumber; }
  const TECBlocks &getECBlocksForLevel(const TErrorCorrectionLevel &ecLevel) const;

  // A matrix of side DimensionForVersion with every function module set
  // (finder patterns with separators and format information, alignment
  // patterns, timing patterns, version information).
  TBitMatrix buildFunctionPattern() const;

  std::string ToString() const { return std::to_string(FversionNumber); }

private:
  int FversionNumber;
  std::vector<int> FalignmentPatternCenters;
  std::array<TECBlocks, 4> FecBlocks; // L, M, Q, H
  int FTotalCodewords;
};

} // namespace ruvqr::QrCode::Internal
