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
  // Every EAN-13 symbol of the pass (as UPC-A where the first digit is 0),
  // noted on the bitmap so that an EAN-13 reader does not make the pass again.
  TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                  TReadPass pass) override;
  using TUPCEANReader::decodeRow;
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;
  std::unique_ptr<TReadResult> DoDecodeRow(int rowNumber, const IBitArray &row,
                                           const TGuardRange &startGuardRange,
                                           const TDecodeHints *hints) override;
  int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                   std::string &resultString) override;
  TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_A; }

protected:
  // The reads are the EAN-13 reader's: what is asked about the last one
  // (whether it stands alone, where it lies, where its add-on is) goes to it.
  bool lastReadStandsAlone() const override { return ean13Reader.lastReadStandsAlone(); }
  std::optional<TReadSpan> lastReadSpan() const override { return ean13Reader.lastReadSpan(); }
  std::optional<TAddOnPlace> lastAddOnPlace() const override {
    return ean13Reader.lastAddOnPlace();
  }
  bool addOnAt(int rowNumber, const IBitArray &row, const TAddOnPlace &place,
               std::string_view text) override {
    return ean13Reader.addOnAt(rowNumber, row, place, text);
  }

private:
  static std::unique_ptr<TReadResult> toUpcA(std::unique_ptr<TReadResult> result);

  TEAN13Reader ean13Reader;
};

} // namespace ruvqr::OneD
