#pragma once
// EAN-13: twelve digits between the guards; the thirteenth (first) digit is
// implied by which of the six left-hand digits come from number set B.

#include "OneD/UPCEANReader.h"

#include <array>

namespace ruvqr::OneD {

class TEAN13Reader : public TUPCEANReader {
  // The UPC-A reader reads through one of these and answers for its reads.
  friend class TUPCAReader;

public:
  using TUPCEANReader::decode;

  // Entry d: the set-B mask of the six left-hand digits (bit 5 - i for digit
  // i) when the first digit is d.
  static constexpr std::array<int, 10> FIRST_DIGIT_PARITIES{0, 11, 13, 14, 19, 25, 28, 21, 22, 26};

  // The work of this reader's passes, as noted on the bitmap: the
  // single-symbol passes and the several-symbols ones.
  static constexpr int DIGITS_WORK = 13;
  static constexpr int ALL_SYMBOLS_WORK = 113;

  // The passes of TUPCEANReader; a pass that an EAN-13 reader (the UPC-A
  // reader's own one included) already made on this bitmap with the same
  // hints and found nothing in is not made again.
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override;
  // Every symbol of a pass; not made when the UPC-A reader made the same
  // pass on this bitmap with the same hints: it handed out every EAN-13
  // symbol of it already (as UPC-A where the first digit is 0).
  TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                  TReadPass pass) override;
  int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                   std::string &resultString) override;
  TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_13; }

protected:
  int leftDigitsNeeded() const override { return 6; }
  // One of FIRST_DIGIT_PARITIES.
  bool leftParitiesPossible(int parities) const override;
};

} // namespace ruvqr::OneD
