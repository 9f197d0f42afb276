/*
 * Reads a two-digit add-on behind a guard that has already been found, and accepts it only if the
 * number sets used for its digits agree with its value. The digits stay in a member between the
 * read and the building of the result, so one object serves one read at a time.
 */
#include "OneD/UPCEANExtension2Support.h"

#include "OneD/UPCEANAddOnDigits.h"

namespace ruvqr::OneD {

int TUPCEANExtension2Support::readTwoDigits(const IBitArray &row,
                                            const std::array<int, 2> &startRange) {
  int checkParity = 0;
  const int rowOffset = readAddOnDigits(row, startRange[1], 2, counters, resultString, checkParity);
  if (rowOffset < 0)
    return -1;
  const int value = (resultString[0] - '0') * 10 + (resultString[1] - '0');
  // The first digit's set-B flag is worth 2 and the second's 1. For 53 the remainder is 1, so only
  // the 3 may come from set B.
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
  // The second point marks the end of the add-on, and TUPCEANExtensionSupport starts its quiet
  // zone check there, so the order matters.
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
