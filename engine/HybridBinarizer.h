#pragma once
// Binarises the whole image with thresholds that vary over it: each 8 x 8
// block is compared with the mean of the 5 x 5 blocks around it. Rows for
// the one-dimensional readers come from the histogram method it inherits.

#include "GlobalHistogramBinarizer.h"

#include <memory>

namespace ruvqr {

class THybridBinarizer : public TGlobalHistogramBinarizer {
public:
  explicit THybridBinarizer(std::shared_ptr<TLuminanceSource> source);

  // Computed on the first call and kept; nullptr for a source narrower or
  // lower than MINIMUM_DIMENSION pixels.
  const TBitMatrix *BlackMatrix() override;
  std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

  static constexpr int BLOCK_SIZE_POWER = 3;
  static constexpr int BLOCK_SIZE = 1 << BLOCK_SIZE_POWER;
  static constexpr int BLOCK_SIZE_MASK = BLOCK_SIZE - 1;
  static constexpr int MINIMUM_DIMENSION = BLOCK_SIZE * 5;
  static constexpr int MIN_DYNAMIC_RANGE = 24;

private:
  std::unique_ptr<TBitMatrix> matrix;
};

} // namespace ruvqr
