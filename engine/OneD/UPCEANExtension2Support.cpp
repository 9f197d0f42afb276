#include "OneD/UPCEANExtension2Support.h"

#include "OneD/UPCEANReader.h"

#include <numeric>

namespace ruvqr::OneD {

int TUPCEANExtension2Support::readTwoDigits(const IBitArray &row,
                                            const std::array<int, 2> &startRange) {
  std::fill(counters.begin(), counters.end(), 0);
  resultString.clear();
  const int end = row.Size();
  int rowOffset = startRange[1];
  int checkParity = 0;
  for (int x = 0; x < 2 && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::SET_AB_PATTERNS(),
                                    bestMatch))
      break;
    resultString += static_cast<char>('0' + bestMatch % 10);
    rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
    if (bestMatch >= 10)
      checkParity |= 1 << (1 - x);
    if (x != 1) {
      // The two-module separator (space, bar) before the next digit.
      rowOffset = row.getNextSet(rowOffset);
      rowOffset = row.getNextUnset(rowOffset);
    }
  }
  if (resultString.size() != 2)
    return -1;
  const int value = (resultString[0] - '0') * 10 + (resultString[1] - '0');
  if (value % 4 != checkParity)
    return -1;
  return rowOffset;
}

std::unique_ptr<TReadResult>
TUPCEANExtension2Support::decodeRow(int rowNumber, const IBitArray &row,
                                    const std::array<int, 2> &extensionStartRange) {
  const int end = readTwoDigits(row, extensionStartRange);
  if (end < 0)
    return nullptr;
  const auto y = static_cast<float>(rowNumber);
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>((extensionStartRange[0] + extensionStartRange[1]) / 2), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>(end), y)};
  auto result = std::make_unique<TReadResult>(resultString, TBytes{}, std::move(points),
                                              TBarcodeFormat::UPC_EAN_EXTENSION);
  result->putMetadata(TResultMetadataType::ISSUE_NUMBER,
                      TResultMetaData::CreateStringMetadata(resultString));
  return result;
}

} // namespace ruvqr::OneD
