/*
 * Reads the six digits after a start guard, derives the two outer digits from their parity mask,
 * and tests the resulting 8-digit text through its 12-digit expansion. The same mask table lets a
 * start guard be ruled out beforehand. The end guard is searched from the given offset, beginning
 * with a white run.
 */
#include "OneD/UPCEReader.h"

#include <algorithm>
#include <numeric>

namespace ruvqr::OneD {

int TUPCEReader::DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                              std::string &resultString) {
  int lgPatternFound = 0;
  const int rowOffset = decodeSixParityDigits(row, startRange[1], resultString, lgPatternFound);
  if (rowOffset < 0)
    return -1;

  // Number system and check digit from the parity of the six digits.
  for (int numSys = 0; numSys <= 1; ++numSys)
    for (int d = 0; d < 10; ++d)
      if (NUMBER_SYSTEM_PARITIES[static_cast<std::size_t>(numSys)][static_cast<std::size_t>(d)] ==
          lgPatternFound) {
        // The 20 masks all differ, so at most one pair fits: 52 (binary 110100, digits 0, 1 and 3
        // in set B) gives system 0 and check digit 1.
        resultString.insert(resultString.begin(), static_cast<char>('0' + numSys));
        resultString += static_cast<char>('0' + d);
        return rowOffset;
      }
  return -1;
}

bool TUPCEReader::leftParitiesPossible(int parities) const {
  for (const auto &system : NUMBER_SYSTEM_PARITIES)
    if (std::find(system.begin(), system.end(), parities) != system.end())
      return true;
  return false;
}

std::optional<TGuardRange> TUPCEReader::readEndGuard(const IBitArray &row, int endStart) {
  return findGuardPattern(row, endStart, true, UPCE_END_GUARD());
}

bool TUPCEReader::verifyCheckDigit(const std::string &s) {
  // A text that is not 8 long, as when the row ended early, expands to an empty one, which fails
  // the test.
  return standardCheckDigitValid(convertUPCEtoUPCA(s));
}

std::string TUPCEReader::convertUPCEtoUPCA(const std::string &upce) {
  if (upce.size() != 8)
    return {};
  const std::string m = upce.substr(1, 6);
  std::string result;
  result.reserve(12);
  result += upce[0];
  const char lastChar = m[5];
  // The sixth digit tells where zeros were dropped: 04252614 has 1 there, so 0, 42, 1, 0000, 526
  // and 4 join to 042100005264.
  switch (lastChar) {
  case '0':
  case '1':
  case '2':
    result += m.substr(0, 2);
    result += lastChar;
    result += "0000";
    result += m.substr(2, 3);
    break;
  case '3':
    result += m.substr(0, 3);
    result += "00000";
    result += m.substr(3, 2);
    break;
  case '4':
    result += m.substr(0, 4);
    result += "00000";
    result += m[4];
    break;
  default:
    result += m.substr(0, 5);
    result += "0000";
    result += lastChar;
    break;
  }
  result += upce[7];
  return result;
}

} // namespace ruvqr::OneD
