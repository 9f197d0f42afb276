/*
 * Keeps one shared object per error-correction level, built the first time its accessor runs, and
 * forBits hands out those same objects, so a level looked up by code has the same address as the
 * one from its accessor.
 */
#include "QrCode/Internal/ErrorCorrectionLevel.h"

#include "Exceptions.h"

#include <array>
#include <utility>

namespace ruvqr::QrCode::Internal {

TErrorCorrectionLevel::TErrorCorrectionLevel(int ordinal, int bits, std::string name)
    : FOrdinal(ordinal), Fbits(bits), Fname(std::move(name)) {}

// The ordinal follows the order L, M, Q, H and differs from the format code: L is ordinal 0 but
// code 1.
const TErrorCorrectionLevel &TErrorCorrectionLevel::L() {
  static const TErrorCorrectionLevel level(0, 1, "L");
  return level;
}

const TErrorCorrectionLevel &TErrorCorrectionLevel::M() {
  static const TErrorCorrectionLevel level(1, 0, "M");
  return level;
}

const TErrorCorrectionLevel &TErrorCorrectionLevel::Q() {
  static const TErrorCorrectionLevel level(2, 3, "Q");
  return level;
}

const TErrorCorrectionLevel &TErrorCorrectionLevel::H() {
  static const TErrorCorrectionLevel level(3, 2, "H");
  return level;
}

const TErrorCorrectionLevel &TErrorCorrectionLevel::forBits(int bits) {
  // Indexed by the 2-bit code: 00 = M, 01 = L, 10 = H, 11 = Q.
  static const std::array<const TErrorCorrectionLevel *, 4> levelsByBits{&M(), &L(), &H(), &Q()};
  // Checked before the cast, which would turn -1 into a huge index.
  if (bits < 0 || bits >= static_cast<int>(levelsByBits.size()))
    throw EArgumentException("Invalid argument");
  return *levelsByBits[static_cast<size_t>(bits)];
}

} // namespace ruvqr::QrCode::Internal
