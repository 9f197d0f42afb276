/*
 * Reads both halves of an EAN-8 symbol with one shared loop, moving a single row offset from the
 * start guard across the middle guard to the end of the last digit.
 */
#include "OneD/EAN8Reader.h"

#include <numeric>

namespace ruvqr::OneD {

int TEAN8Reader::DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                              std::string &resultString) {
  std::vector<std::int32_t> &counters = digitCounters;
  std::fill(counters.begin(), counters.end(), 0);
  const int end = row.Size();
  int rowOffset = startRange[1];

  const auto readFour = [&] {
    // A row that ends early stops the loop without failure, leaving fewer than four digits
    // appended.
    for (int x = 0; x < 4 && rowOffset < end; ++x) {
      int bestMatch = -1;
      if (!decodeDigit(row, counters, rowOffset, SET_A_PATTERNS(), bestMatch))
        return false;
      resultString += static_cast<char>('0' + bestMatch);
      rowOffset += noteDigit(counters, SET_A_PATTERNS(), bestMatch);
    }
    return true;
  };

  if (!readFour())
    return -1;
  const auto middleRange = findGuardPattern(row, rowOffset, true, MIDDLE_GUARD());
  if (!middleRange)
    return -1;
  rowOffset = (*middleRange)[1];
  if (!readFour())
    return -1;
  return rowOffset;
}

} // namespace ruvqr::OneD
