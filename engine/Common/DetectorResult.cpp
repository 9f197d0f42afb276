/*
 * Builds a detection result around a non-null matrix.
 */
#include "Common/DetectorResult.h"

#include "Exceptions.h"

namespace ruvqr::Common {

TDetectorResult::TDetectorResult(std::unique_ptr<TBitMatrix> bits, TResultPointArray points)
    : Fbits(std::move(bits)), Fpoints(std::move(points)) {
  // The moved-from parameter is already null, so the member is tested.
  if (!Fbits)
    throw EArgumentException("Bits must be non-null.");
}

} // namespace ruvqr::Common
