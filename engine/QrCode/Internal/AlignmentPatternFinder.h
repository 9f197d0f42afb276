#pragma once
// Looks for the bottom-right alignment pattern of a QR symbol inside a small
// window around its expected position: rows from the middle of the window
// outwards, white-black-white runs of one module each, confirmed down the
// column through the centre.

#include "Common/BitMatrix.h"
#include "QrCode/Internal/AlignmentPattern.h"
#include "ResultPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TAlignmentPatternFinder {
public:
  // Run lengths across the pattern's centre: white, black centre, white.
  using TStateCount = std::array<std::int32_t, 3>;

  // Searches columns startX .. startX + width - 1 and rows startY .. startY +
  // height - 1 of the image (borrowed; must outlive the finder). moduleSize is
  // the size estimated from the finder patterns.
  TAlignmentPatternFinder(const TBitMatrix &image, std::int32_t startX, std::int32_t startY,
                          std::int32_t width, std::int32_t height, float moduleSize,
                          TResultPointCallback resultPointCallback);
  // The same for a symbol seen at a slant, where a row and a column through
  // the pattern's centre cross its modules at different lengths: each run
  // along a row is expected rowModuleSize pixels long, each run down a
  // column columnModuleSize pixels. With both equal this is the finder
  // above.
  TAlignmentPatternFinder(const TBitMatrix &image, std::int32_t startX, std::int32_t startY,
                          std::int32_t width, std::int32_t height, float rowModuleSize,
                          float columnModuleSize, TResultPointCallback resultPointCallback);
  TAlignmentPatternFinder(const TAlignmentPatternFinder &) = delete;
  TAlignmentPatternFinder &operator=(const TAlignmentPatternFinder &) = delete;

  // The pattern seen twice first (averaged over both sightings), else the
  // first one seen once, else nullptr.
  std::shared_ptr<IAlignmentPattern> find();

  // Whether the three runs along a row are each one module long, within
  // half a module.
  bool hasAlignmentRatios(const TStateCount &stateCount) const;
  static float centreFromRunEnd(const TStateCount &stateCount, std::int32_t end);

private:
  float checkVertical(std::int32_t startRow, std::int32_t centreColumn, std::int32_t maxCount,
                      std::int32_t expectedTotal);
  std::shared_ptr<IAlignmentPattern> registerCandidate(const TStateCount &stateCount,
                                                       std::int32_t row, std::int32_t endColumn);

  const TBitMatrix *image;
  std::vector<std::shared_ptr<IAlignmentPattern>> possibleCenters;
  std::int32_t startX;
  std::int32_t startY;
  std::int32_t width;
  std::int32_t height;
  float moduleSize; // along a row
  float columnModuleSize;
  TStateCount crossCheckStateCount{};
  TResultPointCallback resultPointCallback;
};

} // namespace ruvqr::QrCode::Internal
