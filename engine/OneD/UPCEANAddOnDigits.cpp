#include "OneD/UPCEANAddOnDigits.h"

#include "OneD/UPCEANReader.h"

#include <algorithm>
#include <numeric>

namespace ruvqr::OneD {

namespace {

// An add-on has only a weak check (two bits for two digits), so a digit
// counts only when its runs fit one table entry clearly better than any
// other: blurred bars one or two pixels wide can fit a neighbouring digit of
// the other parity almost as well (7 in set B read as 2 in set A leaves the
// two-digit check satisfied). The runner-up must deviate by at least
// ADD_ON_MARGIN_NUM / ADD_ON_MARGIN_DEN times the best entry's deviation.
constexpr std::int64_t ADD_ON_MARGIN_NUM = 4;
constexpr std::int64_t ADD_ON_MARGIN_DEN = 3;

bool clearBest(const std::vector<std::int32_t> &counters, int bestMatch) {
  const TPatternTable &patterns = TUPCEANReader::SET_AB_PATTERNS();
  const std::vector<int> runs(counters.begin(), counters.end());
  const int best = TOneDReader::patternVariance(runs, patterns[static_cast<std::size_t>(bestMatch)],
                                                TUPCEANReader::MAX_INDIVIDUAL_VARIANCE);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (static_cast<int>(i) == bestMatch)
      continue;
    const int other =
        TOneDReader::patternVariance(runs, patterns[i], TUPCEANReader::MAX_INDIVIDUAL_VARIANCE);
    if (other != TOneDReader::NO_MATCH &&
        std::int64_t{other} * ADD_ON_MARGIN_DEN < std::int64_t{best} * ADD_ON_MARGIN_NUM)
      return false;
  }
  return true;
}

} // namespace

int readAddOnDigits(const IBitArray &row, int rowOffset, int count,
                    std::vector<std::int32_t> &counters, std::string &digits, int &parities) {
  std::fill(counters.begin(), counters.end(), 0);
  digits.clear();
  parities = 0;
  const int end = row.Size();
  for (int x = 0; x < count && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::SET_AB_PATTERNS(),
                                    bestMatch) ||
        !clearBest(counters, bestMatch))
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
