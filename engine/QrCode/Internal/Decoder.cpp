/*
 * Carries a module matrix through to text: the boolean overload copies its rows into a bit matrix,
 * the other wraps that in a parser, and decodeWithParser gathers the error-corrected data bytes of
 * the blocks for the bit stream parser. Failures come back as nullptr, and a failed first pass
 * leads to one mirrored pass over the same parser and matrix.
 */
#include "QrCode/Internal/Decoder.h"

#include "QrCode/Internal/BitMatrixParser.h"
#include "QrCode/Internal/DataBlock.h"
#include "QrCode/Internal/DecodedBitStreamParser.h"
#include "QrCode/Internal/QRCodeDecoderMetaData.h"
#include "QrCode/Internal/Version.h"

#include <algorithm>

namespace ruvqr::QrCode::Internal {

TQRDecoder::TQRDecoder() : rsDecoder(Common::ReedSolomon::TGenericGF::QrField()) {}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(const std::vector<std::vector<bool>> &image,
                                                   const TDecodeHints *hints) {
  const int dimension = static_cast<int>(image.size());
  if (dimension < 1)
    return nullptr;
  TBitMatrix bits(dimension);
  for (int i = 0; i < dimension; ++i) {
    const auto &row = image[static_cast<size_t>(i)];
    // Rows longer than the matrix are cut; in a shorter one the missing modules are never set.
    // With 21 rows, a row of 19 leaves columns 19 and 20 unset.
    const int width = std::min(dimension, static_cast<int>(row.size()));
    for (int j = 0; j < width; ++j)
      if (row[static_cast<size_t>(j)])
        bits.setBit(j, i, true);
  }
  return decode(bits, hints);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decode(TBitMatrix &bits, const TDecodeHints *hints) {
  const auto parser = TBitMatrixParser::createBitMatrixParser(bits);
  if (!parser)
    return nullptr;

  // A nullptr from any stage leads to the retry, but an exception from the bit stream parser
  // leaves this method at once.
  auto result = decodeWithParser(*parser, hints);
  if (result)
    return result;

  // Mirrored retry: read format and version with row and column exchanged,
  // then transpose the matrix and read the codewords again.
  parser->remask();
  parser->setMirror(true);
  if (parser->readVersion() == nullptr || parser->readFormatInformation() == nullptr)
    return nullptr;
  parser->mirror();
  result = decodeWithParser(*parser, hints);
  if (result)
    result->Other = std::make_unique<TQRCodeDecoderMetaData>(true);
  return result;
}

bool TQRDecoder::correctBlock(TBytes &codewordBytes, int numDataCodewords) {
  // The scratch vector is a member, so one decoder must not run two decodes at the same time.
  codewordInts.assign(codewordBytes.begin(), codewordBytes.end());
  // A block of 26 codewords with 19 data codewords has 7 for error correction.
  const int numECCodewords = static_cast<int>(codewordBytes.size()) - numDataCodewords;
  if (!rsDecoder.decode(codewordInts, numECCodewords))
    return false;
  // Only the data part is copied back; the error correction bytes keep their values as read.
  for (int i = 0; i < numDataCodewords; ++i)
    codewordBytes[static_cast<size_t>(i)] =
        static_cast<uint8_t>(codewordInts[static_cast<size_t>(i)]);
  return true;
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeWithParser(TBitMatrixParser &parser,
                                                             const TDecodeHints *hints) {
  const TVersion *version = parser.readVersion();
  if (version == nullptr)
    return nullptr;
  const TFormatInformation *formatInfo = parser.readFormatInformation();
  if (formatInfo == nullptr)
    return nullptr;
  const TErrorCorrectionLevel &ecLevel = formatInfo->ErrorCorrectionLevel();
  const TBytes codewords = parser.readCodewords();
  if (codewords.empty())
    return nullptr;

  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version, ecLevel);
  size_t totalBytes = 0;
  for (const auto &block : dataBlocks)
    totalBytes += static_cast<size_t>(block.NumDataCodewords());
  TBytes resultBytes;
  resultBytes.reserve(totalBytes);
  for (auto &block : dataBlocks) {
    // One uncorrectable block rejects the whole symbol, and the bytes gathered so far are dropped.
    if (!correctBlock(block.Codewords(), block.NumDataCodewords()))
      return nullptr;
    resultBytes.insert(resultBytes.end(), block.Codewords().begin(),
                       block.Codewords().begin() + block.NumDataCodewords());
  }
  return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

} // namespace ruvqr::QrCode::Internal
