#pragma once
// Rows for a second reading of a linear symbol: the rows of another
// binarizer's whole-image matrix instead of its row thresholding. The hybrid
// binarizer's matrix thresholds each pixel against its neighbourhood, which
// keeps bars apart under uneven light and blur where one threshold for the
// whole row fails.

#include "Binarizer.h"

#include <memory>

namespace ruvqr::OneD {

class TMatrixRowBinarizer : public TBinarizer {
public:
  // `inner` provides the matrix; it is shared, not copied.
  explicit TMatrixRowBinarizer(std::shared_ptr<TBinarizer> inner);

  // Row y of the inner binarizer's matrix; nullptr when it has none.
  std::shared_ptr<IBitArray> GetBlackRow(int y, std::shared_ptr<IBitArray> row) override;
  const TBitMatrix *BlackMatrix() override { return FInner->BlackMatrix(); }
  // The same kind of row source over a new inner binarizer (of the inner
  // binarizer's class) on `source`.
  std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

private:
  std::shared_ptr<TBinarizer> FInner;
};

} // namespace ruvqr::OneD
