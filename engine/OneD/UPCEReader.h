#pragma once
// UPC-E: six digits whose set-A/B parity carries the number system (0 or 1)
// and the check digit, closed by a six-module end guard. The text is the
// 8-digit form: number system, six digits, check digit.

#include "OneD/UPCEANReader.h"

#include <array>
#include <string>

namespace ruvqr::OneD {

class TUPCEReader : public TUPCEANReader {
public:
  // Entry [s][c]: the set-B mask of the six digits (bit 5 - i for digit i)
  // for number system s and check digit c.
  static constexpr std::array<std::array<int, 10>, 2> NUMBER_SYSTEM_PARITIES{
      {{56, 52, 50, 49, 44, 38, 35, 42, 41, 37}, {7, 11, 13, 14, 19, 25, 28, 21, 22, 26}}};

  int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                   std::string &resultString) override;
  TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_E; }

  // The 12-digit UPC-A number of an 8-digit UPC-E number; "" when `upce` is
  // not 8 characters long.
  static std::string convertUPCEtoUPCA(const std::string &upce);

protected:
  std::optional<TGuardRange> readEndGuard(const IBitArray &row, int endStart) override;
  bool verifyCheckDigit(const std::string &s) override;
  int leftDigitsNeeded() const override { return 6; }
  // One of NUMBER_SYSTEM_PARITIES.
  bool leftParitiesPossible(int parities) const override;
};

} // namespace ruvqr::OneD
