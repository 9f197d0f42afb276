#pragma once
// Pixel rows thresholded block by block, as the block binarizers do it:
// block b covers the BLOCK_WIDTH pixels from min(BLOCK_WIDTH * b,
// width - BLOCK_WIDTH) on (so a last block moved inwards overlaps its
// neighbour and decides where they overlap), and a pixel is black when its
// grey level is at or below its block's threshold. The thresholds of a row
// of blocks are spread to their pixels once and then serve each of the
// block row's pixel rows; the comparison and the packing into bits run over
// whole rows (see VectorClones.h).

#include "Common/BitArray.h"

#include <cstdint>
#include <vector>

namespace ruvqr {

class TRowThresholder {
public:
  static constexpr int BLOCK_WIDTH = 8;

  // For rows of `width` pixels; at least BLOCK_WIDTH of them.
  explicit TRowThresholder(int width);

  // One threshold per block: (width + BLOCK_WIDTH - 1) / BLOCK_WIDTH of them.
  void setThresholds(const int *thresholds);
  // The row's black pixels as bits; every bit of `row` (which holds at least
  // `width` bits) is rewritten.
  void apply(const std::uint8_t *pixels, Common::TBitArrayImplementation &row);

private:
  int FWidth;
  // Per pixel its block's threshold, clamped to -1 .. 255.
  std::vector<std::int16_t> FLimits;
  // Per pixel 1 when black, with room for a last whole group of eight.
  std::vector<std::uint8_t> FBlack;
};

} // namespace ruvqr
