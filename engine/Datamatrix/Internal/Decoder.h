#pragma once
// Decodes a sampled ECC 200 module grid: reads the codewords, splits them
// into blocks, corrects each block with Reed-Solomon and parses the data.

#include "ByteSegments.h"
#include "Common/BitMatrix.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"
#include "DecoderResult.h"

#include <memory>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

class TDataMatrixDecoder {
public:
  TDataMatrixDecoder();

  // image: square rows of booleans (true = dark), row i, column j.
  std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>> &image);
  // The decoded data, or nullptr when the grid is no symbol size, the
  // placement fails or a block cannot be corrected. Errors of the bit-stream
  // parser pass through.
  std::unique_ptr<TDecoderResult> decode(const TBitMatrix &bits);

  // Corrects the block in place; false when it cannot be corrected.
  bool correctErrors(TBytes &codewordBytes, int numDataCodewords);

private:
  Common::ReedSolomon::TReedSolomonDecoder rsDecoder;
  std::vector<int32_t> codewordInts; // scratch for correctErrors
};

} // namespace ruvqr::Datamatrix::Internal
