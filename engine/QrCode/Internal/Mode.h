#pragma once
// The QR segment modes: their 4-bit indicators and the width of their
// character-count fields in each version range.

#include <string>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TVersion;

class TMode {
public:
  TMode(std::vector<int> characterCountBitsForVersions, int bits, std::string name);

  static const TMode &TERMINATOR();
  static const TMode &NUMERIC();
  static const TMode &ALPHANUMERIC();
  static const TMode &STRUCTURED_APPEND();
  static const TMode &BYTE();
  static const TMode &ECI();
  static const TMode &KANJI();
  static const TMode &FNC1_FIRST_POSITION();
  static const TMode &FNC1_SECOND_POSITION();
  static const TMode &HANZI();

  // The shared mode with this 4-bit indicator; any other value raises
  // EArgumentException("Invalid arguments").
  static const TMode &forBits(int bits);

  // Width of the character-count field for symbols of this version; a mode
  // without a count raises EArgumentException("Character count doesn't apply
  // to this mode").
  int getCharacterCountBits(const TVersion &version) const;

  int Bits() const { return Fbits; }
  const std::string &Name() const { return Fname; }
  std::string ToString() const { return Fname; }

  TMode(const TMode &) = delete;
  TMode &operator=(const TMode &) = delete;

private:
  std::vector<int> characterCountBitsForVersions; // versions 1-9, 10-26, 27-40
  int Fbits;
  std::string Fname;
};

} // namespace ruvqr::QrCode::Internal
