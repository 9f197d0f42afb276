#pragma once
// Barcode format codes: each format is one bit.

#include <cstdint>
#include <string>
#include <string_view>

namespace ruvqr {

enum class TBarcodeFormat : std::uint32_t {
  NONE = 0, // no format given
  CODE_39 = 4,
  CODE_93 = 8,
  CODE_128 = 16,
  DATA_MATRIX = 32,
  EAN_8 = 64,
  EAN_13 = 128,
  ITF = 256,
  QR_CODE = 2048,
  UPC_A = 16384,
  UPC_E = 32768,
  UPC_EAN_EXTENSION = 65536
};

// "QR_CODE", "EAN_13", ...; "NONE" for 0 and for a value that names no format.
std::string BarcodeFormatName(TBarcodeFormat format);
// The format of that name (case-insensitive, '-' taken as '_');
// TBarcodeFormat::NONE for an unknown name.
TBarcodeFormat BarcodeFormatFromName(std::string_view name);

} // namespace ruvqr
