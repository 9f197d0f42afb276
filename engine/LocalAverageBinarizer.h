#pragma once
// A second opinion for pictures the hybrid binarizer gets wrong: each 8 x 8
// block is compared with the plain mean grey level of the blocks around it,
// and a pixel is black only when it lies a margin below that mean. The
// hybrid binarizer takes a block of little contrast as white at half its
// darkest level, which suits black print on white paper; a pale, over-
// exposed symbol (dark modules at grey 200 on a clipped white) then loses
// its edges, because the white blocks around it pull the thresholds below
// its dark modules. Here every block counts with its mean, so thresholds
// follow the local light level, and the margin keeps flat areas white.
// Rows for the one-dimensional readers come from the histogram method it
// inherits.

#include "GlobalHistogramBinarizer.h"

#include <memory>

namespace ruvqr {

class TLocalAverageBinarizer : public TGlobalHistogramBinarizer {
public:
  // `radius` blocks on each side make the neighbourhood ((2 radius + 1)
  // blocks square, cut at the image's edges); `margin` grey levels below
  // its mean make a pixel black.
  TLocalAverageBinarizer(std::shared_ptr<TLuminanceSource> source, int radius = DEFAULT_RADIUS,
                         int margin = DEFAULT_MARGIN);

  // Computed on the first call and kept; nullptr for a source narrower or
  // lower than MINIMUM_DIMENSION pixels.
  const TBitMatrix *BlackMatrix() override;
  std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

  static constexpr int BLOCK_SIZE = 8;
  static constexpr int MINIMUM_DIMENSION = 40;
  static constexpr int DEFAULT_RADIUS = 2;
  static constexpr int DEFAULT_MARGIN = 6;

private:
  int FRadius;
  int FMargin;
  std::unique_ptr<TBitMatrix> matrix;
};

} // namespace ruvqr
