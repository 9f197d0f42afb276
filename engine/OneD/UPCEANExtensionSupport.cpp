/*
 * Finds the guard of an add-on, tries the five-digit reader and then the two-digit one, and keeps
 * a result only if enough white follows it.
 */
#include "OneD/UPCEANExtensionSupport.h"

#include "OneD/UPCEANReader.h"

#include <cstdlib>

namespace ruvqr::OneD {

namespace {

// Bar, space, double-width bar.
const TPattern &ADD_ON_GUARD() {
  static const TPattern pattern{1, 1, 2};
  return pattern;
}

} // namespace

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber, const IBitArray &row,
                                                                int rowOffset) {
  // A gap limit as wide as the row rules out no guard, and a zero width asks for no white after
  // the add-on.
  return decodeRow(rowNumber, row, rowOffset, row.Size(), 0.0f);
}

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber, const IBitArray &row,
                                                                int rowOffset, int maxGap,
                                                                float quietZone) {
  const auto range = TUPCEANReader::findGuardPattern(row, rowOffset, false, ADD_ON_GUARD());
  // Only the first guard found is judged; when it lies too far away the search does not go on.
  if (!range || (*range)[0] - rowOffset > maxGap)
    return nullptr;
  const auto quietAfterEnd = [&](const TReadResult &addOn) {
    const TResultPointArray &points = addOn.resultPoints();
    return points.size() >= 2 && points[1] &&
           TUPCEANReader::quietAfter(row, static_cast<int>(points[1]->x()), quietZone);
  };
  // Five digits come first because the first two of them can satisfy the two-digit check by
  // chance. A five-digit read without its quiet zone still leaves the two-digit attempt open.
  if (auto result = fiveSupport.decodeRow(rowNumber, row, *range); result && quietAfterEnd(*result))
    return result;
  if (auto result = twoSupport.decodeRow(rowNumber, row, *range);
      result && quietAfterEnd(*result)) {
    return result;
  }
  return nullptr;
}

} // namespace ruvqr::OneD
