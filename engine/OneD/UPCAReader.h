#pragma once
// UPC-A: read as an EAN-13 symbol whose implied first digit is 0. Every call
// goes to an EAN-13 reader of its own; a result starting with 0 loses that
// digit and becomes UPC_A, any other EAN-13 result is returned unchanged.

#include "OneD/EAN13Reader.h"

namespace ruvqr::OneD {

class TUPCAReader : public TUPCEANReader {
public:
  using TUPCEANReader::decode;

  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override;
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, IBitArray &row,
                                         const TDecodeHints *hints) override;
  std::unique_ptr<TReadResult> DoDecodeRow(int rowNumber, const IBitArray &row,
                                           const TGuardRange &startGuardRange,
                                           const TDecodeHints *hints) override;
  int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                   std::string &resultString) override;
  TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_A; }

private:
  static std::unique_ptr<TReadResult> toUpcA(std::unique_ptr<TReadResult> result);

  TEAN13Reader ean13Reader;
};

} // namespace ruvqr::OneD
