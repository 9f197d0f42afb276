#pragma once
// A finder pattern: one of the three concentric squares in the corners of a
// QR symbol, located by its centre, with the module size measured across it
// and the number of row scans that saw it.

#include "ResultPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TFinderPattern : public TResultPoint {
public:
  TFinderPattern(float posX, float posY, float estimatedModuleSize, std::int32_t count = 1)
      : TResultPoint(posX, posY), FestimatedModuleSize(estimatedModuleSize), Fcount(count) {}

  std::int32_t count() const { return Fcount; }
  void setCount(std::int32_t value) { Fcount = value; }
  float estimatedModuleSize() const { return FestimatedModuleSize; }

  // Whether a new sighting at (column, row) measuring moduleSize is this same
  // pattern: within one module of the centre, and of a similar module size.
  bool matchesCentre(float moduleSize, float row, float column) const;
  // A new pattern that merges one more sighting into the running average.
  std::shared_ptr<TFinderPattern> averagedWith(float row, float column, float newModuleSize) const;

private:
  float FestimatedModuleSize;
  std::int32_t Fcount;
};

// Patterns are handed around as shared pointers, like every result point.
using IFinderPattern = TFinderPattern;
using TFinderPatternArray = std::vector<std::shared_ptr<IFinderPattern>>;

namespace TFinderPatternHelpers {

std::shared_ptr<IFinderPattern> CreateFinderPattern(float posX, float posY,
                                                    float estimatedModuleSize);
std::shared_ptr<IFinderPattern> CreateFinderPattern(float posX, float posY,
                                                    float estimatedModuleSize, std::int32_t count);

// Reorders three patterns in place to bottom-left, top-left, top-right: the
// corner opposite the longest side is top-left, and the other two are put in
// the order that makes the turn bottom-left -> top-left -> top-right positive
// in image coordinates. Raises EArgumentException unless it gets three
// non-null patterns.
void orderBestPatterns(TFinderPatternArray &patterns);

} // namespace TFinderPatternHelpers

} // namespace ruvqr::QrCode::Internal
