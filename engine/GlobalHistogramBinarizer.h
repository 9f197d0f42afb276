#pragma once
// Binarises single rows, each with a black point estimated from the row's own
// histogram of grey levels (32 buckets). Used by the one-dimensional readers.

#include "Binarizer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ruvqr {

class TGlobalHistogramBinarizer : public TBinarizer {
public:
  explicit TGlobalHistogramBinarizer(std::shared_ptr<TLuminanceSource> source);

  std::shared_ptr<IBitArray> GetBlackRow(int y, std::shared_ptr<IBitArray> row) override;
  // This binarizer makes no whole-image matrix: always nullptr.
  const TBitMatrix *BlackMatrix() override { return nullptr; }
  std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

  static constexpr int LUMINANCE_BITS = 5;
  static constexpr int LUMINANCE_SHIFT = 8 - LUMINANCE_BITS;
  static constexpr int LUMINANCE_BUCKETS = 1 << LUMINANCE_BITS;
  using TBuckets = std::array<std::int32_t, LUMINANCE_BUCKETS>;

  // The black point (a grey level) between the two main peaks of the
  // histogram, or -1 when the peaks lie too close (too little contrast).
  static int estimateBlackPoint(const TBuckets &buckets);

private:
  TBytes FLuminances;
  // Per pixel of the row, 1 when black.
  std::vector<std::uint8_t> FBlack;
  TBuckets FBuckets{};
};

} // namespace ruvqr
