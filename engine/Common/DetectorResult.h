#pragma once
// What a detector returns: the sampled module grid and the points that
// locate the symbol.

#include "Common/BitMatrix.h"
#include "ResultPoint.h"

#include <memory>

namespace ruvqr::Common {

class TDetectorResult {
public:
  // Takes ownership of `bits`; raises EArgumentException "Bits must be
  // non-null." for a null matrix.
  TDetectorResult(std::unique_ptr<TBitMatrix> bits, TResultPointArray points);

  // The sampled matrix, owned by this result (never null).
  const TBitMatrix &bits() const { return *Fbits; }
  TBitMatrix &bits() { return *Fbits; }
  const TResultPointArray &points() const { return Fpoints; }

private:
  std::unique_ptr<TBitMatrix> Fbits;
  TResultPointArray Fpoints;
};

} // namespace ruvqr::Common

namespace ruvqr {
using Common::TDetectorResult;
} // namespace ruvqr
