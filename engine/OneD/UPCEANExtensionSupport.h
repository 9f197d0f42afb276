#pragma once
// The 2- or 5-digit add-on printed to the right of an EAN/UPC symbol: finds
// its start guard and reads it as five digits, else as two.

#include "Common/BitArray.h"
#include "OneD/UPCEANExtension2Support.h"
#include "OneD/UPCEANExtension5Support.h"
#include "ReadResult.h"

#include <memory>

namespace ruvqr::OneD {

class TUPCEANExtensionSupport {
public:
  // The add-on whose guard (bar, space, double bar) is the first one found
  // from `rowOffset`, the end of the main symbol's end guard; nullptr if
  // there is none or it does not read.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, int rowOffset);
  // The same with the add-on's guard starting at most `maxGap` pixels after
  // `rowOffset` and the add-on followed by `quietZone` pixels of white
  // inside the row. A 5-digit add-on read as two digits fails here: its
  // third digit follows where the quiet zone should be, or, where the
  // frame cut it off, the row ends there.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, int rowOffset,
                                         int maxGap, float quietZone);

private:
  TUPCEANExtension5Support fiveSupport;
  TUPCEANExtension2Support twoSupport;
};

} // namespace ruvqr::OneD
