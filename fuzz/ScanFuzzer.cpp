// Fuzz target: bytes -> a bitmap of fuzzed size and pixel layout -> a scan
// with every registered reader and fuzzed hints.
//
// Input layout (missing bytes read as 0):
//   width-1 (2 bytes, mod 1024), height-1 (2 bytes, mod 1024)
//   pixel mode: bits 0-1 grey bytes / B,G,R bytes / one bit per pixel /
//               grey bytes; bit 2 a 32-bit bitmap
//   tile width: the payload is laid out as a tile this many pixels wide
//               (0: as wide as the bitmap) and repeated over the bitmap
//   hint flags, more hint flags, a format mask (2 bytes), two allowed
//   lengths, the scan format (0: none, else one of the formats)
//   payload: the tile's pixels
// A short payload repeated over a large bitmap lets the fuzzer reach whole
// camera frames of regular texture (finder-like squares, stripes).

#include "FuzzInput.h"

#include "BarcodeFormat.h"
#include "Bitmap.h"
#include "DecodeHintType.h"
#include "Exceptions.h"
#include "ReadResult.h"
#include "ScanManager.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using ruvqr::TBarcodeFormat;
using ruvqr::TDecodeHintType;

constexpr std::array kFormats{TBarcodeFormat::CODE_39,
                              TBarcodeFormat::CODE_93,
                              TBarcodeFormat::CODE_128,
                              TBarcodeFormat::DATA_MATRIX,
                              TBarcodeFormat::EAN_8,
                              TBarcodeFormat::EAN_13,
                              TBarcodeFormat::ITF,
                              TBarcodeFormat::QR_CODE,
                              TBarcodeFormat::UPC_A,
                              TBarcodeFormat::UPC_E,
                              TBarcodeFormat::UPC_EAN_EXTENSION};

constexpr std::array<const char *, 8> kCharsets{nullptr,   "UTF-8",  "ISO-8859-1", "Shift_JIS",
                                                "GB18030", "cp1252", "NOPE",       ""};

enum TPixelMode : std::uint8_t { kGrey = 0, kColour = 1, kBits = 2 };

void Check(bool condition) {
  if (!condition)
    std::abort();
}

std::unique_ptr<ruvqr::TDecodeHints> MakeHints(ruvqr::fuzz::TFuzzInput &in) {
  const std::uint8_t flags = in.Byte();
  const std::uint8_t more = in.Byte();
  const std::uint16_t formatMask = in.Word();
  const std::uint8_t length1 = in.Byte();
  const std::uint8_t length2 = in.Byte();

  auto hints = std::make_unique<ruvqr::TDecodeHints>();
  const std::array presence{TDecodeHintType::TRY_HARDER,
                            TDecodeHintType::PURE_BARCODE,
                            TDecodeHintType::ENABLE_INVERSION,
                            TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION,
                            TDecodeHintType::ASSUME_GS1,
                            TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT,
                            TDecodeHintType::USE_CODE_39_EXTENDED_MODE,
                            TDecodeHintType::RETURN_CODABAR_START_END};
  for (std::size_t bit = 0; bit < presence.size(); ++bit)
    if (flags & (1u << bit))
      (*hints)[presence[bit]] = std::monostate{};
  if (more & 1u) {
    std::vector<TBarcodeFormat> formats;
    for (std::size_t i = 0; i < kFormats.size(); ++i)
      if (formatMask & (1u << i))
        formats.push_back(kFormats[i]);
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = std::move(formats);
  }
  if (more & 2u)
    (*hints)[TDecodeHintType::ALLOWED_LENGTHS] = std::vector<std::int32_t>{length1, length2};
  if (more & 4u)
    (*hints)[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = std::vector<std::int32_t>{2, 5};
  if (const char *charset = kCharsets[(more >> 3) & 7u])
    (*hints)[TDecodeHintType::CHARACTER_SET] = std::string(charset);
  return hints;
}

void FillBitmap(ruvqr::TBitmap &bitmap, std::uint8_t mode, int tileWidth,
                std::span<const std::uint8_t> payload) {
  const int bpp = bitmap.BytesPerPixel();
  const auto pixel = mode & 3u;
  const std::size_t bytesPerPixel = pixel == kColour ? 3 : 1;
  const std::size_t tilePixels =
      pixel == kBits ? payload.size() * 8 : payload.size() / bytesPerPixel;
  if (tilePixels == 0)
    return; // all black
  const std::size_t width = static_cast<std::size_t>(tileWidth);
  const std::size_t tileHeight = (tilePixels + width - 1) / width;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      std::size_t index =
          (static_cast<std::size_t>(y) % tileHeight) * width + static_cast<std::size_t>(x) % width;
      index %= tilePixels;
      std::uint8_t *out = row + static_cast<std::size_t>(x) * bpp;
      switch (pixel) {
      case kColour:
        out[0] = payload[3 * index];
        out[1] = payload[3 * index + 1];
        out[2] = payload[3 * index + 2];
        break;
      case kBits: {
        const bool dark = (payload[index / 8] >> (7 - index % 8)) & 1u;
        out[0] = out[1] = out[2] = dark ? 0 : 255;
        break;
      }
      default:
        out[0] = out[1] = out[2] = payload[index];
        break;
      }
      if (bpp == 4)
        out[3] = 255;
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  const int width = 1 + in.Word() % 1024;
  const int height = 1 + in.Word() % 1024;
  const std::uint8_t mode = in.Byte();
  const int tileByte = in.Byte();
  const int tileWidth = tileByte == 0 ? width : tileByte;
  std::unique_ptr<ruvqr::TDecodeHints> hints = MakeHints(in);
  const std::size_t formatChoice = in.Choice(kFormats.size() + 1);
  const TBarcodeFormat format =
      formatChoice == 0 ? TBarcodeFormat::NONE : kFormats[formatChoice - 1];
  const bool callback = hints->count(TDecodeHintType::RETURN_CODABAR_START_END) != 0;

  ruvqr::TBitmap bitmap(width, height,
                        (mode & 4u) ? ruvqr::TPixelFormat::pf32bit : ruvqr::TPixelFormat::pf24bit);
  FillBitmap(bitmap, mode, tileWidth, in.Rest());

  ruvqr::TScanManager manager(format, std::move(hints));
  if (callback)
    manager.setOnResultPoint(
        [](const std::shared_ptr<ruvqr::IResultPoint> &point) { Check(point != nullptr); });
  try {
    const std::unique_ptr<ruvqr::TReadResult> result = manager.Scan(bitmap);
    if (result && std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "scan: %s \"%s\"\n",
                   ruvqr::BarcodeFormatName(result->BarcodeFormat()).c_str(),
                   result->text().c_str());
    if (result) {
      for (const auto &point : result->resultPoints())
        Check(point == nullptr || (std::isfinite(point->x()) && std::isfinite(point->y())));
    }
  } catch (const ruvqr::Exception &e) {
    // A malformed symbol: the one error readers may pass on.
    if (std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "scan: error \"%s\"\n", e.what());
  }
  return 0;
}
