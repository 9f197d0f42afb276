#include "OneD/UPCEANExtensionSupport.h"

#include "OneD/UPCEANReader.h"

namespace ruvqr::OneD {

namespace {

// Bar, space, double-width bar.
const TPattern &ADD_ON_GUARD() {
  static const TPattern pattern{1, 1, 2};
  return pattern;
}

} // namespace

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber, const IBitArray &row,
                                                                int rowOffset) {
  const auto range = TUPCEANReader::findGuardPattern(row, rowOffset, false, ADD_ON_GUARD());
  if (!range)
    return nullptr;
  if (auto result = fiveSupport.decodeRow(rowNumber, row, *range))
    return result;
  return twoSupport.decodeRow(rowNumber, row, *range);
}

} // namespace ruvqr::OneD
