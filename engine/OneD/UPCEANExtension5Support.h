#pragma once
// The 5-digit add-on (a suggested retail price).

#include "Common/BitArray.h"
#include "ReadResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::OneD {

class TUPCEANExtension5Support {
public:
  // The add-on for the guard at `extensionStartRange` (start, end): text of
  // five digits, format UPC_EAN_EXTENSION, metadata SUGGESTED_PRICE; nullptr
  // when the digits do not read or the parity and checksum do not agree.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row,
                                         const std::array<int, 2> &extensionStartRange);

  // 3 x (d0 + d2 + d4) + 9 x (d1 + d3), mod 10; -1 for a character that is
  // not a digit.
  static int fiveDigitChecksum(const std::string &s);
  // The price the five digits stand for: "$24.95" for 52495, "£1.99" for
  // 00199, "23.45" for 12345; "" for 90000, "0.00" for 99991, "Used" for
  // 99990.
  static std::string formatSuggestedPrice(const std::string &raw);

private:
  // The position after the fifth digit, or -1.
  int readFiveDigits(const IBitArray &row, const std::array<int, 2> &startRange);

  std::string resultString;
  std::vector<std::int32_t> counters = std::vector<std::int32_t>(4, 0);
};

} // namespace ruvqr::OneD
