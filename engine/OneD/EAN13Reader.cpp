/*
 * Reads the digits of an EAN-13 symbol from a row and derives the first digit from the number sets
 * of the left half. The pass methods consult the work noted on the bitmap before handing over to
 * the base class, so a pass already known to be fruitless is skipped.
 */
#include "OneD/EAN13Reader.h"

#include <algorithm>
#include <numeric>

namespace ruvqr::OneD {

std::unique_ptr<TReadResult> TEAN13Reader::decodePass(TBinaryBitmap &image,
                                                      const TDecodeHints *hints, TReadPass pass) {
  const int passNumber = static_cast<int>(pass);
  if (image.FoundNothingBefore(DIGITS_WORK, passNumber, hints))
    return nullptr;
  auto result = TUPCEANReader::decodePass(image, hints, pass);
  // Only a failed pass is noted here; a successful one leaves no note.
  if (!result)
    image.NoteMade(DIGITS_WORK, passNumber, hints, false);
  return result;
}

TReadResults TEAN13Reader::decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                              TReadPass pass) {
  if (image.MadeBefore(ALL_SYMBOLS_WORK, static_cast<int>(pass), hints))
    return {};
  return TUPCEANReader::decodeMultiplePass(image, hints, pass);
}

bool TEAN13Reader::leftParitiesPossible(int parities) const {
  return std::find(FIRST_DIGIT_PARITIES.begin(), FIRST_DIGIT_PARITIES.end(), parities) !=
         FIRST_DIGIT_PARITIES.end();
}

int TEAN13Reader::DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                               std::string &resultString) {
  std::vector<std::int32_t> &counters = digitCounters;
  const int end = row.Size();
  int lgPatternFound = 0;
  // Each left digit sets a bit in the mask when it comes from set B.
  int rowOffset = decodeSixParityDigits(row, startRange[1], resultString, lgPatternFound);
  if (rowOffset < 0)
    return -1;

  // The first digit, from the parity of the six left-hand digits.
  int firstDigit = -1;
  // A mask of 25 (binary 011001) means digits 1, 2 and 5, counted from 0, came from set B; it
  // stands at entry 5, so the first digit is 5.
  for (int d = 0; d < 10; ++d)
    if (FIRST_DIGIT_PARITIES[static_cast<std::size_t>(d)] == lgPatternFound) {
      firstDigit = d;
      break;
    }
  if (firstDigit < 0)
    return -1;
  // The text must be empty on entry for this digit to come first.
  resultString.insert(resultString.begin(), static_cast<char>('0' + firstDigit));

  const auto middleRange = findGuardPattern(row, rowOffset, true, MIDDLE_GUARD());
  if (!middleRange)
    return -1;
  rowOffset = (*middleRange)[1];

  for (int x = 0; x < 6 && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!decodeDigit(row, counters, rowOffset, SET_A_PATTERNS(), bestMatch))
      return -1;
    resultString += static_cast<char>('0' + bestMatch);
    rowOffset += noteDigit(counters, SET_A_PATTERNS(), bestMatch);
  }
  return rowOffset;
}

} // namespace ruvqr::OneD
