/*
 * Takes a sampled module grid to text: the parser finds the version and reads the codewords, these
 * are split into blocks, each block is corrected, and the joined data goes to the bit stream
 * parser. An unknown version, an empty read or an uncorrectable block gives nullptr, while a
 * codeword count that does not fit the version raises the block splitter's exception.
 */
#include "Datamatrix/Internal/Decoder.h"

#include "Datamatrix/Internal/BitMatrixParser.h"
#include "Datamatrix/Internal/DataBlock.h"
#include "Datamatrix/Internal/DecodedBitStreamParser.h"

namespace ruvqr::Datamatrix::Internal {

TDataMatrixDecoder::TDataMatrixDecoder()
    : rsDecoder(Common::ReedSolomon::TGenericGF::DataMatrixField()) {}

std::unique_ptr<TDecoderResult>
TDataMatrixDecoder::decode(const std::vector<std::vector<bool>> &image) {
  const int dimension = static_cast<int>(image.size());
  if (dimension < 1)
    return nullptr;
  TBitMatrix bits(dimension);
  for (int i = 0; i < dimension; ++i) {
    const auto &row = image[static_cast<std::size_t>(i)];
    // The outer index is y and the inner one x. A short row leaves its remaining modules unset,
    // and entries beyond the dimension are ignored.
    for (int j = 0; j < dimension && j < static_cast<int>(row.size()); ++j)
      if (row[static_cast<std::size_t>(j)])
        bits.setBit(j, i, true);
  }
  return decode(bits);
}

std::unique_ptr<TDecoderResult> TDataMatrixDecoder::decode(const TBitMatrix &bits) {
  TBitMatrixParser parser(bits);
  const TVersion *version = parser.version();
  if (version == nullptr)
    return nullptr;
  const TBytes codewords = parser.readCodewords();
  if (codewords.empty())
    return nullptr;

  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version);
  std::size_t totalBytes = 0;
  for (const TDataBlock &block : dataBlocks)
    totalBytes += static_cast<std::size_t>(block.NumDataCodewords());
  TBytes resultBytes(totalBytes);

  // The data codewords of the blocks interleave back into one stream.
  const std::size_t numBlocks = dataBlocks.size();
  for (std::size_t j = 0; j < numBlocks; ++j) {
    TDataBlock &block = dataBlocks[j];
    if (!correctErrors(block.codewords(), block.NumDataCodewords()))
      return nullptr;
    // With two blocks, codeword 3 of block 1 lands at 3 * 2 + 1 = 7. Shorter blocks come last, so
    // their missing final codeword leaves no hole.
    for (std::size_t i = 0; i < static_cast<std::size_t>(block.NumDataCodewords()); ++i)
      resultBytes[i * numBlocks + j] = block.codewords()[i];
  }
  return TDecodedBitStreamParser::decode(resultBytes);
}

// Corrects one block in place, working in the member codewordInts, so one decoder must not run two
// decodes at the same time.
bool TDataMatrixDecoder::correctErrors(TBytes &codewordBytes, int numDataCodewords) {
  const int numCodewords = static_cast<int>(codewordBytes.size());
  codewordInts.assign(codewordBytes.begin(), codewordBytes.end());
  if (!rsDecoder.decode(codewordInts, numCodewords - numDataCodewords))
    return false;
  // Only the data part is copied back; the block's error-correction codewords stay as read.
  for (int i = 0; i < numDataCodewords; ++i)
    codewordBytes[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(codewordInts[static_cast<std::size_t>(i)]);
  return true;
}

} // namespace ruvqr::Datamatrix::Internal
