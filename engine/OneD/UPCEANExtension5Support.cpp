/*
 * Reads a five-digit add-on behind a known guard, checks it and turns its digits into a price
 * text. decodeRow calls readFiveDigits first, which fills the shared digit string; the price is
 * formatted from that string only after the parity pattern and the checksum agree.
 */
#include "OneD/UPCEANExtension5Support.h"

#include "OneD/UPCEANAddOnDigits.h"

#include <array>

namespace ruvqr::OneD {

namespace {

// Entry c: the set-B mask of the five digits (bit 4 - i for digit i) when the
// add-on's check value is c.
constexpr std::array<int, 10> FIVE_DIGIT_PARITIES{24, 20, 18, 17, 12, 6, 3, 10, 9, 5};

} // namespace

// Positions count from the right, so the weights match the header's formula for an odd length such
// as five. For 52495 the first loop gives 9 + 2 = 11, times 3 is 33; adding 5 + 4 + 5 gives 47,
// times 3 is 141, so the result is 1.
int TUPCEANExtension5Support::fiveDigitChecksum(const std::string &s) {
  const int length = static_cast<int>(s.size());
  for (const char c : s)
    if (c < '0' || c > '9')
      return -1;
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2)
    sum += s[static_cast<std::size_t>(i)] - '0';
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2)
    sum += s[static_cast<std::size_t>(i)] - '0';
  // This multiplies both groups, which is how the first one reaches a weight of 9.
  sum *= 3;
  return sum % 10;
}

std::string TUPCEANExtension5Support::formatSuggestedPrice(const std::string &raw) {
  if (raw.size() != 5)
    return {};
  std::string currency;
  switch (raw[0]) {
  case '0':
    currency = "\xC2\xA3"; // pound sign
    break;
  case '5':
    currency = "$";
    break;
  case '9':
    // The special codes must be caught before the amount is worked out, or 99990 would come out as
    // 99.90. Other codes starting with 9 get a plain amount without a currency.
    if (raw == "90000")
      return {};
    if (raw == "99991")
      return "0.00";
    if (raw == "99990")
      return "Used";
    break;
  default:
    break;
  }
  int amount = 0;
  for (std::size_t i = 1; i < 5; ++i) {
    if (raw[i] < '0' || raw[i] > '9')
      return {};
    amount = amount * 10 + (raw[i] - '0');
  }
  // The padding keeps two decimals: 00105 gives an amount of 105 and ends in 1.05, not 1.5.
  const int hundredths = amount % 100;
  return currency + std::to_string(amount / 100) + "." + (hundredths < 10 ? "0" : "") +
         std::to_string(hundredths);
}

int TUPCEANExtension5Support::readFiveDigits(const IBitArray &row,
                                             const std::array<int, 2> &startRange) {
  int lgPatternFound = 0;
  const int rowOffset =
      readAddOnDigits(row, startRange[1], 5, counters, resultString, lgPatternFound);
  if (rowOffset < 0)
    return -1;
  // Each mask in the table has exactly two set-B digits, so a read with more or fewer fails before
  // its checksum matters.
  int checkValue = -1;
  for (int c = 0; c < 10; ++c)
    if (FIVE_DIGIT_PARITIES[static_cast<std::size_t>(c)] == lgPatternFound) {
      checkValue = c;
      break;
    }
  // For 52495 the checksum 1 needs mask 20, binary 10100: the first and third digits from set B.
  if (checkValue < 0 || fiveDigitChecksum(resultString) != checkValue)
    return -1;
  return rowOffset;
}

std::unique_ptr<TReadResult>
TUPCEANExtension5Support::decodeRow(int rowNumber, const IBitArray &row,
                                    const std::array<int, 2> &extensionStartRange) {
  const int end = readFiveDigits(row, extensionStartRange);
  if (end < 0)
    return nullptr;
  const auto y = static_cast<float>(rowNumber);
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>((extensionStartRange[0] + extensionStartRange[1]) / 2), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>(end), y)};
  auto result = std::make_unique<TReadResult>(resultString, TBytes{}, std::move(points),
                                              TBarcodeFormat::UPC_EAN_EXTENSION);
  // The entry is written even when the price is empty, as for 90000.
  result->putMetadata(TResultMetadataType::SUGGESTED_PRICE,
                      TResultMetaData::CreateStringMetadata(formatSuggestedPrice(resultString)));
  return result;
}

} // namespace ruvqr::OneD
