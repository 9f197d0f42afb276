/*
 * Builds each identifier from a code character and one modifier digit. The matrix symbologies look
 * the digit up by ECI and FNC1 position, and the linear ones compute it from their check digit,
 * full ASCII or add-on options. carriesElementStrings compares whole identifiers, modifier
 * included.
 */
#include "SymbologyIdentifier.h"

#include <array>

namespace ruvqr {

namespace {

// The modifier becomes a single character, so it must stay within 0 to 9; the largest built here
// is 7.
std::string identifier(char code, int modifier) {
  return std::string{']', code, static_cast<char>('0' + modifier)};
}

// Serves both as the column of the modifier tables and, unchanged, as the Code 128 modifier.
int fnc1Index(TFnc1Position fnc1) {
  switch (fnc1) {
  case TFnc1Position::First:
    return 1;
  case TFnc1Position::Second:
    return 2;
  default:
    return 0;
  }
}

// Modifiers of the two matrix symbologies, by [ECI][FNC1 none/first/second].
constexpr std::array<std::array<int, 3>, 2> QR_MODIFIERS{{{1, 3, 5}, {2, 4, 6}}};
constexpr std::array<std::array<int, 3>, 2> DATA_MATRIX_MODIFIERS{{{1, 2, 3}, {4, 5, 6}}};

} // namespace

// ECI with FNC1 first picks row 1, column 1, which is 4, giving "]Q4".
std::string TSymbologyIdentifier::qrCode(bool eci, TFnc1Position fnc1) {
  return identifier('Q', QR_MODIFIERS[eci ? 1 : 0][static_cast<std::size_t>(fnc1Index(fnc1))]);
}

std::string TSymbologyIdentifier::dataMatrix(bool eci, TFnc1Position fnc1) {
  return identifier('d',
                    DATA_MATRIX_MODIFIERS[eci ? 1 : 0][static_cast<std::size_t>(fnc1Index(fnc1))]);
}

std::string TSymbologyIdentifier::code128(TFnc1Position fnc1) {
  return identifier('C', fnc1Index(fnc1));
}

std::string TSymbologyIdentifier::code39(bool checkValidated, bool checkTransmitted,
                                         bool fullAscii) {
  // checkTransmitted has no effect unless the check was validated. Validated, removed and full
  // ASCII gives 3 + 4, so "]A7".
  int modifier = checkValidated ? (checkTransmitted ? 1 : 3) : 0;
  if (fullAscii)
    modifier += 4;
  return identifier('A', modifier);
}

std::string TSymbologyIdentifier::code93() {
  return identifier('G', 0);
}

std::string TSymbologyIdentifier::itf(bool checkValidated, bool checkTransmitted) {
  return identifier('I', checkValidated ? (checkTransmitted ? 1 : 3) : 0);
}

std::string TSymbologyIdentifier::upcEan(TBarcodeFormat format, bool withAddOn) {
  // Tested before withAddOn, so an add-on cannot change the EAN-8 modifier.
  if (format == TBarcodeFormat::EAN_8)
    return identifier('E', 4);
  return identifier('E', withAddOn ? 3 : 0);
}

bool TSymbologyIdentifier::carriesElementStrings(std::string_view id) {
  static constexpr std::array<std::string_view, 8> GS1_IDENTIFIERS{"]C1", "]d2", "]d5", "]Q3",
                                                                   "]Q4", "]E0", "]E3", "]E4"};
  for (const auto candidate : GS1_IDENTIFIERS)
    if (candidate == id)
      return true;
  return false;
}

} // namespace ruvqr
