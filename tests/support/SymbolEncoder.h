#pragma once
// EncodeSymbol: libzint encodes a text into a TModuleGrid (modules, not pixels).
//
//   TEncodeOptions o;
//   o.qrVersion = 5; o.qrEcc = TQrEcc::H; o.qrMask = 3;
//   TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "hello", o);
//
// Text is UTF-8. By default zint converts it as the symbology needs (Latin-1,
// Shift JIS/Kanji for QR, ...); `rawBytes` hands the bytes over unchanged.
// EAN/UPC add-ons follow zint's form: "590123412345+12" or "...+12345".
// GS1 data uses square-bracketed AIs: "[01]09501101530008[10]ABC".
// Encoding failures (bad characters, data too long, a requested size that
// zint would override) throw std::runtime_error with zint's message.

#include "ModuleGrid.h"

#include <optional>
#include <string>
#include <string_view>

namespace ruvqr::testsupport {

enum class TSymbology {
  QrCode,
  DataMatrix,
  Code128,
  Gs1_128,
  Code39,
  Code39Extended,
  Code93,
  Itf,   // Interleaved 2 of 5, any even/odd length (zint pads odd lengths with 0)
  Itf14, // 13 digits + check digit
  Ean13, // 12 or 13 digits, optional "+NN"/"+NNNNN" add-on
  Ean8,  // 7 or 8 digits, optional add-on
  UpcA,  // 11 or 12 digits, optional add-on
  UpcE,  // 6, 7 or 8 digits, optional add-on
  Codabar,
  Pdf417,  // not read by the engine: for "no result" tests
  MicroQr, // not read by the engine: for "no result" tests
};

// Name for messages and parameterised test names ("QrCode", "Ean13", ...).
std::string_view SymbologyName(TSymbology symbology);
// True for the linear (1-D) symbologies.
bool IsLinear(TSymbology symbology);

enum class TQrEcc { Auto, L, M, Q, H };

struct TStructuredAppend {
  int index = 1;  // 1-based position in the sequence
  int count = 2;  // symbols in the sequence (2..16 for QR)
  std::string id; // QR: parity byte as decimal text ("" = computed by zint)
};

struct TEncodeOptions {
  // QR Code
  int qrVersion = 0; // 1..40, 0 = smallest that fits
  TQrEcc qrEcc = TQrEcc::Auto;
  int qrMask = -1;            // 0..7, -1 = best by the standard's penalty rules
  bool fullMultibyte = false; // pack Latin-1/binary data into Kanji mode where possible
  // Data Matrix: rows x columns of an ECC 200 size (10x10 .. 144x144, 8x18 ..
  // 16x48); 0 = smallest square that fits.
  int dmRows = 0;
  int dmColumns = 0;
  bool dmAllowRectangular = false; // automatic size may pick a rectangle
  // Any symbology that has ECIs (QR, Data Matrix, Code 128 has none in zint).
  int eci = 0; // 0 = none
  std::optional<TStructuredAppend> structuredAppend;
  bool gs1 = false;      // GS1 mode (FNC1 first) for QR / Data Matrix / Code 128
  // GS1 mode without zint's checks of the data (check digits, dates,
  // lengths): for symbols that carry invalid GS1 data on purpose.
  bool gs1NoCheck = false;
  // GS1 mode where zint's warnings about the data (a bad check digit, an
  // invalid date or character) throw like errors: zint as a GS1 validator.
  bool gs1Strict = false;
  bool rawBytes = false; // pass the text bytes unchanged (no UTF-8 conversion)
  // Code 39 (mod 43) and ITF (mod 10) optional check digit.
  bool checkDigit = false;
  // EAN/UPC add-on: light modules between the symbol and its add-on
  // (0 = zint's default: 7, UPC-A 9; otherwise 7..12, UPC-A 9..12).
  int addOnGap = 0;
  // Linear symbols: bar height in modules (0 = zint's default, 50).
  float linearHeight = 0.0f;
};

TModuleGrid EncodeSymbol(TSymbology symbology, std::string_view text,
                         const TEncodeOptions &options = {});

// The text zint prints under a linear symbol (for EAN/UPC the full number with
// its check digit, e.g. "5901234123457"); empty for 2-D symbols.
std::string HumanReadableText(TSymbology symbology, std::string_view text,
                              const TEncodeOptions &options = {});

} // namespace ruvqr::testsupport
