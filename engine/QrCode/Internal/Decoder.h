#pragma once
// Decodes a sampled QR module matrix: reads and de-interleaves the codewords,
// corrects each block with Reed-Solomon, parses the bit stream, and retries
// once on the transposed matrix for symbols seen in mirror image.

#include "Common/BitMatrix.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"
#include "DecodeHintType.h"
#include "DecoderResult.h"

#include <memory>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TBitMatrixParser;

class TQRDecoder {
public:
  TQRDecoder();

  // image: square rows of booleans (true = dark), row i, column j.
  std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>> &image,
                                         const TDecodeHints *hints);
  // Decodes the matrix, changing it in place (unmasked, and transposed after
  // a mirrored retry). nullptr when it cannot be read; a result read from the
  // transposed matrix carries a TQRCodeDecoderMetaData in Other.
  std::unique_ptr<TDecoderResult> decode(TBitMatrix &bits, const TDecodeHints *hints);

private:
  std::unique_ptr<TDecoderResult> decodeWithParser(TBitMatrixParser &parser,
                                                   const TDecodeHints *hints);
  bool correctBlock(TBytes &codewordBytes, int numDataCodewords);

  Common::ReedSolomon::TReedSolomonDecoder rsDecoder;
  std::vector<int32_t> codewordInts; // scratch for correctBlock
};

} // namespace ruvqr::QrCode::Internal
