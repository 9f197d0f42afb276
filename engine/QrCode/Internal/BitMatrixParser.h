#pragma once
// Reads format information, version and codewords from the module matrix of
// a QR symbol.

#include "ByteSegments.h"
#include "Common/BitMatrix.h"
#include "QrCode/Internal/FormatInformation.h"

#include <memory>

namespace ruvqr::QrCode::Internal {

class TVersion;

class TBitMatrixParser {
public:
  // A parser over the matrix (borrowed and changed in place), or nullptr when
  // its height is below 21 or not 1 mod 4.
  static std::unique_ptr<TBitMatrixParser> createBitMatrixParser(TBitMatrix &bitMatrix);

  explicit TBitMatrixParser(TBitMatrix &bitMatrix) : BitMatrix(&bitMatrix) {}

  // Format information from the two copies; remembered; nullptr when neither
  // can be read.
  const TFormatInformation *readFormatInformation();
  // The version from the size, or from the version-information blocks for
  // versions 7 and up; nullptr when neither block can be read.
  const TVersion *readVersion();
  // Unmasks the matrix and reads TotalCodewords bytes in the symbol's
  // placement order; empty when format or version cannot be read.
  TBytes readCodewords();
  // Applies the remembered data mask again (undoes the unmasking).
  void remask();
  // Forgets version and format; with mirror set, later reads of format and
  // version swap row and column.
  void setMirror(bool mirror);
  // Transposes the matrix in place.
  void mirror();

private:
  int copyBit(int i, int j, int versionBits) const;

  TBitMatrix *BitMatrix;
  bool mirrored = false;
  bool unmasked = false; // readCodewords removed the mask and remask has not restored it
  const TVersion *parsedVersion = nullptr;
  std::unique_ptr<TFormatInformation> parsedFormatInfo;
};

} // namespace ruvqr::QrCode::Internal
