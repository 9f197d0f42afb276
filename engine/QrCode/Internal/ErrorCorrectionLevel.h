#pragma once
// The four QR error-correction levels (L, M, Q, H) with the 2-bit codes they
// carry in the format information.

#include <string>

namespace ruvqr::QrCode::Internal {

class TErrorCorrectionLevel {
public:
  TErrorCorrectionLevel(int ordinal, int bits, std::string name);

  // The four shared levels; they live for the whole program.
  static const TErrorCorrectionLevel &L();
  static const TErrorCorrectionLevel &M();
  static const TErrorCorrectionLevel &Q();
  static const TErrorCorrectionLevel &H();

  // The level whose format-information code is `bits` (0..3); any other value
  // raises EArgumentException("Invalid argument").
  static const TErrorCorrectionLevel &forBits(int bits);

  int ordinal() const { return FOrdinal; }
  int Bits() const { return Fbits; }
  const std::string &Name() const { return Fname; }
  std::string ToString() const { return Fname; }

  TErrorCorrectionLevel(const TErrorCorrectionLevel &) = delete;
  TErrorCorrectionLevel &operator=(const TErrorCorrectionLevel &) = delete;

private:
  int FOrdinal;
  int Fbits;
  std::string Fname;
};

} // namespace ruvqr::QrCode::Internal
