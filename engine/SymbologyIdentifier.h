#pragma once
// AIM symbology identifiers (ISO/IEC 15424): the three characters "]" + code
// character + modifier that a reader sends ahead of the data to say which
// symbology was read and what options the symbol used. Each symbology's
// modifier rules come from its own standard; the table below states them.

#include "BarcodeFormat.h"

#include <string>
#include <string_view>

namespace ruvqr {

// Where a symbol's first FNC1 stands. First position marks GS1 data; second
// position (after one letter or two digits) marks an industry format whose
// application indicator is that letter or pair of digits.
enum class TFnc1Position { None, First, Second };

class TSymbologyIdentifier {
public:
  // QR Code (ISO/IEC 18004), model 2: ]Q1 plain, ]Q2 with ECI, ]Q3 FNC1
  // first, ]Q4 ECI and FNC1 first, ]Q5 FNC1 second, ]Q6 ECI and FNC1 second.
  static std::string qrCode(bool eci, TFnc1Position fnc1);
  // Data Matrix ECC 200 (ISO/IEC 16022): ]d1 plain, ]d2 FNC1 first (or fifth
  // after a structured-append header), ]d3 FNC1 second (or sixth), ]d4 ECI,
  // ]d5 ECI and FNC1 first, ]d6 ECI and FNC1 second.
  static std::string dataMatrix(bool eci, TFnc1Position fnc1);
  // Code 128 (ISO/IEC 15417): ]C0 plain, ]C1 FNC1 first (GS1-128), ]C2 FNC1
  // second.
  static std::string code128(TFnc1Position fnc1);
  // Code 39 (ISO/IEC 16388): ]A0 as read, ]A1 mod 43 check character
  // validated and transmitted, ]A3 validated and removed; 4 is added when
  // full ASCII conversion was applied (]A4, ]A5, ]A7).
  static std::string code39(bool checkValidated, bool checkTransmitted, bool fullAscii);
  // Code 93: ]G0 (its two check characters are always validated and
  // removed).
  static std::string code93();
  // Interleaved 2 of 5 (ISO/IEC 16390): ]I0 no check digit validated, ]I1
  // mod 10 check digit validated and transmitted, ]I3 validated and removed.
  static std::string itf(bool checkValidated, bool checkTransmitted);
  // EAN/UPC (ISO/IEC 15420): ]E0 EAN-13, UPC-A and UPC-E (sent as 13
  // digits), ]E4 EAN-8, ]E3 EAN-13, UPC-A or UPC-E sent together with its
  // add-on. An EAN-8 keeps ]E4 with an add-on: the combined packet ]E3 is
  // defined for the 13-digit symbols only. (]E1 and ]E2, an add-on sent
  // alone, do not occur: add-ons are read only behind their symbol.)
  static std::string upcEan(TBarcodeFormat format, bool withAddOn);

  // True for the identifiers whose data is GS1 element strings: ]C1, ]d2,
  // ]d5, ]Q3, ]Q4 (FNC1 first) and ]E0, ]E3, ]E4 (a GTIN).
  static bool carriesElementStrings(std::string_view identifier);
};

} // namespace ruvqr
