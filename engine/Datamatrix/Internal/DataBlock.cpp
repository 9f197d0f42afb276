/*
 * Deals a symbol's codeword stream out to its Reed-Solomon blocks. The blocks are created at full
 * length from the version's table, then filled through one running offset: the data rows common to
 * all, the last data row, then error correction. Each pass starts where the previous one stopped,
 * so their order must stay that of the stream.
 */
#include "Datamatrix/Internal/DataBlock.h"

#include "Exceptions.h"

namespace ruvqr::Datamatrix::Internal {

std::vector<TDataBlock> TDataBlock::getDataBlocks(const TBytes &rawCodewords,
                                                  const TVersion &version) {
  const TVersion::TECBlocks &ecBlocks = version.ecBlocks();
  const int ecCodewords = ecBlocks.ECCodewords();
  std::vector<TDataBlock> result;
  for (const TVersion::TECB &group : ecBlocks.ECBBlocksValue())
    for (int i = 0; i < group.count(); ++i)
      result.emplace_back(TBytes(static_cast<std::size_t>(group.dataCodewords() + ecCodewords)),
                          group.dataCodewords());

  const int numBlocks = static_cast<int>(result.size());
  // Block 0 stands for the longest length, so the table must list longer blocks first.
  const int longerLength = static_cast<int>(result[0].codewords().size());
  const int longerData = longerLength - ecCodewords;
  const int shorterData = longerData - 1;
  const std::size_t rawCount = rawCodewords.size();
  std::size_t offset = 0;
  const auto next = [&]() -> std::uint8_t {
    if (offset >= rawCount)
      throw EArgumentException("Arguments error");
    return rawCodewords[offset++];
  };

  // Stops one row short even when all blocks are equal; the next loop then fills that row for
  // every block.
  for (int i = 0; i < shorterData; ++i)
    for (int j = 0; j < numBlocks; ++j)
      result[static_cast<std::size_t>(j)].codewords()[static_cast<std::size_t>(i)] = next();

  // Only the 144x144 symbol has blocks of two lengths: its first eight
  // blocks carry one more data codeword, and its error-correction codewords
  // are read starting with the two shorter blocks.
  const bool special = version.versionNumber() == 24;
  const int longerBlocks = special ? 8 : numBlocks;
  for (int j = 0; j < longerBlocks; ++j)
    result[static_cast<std::size_t>(j)].codewords()[static_cast<std::size_t>(longerData - 1)] =
        next();

  for (int i = longerData; i < longerLength; ++i)
    for (int j = 0; j < numBlocks; ++j) {
      // With ten blocks, j = 0 and 1 go to blocks 8 and 9, and j = 2 to block 0. Blocks 8 and 9
      // hold one data codeword less, so their error correction starts one index earlier.
      const int jOffset = special ? (j + 8) % numBlocks : j;
      const int iOffset = special && jOffset > 7 ? i - 1 : i;
      result[static_cast<std::size_t>(jOffset)].codewords()[static_cast<std::size_t>(iOffset)] =
          next();
    }

  if (offset != rawCount)
    throw EArgumentException("Arguments error");
  return result;
}

} // namespace ruvqr::Datamatrix::Internal
