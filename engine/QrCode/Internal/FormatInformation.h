#pragma once
// The 15-bit QR format information: error-correction level and data-mask
// reference, protected by a BCH(15,5) code that corrects up to 3 bit errors.

#include "QrCode/Internal/ErrorCorrectionLevel.h"

#include <cstdint>
#include <memory>

namespace ruvqr::QrCode::Internal {

class TFormatInformation {
public:
  // formatInfo is the 5-bit format value: 2 level bits followed by 3 mask bits.
  explicit TFormatInformation(int formatInfo);

  // Decodes the two masked copies read from a symbol; nullptr when neither
  // lies within 3 bits of a valid word (also tried without the mask).
  static std::unique_ptr<TFormatInformation> decodeFormatInformation(int maskedFormatInfo1,
                                                                     int maskedFormatInfo2);

  // Number of the 32 bit positions in which a and b differ.
  static int numBitsDiffering(int a, int b);

  const TErrorCorrectionLevel &ErrorCorrectionLevel() const { return *FErrorCorrectionLevel; }
  uint8_t DataMask() const { return FDataMask; }

  bool Equals(const TFormatInformation &o) const {
    return FErrorCorrectionLevel == o.FErrorCorrectionLevel && FDataMask == o.FDataMask;
  }
  bool operator==(const TFormatInformation &o) const { return Equals(o); }
  int GetHashCode() const { return (FErrorCorrectionLevel->ordinal() << 3) | FDataMask; }

private:
  static std::unique_ptr<TFormatInformation> closestFormatInformation(int a, int b);

  const TErrorCorrectionLevel *FErrorCorrectionLevel;
  uint8_t FDataMask;
};

} // namespace ruvqr::QrCode::Internal
