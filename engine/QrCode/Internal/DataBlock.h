#pragma once
// One error-correction block of a QR symbol: its data codewords followed by
// its error-correction codewords, recovered from the interleaved stream.

#include "ByteSegments.h"

#include <vector>

namespace ruvqr::QrCode::Internal {

class TVersion;
class TErrorCorrectionLevel;

class TDataBlock {
public:
  TDataBlock(int numDataCodewords, TBytes codewords)
      : FnumDataCodewords(numDataCodewords), Fcodewords(std::move(codewords)) {}

  // Undoes the interleaving of the symbol's codewords. A length other than
  // the version's TotalCodewords raises EArgumentException("Invalid
  // arguments").
  static std::vector<TDataBlock> getDataBlocks(const TBytes &rawCodewords, const TVersion &version,
                                               const TErrorCorrectionLevel &ecLevel);

  int NumDataCodewords() const { return FnumDataCodewords; }
  const TBytes &Codewords() const { return Fcodewords; }
  TBytes &Codewords() { return Fcodewords; }

private:
  int FnumDataCodewords;
  TBytes Fcodewords;
};

} // namespace ruvqr::QrCode::Internal
