#pragma once
// An alignment pattern: the 5x5 square (black ring, white ring, black centre
// module) that QR symbols of version 2 and up carry near the bottom-right
// corner, located by its centre.

#include "ResultPoint.h"

#include <memory>

namespace ruvqr::QrCode::Internal {

class TAlignmentPattern : public TResultPoint {
public:
  TAlignmentPattern(float posX, float posY, float estimatedModuleSize)
      : TResultPoint(posX, posY), FestimatedModuleSize(estimatedModuleSize) {}

  float estimatedModuleSize() const { return FestimatedModuleSize; }

  // Whether a new sighting at (column, row) measuring moduleSize is this same
  // pattern: within one module of the centre, and of a similar module size.
  bool matchesCentre(float moduleSize, float row, float column) const;
  // A new pattern halfway between this one and the new sighting.
  std::shared_ptr<TAlignmentPattern> averagedWith(float row, float column,
                                                  float newModuleSize) const;

private:
  float FestimatedModuleSize;
};

using IAlignmentPattern = TAlignmentPattern;

namespace TAlignmentPatternHelpers {

std::shared_ptr<IAlignmentPattern> CreateAlignmentPattern(float posX, float posY,
                                                          float estimatedModuleSize);

} // namespace TAlignmentPatternHelpers

} // namespace ruvqr::QrCode::Internal
