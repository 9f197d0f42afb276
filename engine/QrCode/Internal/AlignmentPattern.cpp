/*
 * Decides whether two sightings of an alignment pattern belong together and merges them by plain
 * averaging. The position tolerance comes from the new sighting's module size, and the size
 * tolerance from the stored one.
 */
#include "QrCode/Internal/AlignmentPattern.h"

#include <cmath>

namespace ruvqr::QrCode::Internal {

bool TAlignmentPattern::matchesCentre(float moduleSize, float row, float column) const {
  if (std::fabs(row - y()) > moduleSize || std::fabs(column - x()) > moduleSize) {
    return false;
  }
  const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
  // The second test lets large patterns differ by more than a pixel: a stored size of 3 accepts
  // 5.5, as the difference of 2.5 is above 1 but not above 3.
  return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
}

std::shared_ptr<TAlignmentPattern> TAlignmentPattern::averagedWith(float row, float column,
                                                                   float newModuleSize) const {
  const float combinedX = (x() + column) / 2.0f;
  const float combinedY = (y() + row) / 2.0f;
  const float combinedModuleSize = (FestimatedModuleSize + newModuleSize) / 2.0f;
  return std::make_shared<TAlignmentPattern>(combinedX, combinedY, combinedModuleSize);
}

namespace TAlignmentPatternHelpers {

std::shared_ptr<IAlignmentPattern> CreateAlignmentPattern(float posX, float posY,
                                                          float estimatedModuleSize) {
  return std::make_shared<TAlignmentPattern>(posX, posY, estimatedModuleSize);
}

} // namespace TAlignmentPatternHelpers

} // namespace ruvqr::QrCode::Internal
