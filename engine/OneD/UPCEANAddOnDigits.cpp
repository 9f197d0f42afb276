#include "OneD/UPCEANAddOnDigits.h"

#include "OneD/UPCEANReader.h"

#include <algorithm>
#include <numeric>

namespace ruvqr::OneD {

int readAddOnDigits(const IBitArray &row, int rowOffset, int count,
                    std::vector<std::int32_t> &counters, std::string &digits, int &parities) {
  std::fill(counters.begin(), counters.end(), 0);
  digits.clear();
  parities = 0;
  const int end = row.Size();
  for (int x = 0; x < count && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::SET_AB_PATTERNS(),
                                    bestMatch))
      return -1;
    digits += static_cast<char>('0' + bestMatch % 10);
    rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
    if (bestMatch >= 10)
      parities |= 1 << (count - 1 - x);
    if (x != count - 1) {
      // The separator before the next digit.
      rowOffset = row.getNextSet(rowOffset);
      rowOffset = row.getNextUnset(rowOffset);
    }
  }
  return static_cast<int>(digits.size()) == count ? rowOffset : -1;
}

} // namespace ruvqr::OneD
