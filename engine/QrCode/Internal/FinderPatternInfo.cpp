/*
 * Turns an ordered pattern array into named corners by position alone, sharing ownership of each
 * pattern.
 */
#include "QrCode/Internal/FinderPatternInfo.h"

#include "Exceptions.h"

namespace ruvqr::QrCode::Internal {

TFinderPatternInfo::TFinderPatternInfo(const TFinderPatternArray &patternCenters) {
  // Size is tested first, so a shorter array is never indexed.
  if (patternCenters.size() != 3 || !patternCenters[0] || !patternCenters[1] ||
      !patternCenters[2]) {
    throw EArgumentException("TFinderPatternInfo needs three patterns");
  }
  FbottomLeft = patternCenters[0];
  FtopLeft = patternCenters[1];
  FtopRight = patternCenters[2];
}

} // namespace ruvqr::QrCode::Internal
