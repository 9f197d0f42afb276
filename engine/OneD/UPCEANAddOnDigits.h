#pragma once
// The digits of a 2- or 5-digit UPC/EAN add-on: each one in number set A or
// B, with a two-module separator (space, bar) between two digits.

#include "Common/BitArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvqr::OneD {

// Reads `count` add-on digits from `rowOffset` (just after the add-on's
// start guard), replacing `digits` with them. `parities` gets one bit per
// set-B digit, the first digit in bit count - 1. `counters` (four runs) is
// reused digit after digit. Returns the row position just after the last
// digit, or -1 when fewer than `count` digits match.
int readAddOnDigits(const IBitArray &row, int rowOffset, int count,
                    std::vector<std::int32_t> &counters, std::string &digits, int &parities);

} // namespace ruvqr::OneD
