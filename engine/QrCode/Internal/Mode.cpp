/*
 * Provides one shared object per QR segment mode, looks it up by its 4-bit indicator and gives the
 * width of the character-count field that follows the indicator. Each accessor builds its object
 * on first use and returns the same one from then on; since modes cannot be copied, callers hold
 * references to these objects. The width depends on the version range as well as on the mode.
 */
#include "QrCode/Internal/Mode.h"

#include "Exceptions.h"
#include "QrCode/Internal/Version.h"

#include <utility>

namespace ruvqr::QrCode::Internal {

TMode::TMode(std::vector<int> characterCountBitsForVersions, int bits, std::string name)
    : characterCountBitsForVersions(std::move(characterCountBitsForVersions)), Fbits(bits),
      Fname(std::move(name)) {}

const TMode &TMode::TERMINATOR() {
  static const TMode mode({0, 0, 0}, 0x00, "TERMINATOR");
  return mode;
}
const TMode &TMode::NUMERIC() {
  static const TMode mode({10, 12, 14}, 0x01, "NUMERIC");
  return mode;
}
const TMode &TMode::ALPHANUMERIC() {
  static const TMode mode({9, 11, 13}, 0x02, "ALPHANUMERIC");
  return mode;
}
const TMode &TMode::STRUCTURED_APPEND() {
  static const TMode mode({0, 0, 0}, 0x03, "STRUCTURED_APPEND");
  return mode;
}
const TMode &TMode::BYTE() {
  static const TMode mode({8, 16, 16}, 0x04, "BYTE");
  return mode;
}
// The empty width list marks a mode without a character count, which makes getCharacterCountBits
// throw. The zeros of TERMINATOR and STRUCTURED_APPEND differ from this: they give a width of 0.
const TMode &TMode::ECI() {
  static const TMode mode({}, 0x07, "ECI");
  return mode;
}
const TMode &TMode::KANJI() {
  static const TMode mode({8, 10, 12}, 0x08, "KANJI");
  return mode;
}
const TMode &TMode::FNC1_FIRST_POSITION() {
  static const TMode mode({}, 0x05, "FNC1_FIRST_POSITION");
  return mode;
}
const TMode &TMode::FNC1_SECOND_POSITION() {
  static const TMode mode({}, 0x09, "FNC1_SECOND_POSITION");
  return mode;
}
const TMode &TMode::HANZI() {
  static const TMode mode({8, 10, 12}, 0x0D, "HANZI");
  return mode;
}

const TMode &TMode::forBits(int bits) {
  switch (bits) {
  case 0x0:
    return TERMINATOR();
  case 0x1:
    return NUMERIC();
  case 0x2:
    return ALPHANUMERIC();
  case 0x3:
    return STRUCTURED_APPEND();
  case 0x4:
    return BYTE();
  case 0x5:
    return FNC1_FIRST_POSITION();
  case 0x7:
    return ECI();
  case 0x8:
    return KANJI();
  case 0x9:
    return FNC1_SECOND_POSITION();
  case 0xD:
    return HANZI();
  // Covers the unassigned indicators 0x6, 0xA to 0xC, 0xE and 0xF as well as values wider than 4
  // bits.
  default:
    throw EArgumentException("Invalid arguments");
  }
}

int TMode::getCharacterCountBits(const TVersion &version) const {
  if (characterCountBitsForVersions.empty())
    throw EArgumentException("Character count doesn't apply to this mode");
  const int number = version.versionNumber();
  // Versions from 27 up keep offset 2. BYTE in version 9 has an 8-bit count, in version 10 a
  // 16-bit one. A list that is not empty must therefore have three entries.
  size_t offset = 2;
  if (number <= 9)
    offset = 0;
  else if (number <= 26)
    offset = 1;
  return characterCountBitsForVersions[offset];
}

} // namespace ruvqr::QrCode::Internal
