#pragma once
// EAN-8: four digits, the middle guard, four digits; all from number set A
// (left) and C (right), no implied digit.

#include "OneD/UPCEANReader.h"

namespace ruvqr::OneD {

class TEAN8Reader : public TUPCEANReader {
public:
  int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                   std::string &resultString) override;
  TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_8; }

protected:
  int leftDigitsNeeded() const override { return 4; }
};

} // namespace ruvqr::OneD
