#pragma once
// One Reed-Solomon block of an ECC 200 symbol, and the de-interleaving of
// the symbol's codewords into its blocks.

#include "ByteSegments.h"
#include "Datamatrix/Internal/Version.h"

#include <cstdint>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

class TDataBlock {
public:
  TDataBlock(TBytes Acodewords, std::int32_t ANumDataCodewords)
      : FNumDataCodewords(ANumDataCodewords), Fcodewords(std::move(Acodewords)) {}

  std::int32_t NumDataCodewords() const { return FNumDataCodewords; }
  // The block's data codewords followed by its error-correction codewords.
  TBytes &codewords() { return Fcodewords; }
  const TBytes &codewords() const { return Fcodewords; }

  // Splits the codewords read from a symbol of this size into its blocks.
  // Codewords are interleaved one per block in turn; in 144x144 symbols
  // the two shorter blocks come last in the data but their error-correction
  // codewords are read first. Raises EArgumentException "Arguments error"
  // when the codewords are not used up exactly.
  static std::vector<TDataBlock> getDataBlocks(const TBytes &rawCodewords, const TVersion &version);

private:
  std::int32_t FNumDataCodewords;
  TBytes Fcodewords;
};

} // namespace ruvqr::Datamatrix::Internal
