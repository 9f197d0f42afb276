/*
 * Turns text into a module grid by running libzint. Encode translates the options into zint's
 * fields, settles the EAN variant, runs the encoder and converts failures to exceptions.
 * EncodeSymbol then unpacks bits, row heights and quiet zone into a TModuleGrid, while
 * HumanReadableText takes the printed text from an encoding of its own. A unique_ptr owns the zint
 * symbol, so it is freed on the throwing paths as well.
 */
#include "SymbolEncoder.h"

#include <zint.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace ruvqr::testsupport {

namespace {

struct TZintDeleter {
  void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using TZintSymbol = std::unique_ptr<zint_symbol, TZintDeleter>;

int ZintSymbology(TSymbology s) {
  switch (s) {
  case TSymbology::QrCode:
    return BARCODE_QRCODE;
  case TSymbology::DataMatrix:
    return BARCODE_DATAMATRIX;
  case TSymbology::Code128:
    return BARCODE_CODE128;
  case TSymbology::Gs1_128:
    return BARCODE_GS1_128;
  case TSymbology::Code39:
    return BARCODE_CODE39;
  case TSymbology::Code39Extended:
    return BARCODE_EXCODE39;
  case TSymbology::Code93:
    return BARCODE_CODE93;
  case TSymbology::Itf:
    return BARCODE_C25INTER;
  case TSymbology::Itf14:
    return BARCODE_ITF14;
  case TSymbology::Ean13:
    // Both EAN forms get this code for now; Encode replaces it according to the number of digits.
    return BARCODE_EANX;
  case TSymbology::Ean8:
    return BARCODE_EANX;
  case TSymbology::UpcA:
    return BARCODE_UPCA;
  case TSymbology::UpcE:
    return BARCODE_UPCE;
  case TSymbology::Codabar:
    return BARCODE_CODABAR;
  case TSymbology::Pdf417:
    return BARCODE_PDF417;
  case TSymbology::MicroQr:
    return BARCODE_MICROQR;
  }
  throw std::invalid_argument("unknown symbology");
}

// ECC 200 sizes in zint's option_2 order (1-based).
constexpr std::array<std::pair<int, int>, 30> kDataMatrixSizes{{
    {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36},   {16, 48},
}};

// The table position plus 1 is the option: 10 x 10 gives 1, 144 x 144 gives 24 and 8 x 18 gives
// 25. Rows come first, so 18 x 8 is refused.
int DataMatrixSizeOption(int rows, int columns) {
  for (std::size_t i = 0; i < kDataMatrixSizes.size(); ++i)
    if (kDataMatrixSizes[i].first == rows && kDataMatrixSizes[i].second == columns)
      return static_cast<int>(i) + 1;
  throw std::invalid_argument("Data Matrix has no ECC 200 size " + std::to_string(rows) + "x" +
                              std::to_string(columns));
}

TZintSymbol Encode(TSymbology symbology, std::string_view text, const TEncodeOptions &o) {
  TZintSymbol sym(ZBarcode_Create());
  if (!sym)
    throw std::runtime_error("zint: out of memory");
  zint_symbol *s = sym.get();
  s->symbology = ZintSymbology(symbology);
  // gs1 takes precedence: when it is set, rawBytes has no effect.
  s->input_mode = o.gs1 ? GS1_MODE : (o.rawBytes ? DATA_MODE : UNICODE_MODE);
  if (o.gs1 && o.gs1NoCheck)
    s->input_mode |= GS1NOCHECK_MODE;
  s->eci = o.eci;
  s->show_hrt = 1;

  switch (symbology) {
  case TSymbology::QrCode:
  case TSymbology::MicroQr:
    if (o.qrVersion < 0 || o.qrVersion > 40)
      throw std::invalid_argument("QR version must be 0..40");
    s->option_2 = o.qrVersion;
    // -1 leaves the level to zint; other enumerators are passed on as numbers, so their values
    // must match zint's levels.
    s->option_1 = o.qrEcc == TQrEcc::Auto ? -1 : static_cast<int>(o.qrEcc);
    if (o.qrMask < -1 || o.qrMask > 7)
      throw std::invalid_argument("QR mask must be -1..7");
    // The mask is stored as mask + 1 above the low byte, so 0 there leaves the choice to zint:
    // qrMask -1 adds nothing and qrMask 3 adds 4 << 8 = 1024.
    s->option_3 = (o.fullMultibyte ? ZINT_FULL_MULTIBYTE : 0) | ((o.qrMask + 1) << 8);
    break;
  case TSymbology::DataMatrix:
    // Setting one dimension requires the other: 10 rows with 0 columns is not in the table and
    // throws. With both 0, zint picks the size.
    if (o.dmRows != 0 || o.dmColumns != 0)
      s->option_2 = DataMatrixSizeOption(o.dmRows, o.dmColumns);
    s->option_3 = o.dmAllowRectangular ? 0 : DM_SQUARE;
    break;
  case TSymbology::Code39:
  case TSymbology::Code39Extended:
  case TSymbology::Itf:
    s->option_2 = o.checkDigit ? 1 : 0;
    break;
  case TSymbology::Ean13:
  case TSymbology::Ean8:
  case TSymbology::UpcA:
  case TSymbology::UpcE:
    // 0 keeps zint's default gap and so skips the range test.
    if (o.addOnGap != 0) {
      // zint silently ignores gaps below its minimum; refuse them instead.
      const int minimum = symbology == TSymbology::UpcA ? 9 : 7;
      if (o.addOnGap < minimum || o.addOnGap > 12)
        throw std::invalid_argument("add-on gap out of range");
      s->option_2 = o.addOnGap;
    }
    break;
  default:
    break;
  }
  if (o.linearHeight > 0.0f)
    s->height = o.linearHeight;
  if (o.structuredAppend) {
    s->structapp.index = o.structuredAppend->index;
    s->structapp.count = o.structuredAppend->count;
    // strncpy gets one byte less than the array holds, so a longer id is cut and the last byte
    // stays as ZBarcode_Create left it.
    std::strncpy(s->structapp.id, o.structuredAppend->id.c_str(), sizeof s->structapp.id - 1);
  }

  // Ean13 and Ean8 share zint's EANX, which picks the form from the length
  // (and would take 8 digits for a short EAN-13); check the length here and
  // use EANX_CHK when the check digit is given.
  const std::string_view digits = text.substr(0, text.find('+'));
  if (symbology == TSymbology::Ean13) {
    if (digits.size() != 12 && digits.size() != 13)
      throw std::invalid_argument("EAN-13 needs 12 or 13 digits");
    // With 13 digits the last is the check digit, which zint then verifies instead of computing.
    s->symbology = digits.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
  }
  if (symbology == TSymbology::Ean8) {
    if (digits.size() != 7 && digits.size() != 8)
      throw std::invalid_argument("EAN-8 needs 7 or 8 digits");
    s->symbology = digits.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
  }

  const int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(text.data()),
                                 static_cast<int>(text.size()));
  // Other warnings are let through, but an invalid option means the symbol may not have the
  // requested settings. In GS1 mode gs1Strict refuses any nonzero result. The message is copied
  // before sym frees the symbol.
  if (rc >= ZINT_ERROR || rc == ZINT_WARN_INVALID_OPTION || (o.gs1 && o.gs1Strict && rc != 0))
    throw std::runtime_error(std::string("zint: ") + s->errtxt);
  return sym;
}

} // namespace

std::string_view SymbologyName(TSymbology s) {
  switch (s) {
  case TSymbology::QrCode:
    return "QrCode";
  case TSymbology::DataMatrix:
    return "DataMatrix";
  case TSymbology::Code128:
    return "Code128";
  case TSymbology::Gs1_128:
    return "Gs1_128";
  case TSymbology::Code39:
    return "Code39";
  case TSymbology::Code39Extended:
    return "Code39Extended";
  case TSymbology::Code93:
    return "Code93";
  case TSymbology::Itf:
    return "Itf";
  case TSymbology::Itf14:
    return "Itf14";
  case TSymbology::Ean13:
    return "Ean13";
  case TSymbology::Ean8:
    return "Ean8";
  case TSymbology::UpcA:
    return "UpcA";
  case TSymbology::UpcE:
    return "UpcE";
  case TSymbology::Codabar:
    return "Codabar";
  case TSymbology::Pdf417:
    return "Pdf417";
  case TSymbology::MicroQr:
    return "MicroQr";
  }
  // An unlisted value gives a placeholder here, whereas ZintSymbology throws.
  return "?";
}

// Unlisted symbologies count as linear, so a new matrix type must be added here or EncodeSymbol
// will take its row heights from zint.
bool IsLinear(TSymbology s) {
  switch (s) {
  case TSymbology::QrCode:
  case TSymbology::DataMatrix:
  case TSymbology::Pdf417:
  case TSymbology::MicroQr:
    return false;
  default:
    return true;
  }
}

TModuleGrid EncodeSymbol(TSymbology symbology, std::string_view text,
                         const TEncodeOptions &options) {
  const TZintSymbol sym = Encode(symbology, text, options);
  const zint_symbol *s = sym.get();
  TModuleGrid grid(s->width, s->rows);
  // zint packs eight modules into a byte, lowest bit first: module 10 is bit 2 of byte 1.
  for (int y = 0; y < s->rows; ++y)
    for (int x = 0; x < s->width; ++x)
      grid.Set(x, y, ((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0);

  // Matrix symbols skip this and keep the height of 1 that the constructor gave each row.
  if (IsLinear(symbology) || symbology == TSymbology::Pdf417) {
    // zint leaves row_height 0 for rows that share what is left of the
    // overall height.
    float fixed = 0.0f;
    int shared = 0;
    for (int y = 0; y < s->rows; ++y) {
      if (s->row_height[y] > 0.0f)
        fixed += s->row_height[y];
      else
        ++shared;
    }
    // A height of 50 with one fixed row of 10 and two open rows leaves (50 - 10) / 2 = 20 for each
    // open row.
    const float rest = shared > 0 ? (s->height - fixed) / static_cast<float>(shared) : 0.0f;
    for (int y = 0; y < s->rows; ++y) {
      const float h = s->row_height[y] > 0.0f ? s->row_height[y] : rest;
      // SetRowHeight throws unless the height is positive, so a remainder of 0 or less is replaced
      // by 1.
      grid.SetRowHeight(y, h > 0.0f ? h : 1.0f);
    }
  }
  switch (symbology) {
  case TSymbology::QrCode:
    grid.SetDefaultQuietZone(4);
    break;
  case TSymbology::MicroQr:
    grid.SetDefaultQuietZone(2);
    break;
  case TSymbology::DataMatrix:
    grid.SetDefaultQuietZone(1);
    break;
  case TSymbology::Pdf417:
    grid.SetDefaultQuietZone(2);
    break;
  default:
    grid.SetDefaultQuietZone(10);
    break;
  }
  return grid;
}

std::string HumanReadableText(TSymbology symbology, std::string_view text,
                              const TEncodeOptions &options) {
  const TZintSymbol sym = Encode(symbology, text, options);
  // The returned string is built from zint's buffer before sym is destroyed, so it does not point
  // into freed memory.
  return reinterpret_cast<const char *>(sym->text);
}

} // namespace ruvqr::testsupport
