/*
 * Decides whether a new sighting belongs to a known finder pattern and merges it into a running
 * average, leaving the old pattern unchanged and returning a new one.
 */
#include "QrCode/Internal/FinderPattern.h"

#include "Exceptions.h"

#include <cmath>
#include <utility>

namespace ruvqr::QrCode::Internal {

bool TFinderPattern::matchesCentre(float moduleSize, float row, float column) const {
  // The tolerance is the new sighting's module size, applied to each axis separately.
  if (std::fabs(row - y()) > moduleSize || std::fabs(column - x()) > moduleSize) {
    return false;
  }
  const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
  // With a stored size of 3, a sighting of 6 still matches and 6.5 does not; the one-pixel
  // allowance matters only for stored sizes below 1.
  return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
}

std::shared_ptr<TFinderPattern> TFinderPattern::averagedWith(float row, float column,
                                                             float newModuleSize) const {
  // The old centre weighs as much as its count: x 10 seen twice, then 13, gives (20 + 13) / 3 = 11
  // with count 3.
  const double n = Fcount;
  const auto combinedX = static_cast<float>((n * x() + column) / (n + 1.0));
  const auto combinedY = static_cast<float>((n * y() + row) / (n + 1.0));
  const auto combinedModuleSize =
      static_cast<float>((n * FestimatedModuleSize + newModuleSize) / (n + 1.0));
  return std::make_shared<TFinderPattern>(combinedX, combinedY, combinedModuleSize, Fcount + 1);
}

namespace TFinderPatternHelpers {

std::shared_ptr<IFinderPattern> CreateFinderPattern(float posX, float posY,
                                                    float estimatedModuleSize) {
  return std::make_shared<TFinderPattern>(posX, posY, estimatedModuleSize, 1);
}

std::shared_ptr<IFinderPattern> CreateFinderPattern(float posX, float posY,
                                                    float estimatedModuleSize, std::int32_t count) {
  return std::make_shared<TFinderPattern>(posX, posY, estimatedModuleSize, count);
}

void orderBestPatterns(TFinderPatternArray &patterns) {
  TResultPointHelpers::orderBestPatternsOf(patterns, "orderBestPatterns needs three patterns");
}

} // namespace TFinderPatternHelpers

} // namespace ruvqr::QrCode::Internal
