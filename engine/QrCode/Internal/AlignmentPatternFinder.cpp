/*
 * Scans the window row by row for white-black-white runs of one module each, and tests each hit
 * again down the column through its centre. find counts the runs and hands matching triples to
 * registerCandidate, which uses checkVertical for the row coordinate. A candidate that passes both
 * tests is stored; a second sighting close to a stored one ends the search with the average of the
 * two. Row runs are measured against moduleSize, column runs against columnModuleSize.
 */
#include "QrCode/Internal/AlignmentPatternFinder.h"

#include "Common/Detector/MathUtils.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace ruvqr::QrCode::Internal {

namespace {

// Whether each of the three runs is one module long, within half a module.
bool runsOfOneModule(const TAlignmentPatternFinder::TStateCount &stateCount, float moduleSize) {
  const float maxVariance = moduleSize / 2.0f;
  for (const std::int32_t count : stateCount) {
    // The bound is strict: at module size 4, runs of 3 to 5 pass while 2 and 6 fail. A run of 0 is
    // never accepted, so incomplete triples fail here. The negated comparison also rejects NaN.
    if (!(std::fabs(moduleSize - static_cast<float>(count)) < maxVariance)) {
      return false;
    }
  }
  return true;
}

} // namespace

TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix &image, std::int32_t startX,
                                                 std::int32_t startY, std::int32_t width,
                                                 std::int32_t height, float moduleSize,
                                                 TResultPointCallback resultPointCallback)
    : TAlignmentPatternFinder(image, startX, startY, width, height, moduleSize, moduleSize,
                              std::move(resultPointCallback)) {}

TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix &image, std::int32_t startX,
                                                 std::int32_t startY, std::int32_t width,
                                                 std::int32_t height, float rowModuleSize,
                                                 float columnModuleSize,
                                                 TResultPointCallback resultPointCallback)
    : image(&image), startX(startX), startY(startY), width(width), height(height),
      moduleSize(rowModuleSize), columnModuleSize(columnModuleSize),
      resultPointCallback(std::move(resultPointCallback)) {
  possibleCenters.reserve(5);
}

bool TAlignmentPatternFinder::hasAlignmentRatios(const TStateCount &stateCount) const {
  return runsOfOneModule(stateCount, moduleSize);
}

float TAlignmentPatternFinder::centreFromRunEnd(const TStateCount &stateCount, std::int32_t end) {
  // The end is exclusive, one past the last white pixel. White 10..13, black 14..17 and white
  // 18..21 give end 22 and centre 22 - 4 - 2 = 16, the middle of the black run in edge
  // coordinates.
  const auto centre = static_cast<float>((end - stateCount[2]) - stateCount[1] / 2.0);
  return std::isnan(centre) ? -1.0f : centre;
}

float TAlignmentPatternFinder::checkVertical(std::int32_t startRow, std::int32_t centreColumn,
                                             std::int32_t maxCount, std::int32_t expectedTotal) {
  const std::int32_t maxI = image->height();
  // The counts live in a member that each call overwrites, so two threads must not search with the
  // same finder.
  TStateCount &stateCount = crossCheckStateCount;
  stateCount.fill(0);

  std::int32_t i = startRow;
  while (i >= 0 && image->getBit(centreColumn, i) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    --i;
  }
  // Black that reaches the image's top row has no white ring above it, so it cannot be a centre
  // module.
  if (i < 0 || stateCount[1] > maxCount) {
    return -1.0f;
  }
  while (i >= 0 && !image->getBit(centreColumn, i) && stateCount[0] <= maxCount) {
    ++stateCount[0];
    --i;
  }
  if (stateCount[0] > maxCount) {
    return -1.0f;
  }

  // The start row was counted on the way up; going down begins one below it and keeps adding to
  // the same black run.
  i = startRow + 1;
  while (i < maxI && image->getBit(centreColumn, i) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    ++i;
  }
  if (i == maxI || stateCount[1] > maxCount) {
    return -1.0f;
  }
  // White may run to the bottom edge of the image, unlike black; i ends one past the run, which is
  // the end that centreFromRunEnd needs.
  while (i < maxI && !image->getBit(centreColumn, i) && stateCount[2] <= maxCount) {
    ++stateCount[2];
    ++i;
  }
  if (stateCount[2] > maxCount) {
    return -1.0f;
  }

  const std::int32_t total = stateCount[0] + stateCount[1] + stateCount[2];
  if (columnModuleSize == moduleSize) {
    // Integer form of a 40 percent limit: with 12 expected, a total off by 4 passes (20 < 24) and
    // one off by 5 fails (25 >= 24).
    if (5 * std::abs(total - expectedTotal) >= 2 * expectedTotal) {
      return -1.0f;
    }
  } else {
    // The row's total in column pixels.
    const float expected = static_cast<float>(expectedTotal) * columnModuleSize / moduleSize;
    if (!(5.0f * std::fabs(static_cast<float>(total) - expected) < 2.0f * expected)) {
      return -1.0f;
    }
  }
  // The result is a row coordinate, because the runs were counted down the column and i is a row.
  return runsOfOneModule(stateCount, columnModuleSize) ? centreFromRunEnd(stateCount, i) : -1.0f;
}

std::shared_ptr<IAlignmentPattern>
TAlignmentPatternFinder::registerCandidate(const TStateCount &stateCount, std::int32_t row,
                                           std::int32_t endColumn) {
  const std::int32_t total = stateCount[0] + stateCount[1] + stateCount[2];
  const float centreColumn = centreFromRunEnd(stateCount, endColumn);
  if (centreColumn == -1.0f) {
    return nullptr;
  }
  // Each run down the column may be up to twice the centre run along the
  // row, scaled to the column's module size.
  std::int32_t maxCount = 2 * stateCount[1];
  // Rounding up keeps the limit from falling below the scaled length: a centre run of 4 with
  // module sizes 4 along the row and 6 down the column gives 8 * 6 / 4 = 12.
  if (columnModuleSize != moduleSize) {
    maxCount = static_cast<std::int32_t>(
        std::ceil(static_cast<float>(maxCount) * columnModuleSize / moduleSize));
  }
  const float centreRow =
      checkVertical(row, Common::Detector::MathUtils::floor(centreColumn), maxCount, total);
  if (centreRow == -1.0f) {
    return nullptr;
  }
  const auto estimatedModuleSize = static_cast<float>(total / 3.0);
  for (const auto &center : possibleCenters) {
    // The averaged pattern is returned without replacing the stored one, since a non-null result
    // makes find stop at once.
    if (center->matchesCentre(estimatedModuleSize, centreRow, centreColumn)) {
      return center->averagedWith(centreRow, centreColumn, estimatedModuleSize);
    }
  }
  auto point = TAlignmentPatternHelpers::CreateAlignmentPattern(centreColumn, centreRow,
                                                                estimatedModuleSize);
  possibleCenters.push_back(point);
  if (resultPointCallback) {
    resultPointCallback(point);
  }
  // Null covers both a rejected candidate and a newly stored one; find keeps scanning in either
  // case.
  return nullptr;
}

std::shared_ptr<IAlignmentPattern> TAlignmentPatternFinder::find() {
  const std::int32_t maxJ = startX + width;
  // With startY 10 and height 5 the rows are 12, 11, 13, 10, 14; with height 4 they are 12, 11,
  // 13, 10. Each row of the window is visited once.
  const std::int32_t middleI = startY + (height >> 1);
  TStateCount stateCount{};
  for (std::int32_t n = 0; n < height; ++n) {
    // Rows from the middle outwards: middle, middle - 1, middle + 1, ...
    const std::int32_t k = (n + 1) >> 1;
    const std::int32_t i = middleI + ((n & 1) == 0 ? k : -k);
    stateCount.fill(0);
    std::int32_t j = startX;
    // A white run cut by the window's left edge is not counted.
    while (j < maxJ && !image->getBit(j, i)) {
      ++j;
    }
    // Counting starts on a black pixel, so the first triple of a row has a leading white run of 0
    // and fails the ratio test.
    std::int32_t currentState = 0;
    for (; j < maxJ; ++j) {
      if (image->getBit(j, i)) {
        if (currentState == 1) {
          ++stateCount[1];
        } else if (currentState == 2) {
          if (hasAlignmentRatios(stateCount)) {
            if (auto confirmed = registerCandidate(stateCount, i, j)) {
              return confirmed;
            }
          }
          // The trailing white run may be the leading one of the next triple, so it moves to the
          // front, and the current black pixel starts the new centre run.
          stateCount[0] = stateCount[2];
          stateCount[1] = 1;
          stateCount[2] = 0;
          currentState = 1;
        } else {
          currentState = 1;
          ++stateCount[1];
        }
      } else {
        if (currentState == 1) {
          currentState = 2;
        }
        ++stateCount[currentState];
      }
    }
    // A white run that touches the window's right edge has no black pixel after it to trigger the
    // test, so the last triple is tested here with maxJ as its exclusive end.
    if (hasAlignmentRatios(stateCount)) {
      if (auto confirmed = registerCandidate(stateCount, i, maxJ)) {
        return confirmed;
      }
    }
  }
  // A pattern seen only once is better than none.
  return possibleCenters.empty() ? nullptr : possibleCenters.front();
}

} // namespace ruvqr::QrCode::Internal
