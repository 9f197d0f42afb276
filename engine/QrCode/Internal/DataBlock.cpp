/*
 * Deals the interleaved codeword stream back into its error-correction blocks. The stream holds
 * the first data codeword of each block, then the second of each, and so on; after that come the
 * extra data codewords of the longer blocks, and last the error-correction codewords, interleaved
 * the same way. The three copy loops share rawOffset and must run in this order.
 */
#include "QrCode/Internal/DataBlock.h"

#include "Exceptions.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/Version.h"

namespace ruvqr::QrCode::Internal {

std::vector<TDataBlock> TDataBlock::getDataBlocks(const TBytes &rawCodewords,
                                                  const TVersion &version,
                                                  const TErrorCorrectionLevel &ecLevel) {
  if (static_cast<int>(rawCodewords.size()) != version.TotalCodewords())
    throw EArgumentException("Invalid arguments");

  const TVersion::TECBlocks &ecBlocks = version.getECBlocksForLevel(ecLevel);
  const int ecCodewords = ecBlocks.ecCodewordsPerBlock();

  std::vector<TDataBlock> result;
  result.reserve(static_cast<size_t>(ecBlocks.NumBlocks()));
  for (const auto &group : ecBlocks.getECBlocks())
    for (int i = 0; i < group.count; ++i)
      result.emplace_back(group.dataCodewords,
                          TBytes(static_cast<size_t>(group.dataCodewords + ecCodewords)));

  // All blocks are the same length or, from longerBlocksStartAt on, one
  // data codeword longer.
  const int numResultBlocks = static_cast<int>(result.size());
  // Data lengths 15, 15, 16, 16 with 18 error-correction codewords give blocks of 33, 33, 34, 34.
  // The search from the back stops at index 1, so longer blocks start at 2. With equal lengths the
  // start equals the block count and the extra loop does nothing.
  const int shorterBlocksTotalCodewords = static_cast<int>(result[0].Fcodewords.size());
  int longerBlocksStartAt = numResultBlocks - 1;
  while (longerBlocksStartAt >= 0 &&
         static_cast<int>(result[static_cast<size_t>(longerBlocksStartAt)].Fcodewords.size()) !=
             shorterBlocksTotalCodewords)
    --longerBlocksStartAt;
  ++longerBlocksStartAt;

  const int shorterBlocksNumDataCodewords = shorterBlocksTotalCodewords - ecCodewords;
  size_t rawOffset = 0;
  for (int i = 0; i < shorterBlocksNumDataCodewords; ++i)
    for (auto &block : result)
      block.Fcodewords[static_cast<size_t>(i)] = rawCodewords[rawOffset++];
  for (int j = longerBlocksStartAt; j < numResultBlocks; ++j)
    result[static_cast<size_t>(j)].Fcodewords[static_cast<size_t>(shorterBlocksNumDataCodewords)] =
        rawCodewords[rawOffset++];
  for (int i = shorterBlocksNumDataCodewords; i < shorterBlocksTotalCodewords; ++i)
    for (int j = 0; j < numResultBlocks; ++j) {
      // A longer block holds its extra data codeword at index i of the first round, so its
      // error-correction codewords sit one place further on.
      const int offset = j < longerBlocksStartAt ? i : i + 1;
      result[static_cast<size_t>(j)].Fcodewords[static_cast<size_t>(offset)] =
          rawCodewords[rawOffset++];
    }
  return result;
}

} // namespace ruvqr::QrCode::Internal
