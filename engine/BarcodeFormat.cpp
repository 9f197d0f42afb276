/*
 * Translates between format codes and their names by a linear search through one small table,
 * whose spelling is the canonical one.
 */
#include "BarcodeFormat.h"

#include <array>
#include <utility>

namespace ruvqr {

namespace {

// Names must stay in capitals with underscores: only the name being looked up is normalised, so a
// lower-case entry would never match.
constexpr std::array<std::pair<TBarcodeFormat, std::string_view>, 12> kNames{{
    {TBarcodeFormat::NONE, "NONE"},
    {TBarcodeFormat::CODE_39, "CODE_39"},
    {TBarcodeFormat::CODE_93, "CODE_93"},
    {TBarcodeFormat::CODE_128, "CODE_128"},
    {TBarcodeFormat::DATA_MATRIX, "DATA_MATRIX"},
    {TBarcodeFormat::EAN_8, "EAN_8"},
    {TBarcodeFormat::EAN_13, "EAN_13"},
    {TBarcodeFormat::ITF, "ITF"},
    {TBarcodeFormat::QR_CODE, "QR_CODE"},
    {TBarcodeFormat::UPC_A, "UPC_A"},
    {TBarcodeFormat::UPC_E, "UPC_E"},
    {TBarcodeFormat::UPC_EAN_EXTENSION, "UPC_EAN_EXTENSION"},
}};

// Folds ASCII letters without regard to the locale: "qr-code" is compared as "QR_CODE".
char normalise(char c) {
  if (c >= 'a' && c <= 'z')
    return static_cast<char>(c - 'a' + 'A');
  return c == '-' ? '_' : c;
}

} // namespace

std::string BarcodeFormatName(TBarcodeFormat format) {
  for (const auto &[value, name] : kNames)
    if (value == format)
      return std::string(name);
  return "NONE";
}

TBarcodeFormat BarcodeFormatFromName(std::string_view name) {
  for (const auto &[value, known] : kNames) {
    // Equal lengths keep known[i] in range below and rule out matches on a mere prefix.
    if (known.size() != name.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = normalise(name[i]) == known[i];
    if (same)
      return value;
  }
  return TBarcodeFormat::NONE;
}

} // namespace ruvqr
