#pragma once
// Reads the codewords of a sampled ECC 200 symbol: drops the finder and
// clock modules around each data region, then follows the diagonal module
// placement (with its four corner shapes) backwards.

#include "ByteSegments.h"
#include "Common/BitMatrix.h"
#include "Datamatrix/Internal/Version.h"

#include <cstdint>
#include <memory>

namespace ruvqr::Datamatrix::Internal {

class TBitMatrixParser {
public:
  // Looks the size up for an even height of 8 .. 144; version() stays null
  // when the matrix matches no symbol size (nothing raises then).
  explicit TBitMatrixParser(const TBitMatrix &BitMatrix);

  const TVersion *version() const { return Fversion; }
  // The symbol without its finder and clock modules; nullptr without a
  // version.
  const TBitMatrix *mappingMatrix() const { return mappingBitMatrix.get(); }

  // The codewords in placement order, exactly totalCodewords of them, or an
  // empty array when there is no version or the placement came out short or
  // long.
  TBytes readCodewords();

  // The data regions of the symbol pushed together. Raises
  // EArgumentException "Dimension of bitMarix must match the version size"
  // when the matrix height is not the version's.
  std::unique_ptr<TBitMatrix> extractDataRegion(const TBitMatrix &BitMatrix) const;

private:
  bool readModule(int row, int column, int numRows, int numColumns);
  int readUtah(int row, int column, int numRows, int numColumns);
  int readCorner(int corner, int numRows, int numColumns);

  std::unique_ptr<TBitMatrix> mappingBitMatrix;
  std::unique_ptr<TBitMatrix> readMappingMatrix;
  const TVersion *Fversion = nullptr;
};

} // namespace ruvqr::Datamatrix::Internal
