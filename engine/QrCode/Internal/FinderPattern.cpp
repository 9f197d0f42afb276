#include "QrCode/Internal/FinderPattern.h"

#include "Exceptions.h"

#include <cmath>
#include <utility>

namespace ruvqr::QrCode::Internal {

bool TFinderPattern::matchesCentre(float moduleSize, float row, float column) const {
  if (std::fabs(row - y()) > moduleSize || std::fabs(column - x()) > moduleSize) {
    return false;
  }
  const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
  return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
}

std::shared_ptr<TFinderPattern> TFinderPattern::averagedWith(float row, float column,
                                                             float newModuleSize) const {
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
  if (patterns.size() != 3 || !patterns[0] || !patterns[1] || !patterns[2]) {
    throw EArgumentException("orderBestPatterns needs three patterns");
  }
  const float zeroOneDistance = TResultPointHelpers::distance(*patterns[0], *patterns[1]);
  const float oneTwoDistance = TResultPointHelpers::distance(*patterns[1], *patterns[2]);
  const float zeroTwoDistance = TResultPointHelpers::distance(*patterns[0], *patterns[2]);

  std::shared_ptr<IFinderPattern> pointA;
  std::shared_ptr<IFinderPattern> pointB;
  std::shared_ptr<IFinderPattern> pointC;
  if (oneTwoDistance >= zeroOneDistance && oneTwoDistance >= zeroTwoDistance) {
    pointB = patterns[0];
    pointA = patterns[1];
    pointC = patterns[2];
  } else if (zeroTwoDistance >= oneTwoDistance && zeroTwoDistance >= zeroOneDistance) {
    pointB = patterns[1];
    pointA = patterns[0];
    pointC = patterns[2];
  } else {
    pointB = patterns[2];
    pointA = patterns[0];
    pointC = patterns[1];
  }

  // Cross product of B->C and B->A. With y growing downwards it is positive
  // when A lies below B and C to its right in an upright symbol.
  const double bx = pointB->x();
  const double by = pointB->y();
  const auto turn = static_cast<float>((pointC->x() - bx) * (pointA->y() - by) -
                                       (pointC->y() - by) * (pointA->x() - bx));
  if (turn < 0.0f || std::isnan(turn)) {
    std::swap(pointA, pointC);
  }
  patterns[0] = pointA;
  patterns[1] = pointB;
  patterns[2] = pointC;
}

} // namespace TFinderPatternHelpers

} // namespace ruvqr::QrCode::Internal
