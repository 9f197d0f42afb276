#pragma once
// The 2-digit add-on (an issue number).

#include "Common/BitArray.h"
#include "ReadResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::OneD {

class TUPCEANExtension2Support {
public:
  // The add-on for the guard at `extensionStartRange` (start, end): text of
  // two digits, format UPC_EAN_EXTENSION, metadata ISSUE_NUMBER; nullptr when
  // the digits do not read or their parity does not fit their value.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row,
                                         const std::array<int, 2> &extensionStartRange);

private:
  // The position after the second digit, or -1.
  int readTwoDigits(const IBitArray &row, const std::array<int, 2> &startRange);

  std::string resultString;
  std::vector<std::int32_t> counters = std::vector<std::int32_t>(4, 0);
};

} // namespace ruvqr::OneD
