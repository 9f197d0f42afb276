// Fuzz target: bytes -> a small grey bitmap (up to 256 x 256) -> a scan with
// every reader or one chosen format. Small pictures whose grey levels are
// given directly keep each run short (well under a millisecond without the
// sanitizers), so the fuzzer reaches the detectors' and decoders' corner
// cases instead of spending its time on large frames.
//
// Input layout (missing bytes read as 0):
//   width-1, height-1 (one byte each)
//   hint flags: TRY_HARDER, PURE_BARCODE, ENABLE_INVERSION,
//               TRY_HARDER_WITHOUT_ROTATION, ASSUME_GS1, a 32-bit bitmap,
//               every symbol (ScanAll) instead of one
//   format: 0 every reader, else one of the formats as POSSIBLE_FORMATS
//   pixels: grey levels row by row; pixels past the end are white
// A mutated byte changes one pixel, so rendered symbols (see SeedMaker.cpp)
// are taken apart module by module.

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

constexpr std::array kFormats{TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX,
                              TBarcodeFormat::CODE_128, TBarcodeFormat::CODE_39,
                              TBarcodeFormat::CODE_93,  TBarcodeFormat::ITF,
                              TBarcodeFormat::EAN_13,   TBarcodeFormat::EAN_8,
                              TBarcodeFormat::UPC_A,    TBarcodeFormat::UPC_E};

void Check(bool condition) {
  if (!condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ruvqr::fuzz::TFuzzInput in(data, size);
  const int width = 1 + in.Byte();
  const int height = 1 + in.Byte();
  const std::uint8_t flags = in.Byte();
  const std::size_t formatChoice = in.Choice(kFormats.size() + 1);

  auto hints = std::make_unique<ruvqr::TDecodeHints>();
  const std::array presence{TDecodeHintType::TRY_HARDER, TDecodeHintType::PURE_BARCODE,
                            TDecodeHintType::ENABLE_INVERSION,
                            TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION,
                            TDecodeHintType::ASSUME_GS1};
  for (std::size_t bit = 0; bit < presence.size(); ++bit)
    if (flags & (1u << bit))
      (*hints)[presence[bit]] = std::monostate{};
  if (formatChoice != 0)
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] =
        std::vector<TBarcodeFormat>{kFormats[formatChoice - 1]};

  ruvqr::TBitmap bitmap(width, height,
                        (flags & 0x20u) ? ruvqr::TPixelFormat::pf32bit
                                        : ruvqr::TPixelFormat::pf24bit);
  const std::span<const std::uint8_t> pixels = in.Rest();
  const int bpp = bitmap.BytesPerPixel();
  std::size_t index = 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x, ++index) {
      std::uint8_t *out = row + static_cast<std::size_t>(x) * bpp;
      out[0] = out[1] = out[2] = index < pixels.size() ? pixels[index] : 255;
      if (bpp == 4)
        out[3] = 255;
    }
  }

  ruvqr::TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  // Every result: of the format asked for (the UPC-A reader reads through an
  // EAN-13 reader and returns an EAN-13 symbol that is not a UPC-A one as
  // it is), its points finite.
  const auto checkResult = [&](const ruvqr::TReadResult &result) {
    if (std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "scan_small: %s \"%s\"\n",
                   ruvqr::BarcodeFormatName(result.BarcodeFormat()).c_str(),
                   result.text().c_str());
    if (formatChoice != 0)
      Check(result.BarcodeFormat() == kFormats[formatChoice - 1] ||
            (kFormats[formatChoice - 1] == TBarcodeFormat::UPC_A &&
             result.BarcodeFormat() == TBarcodeFormat::EAN_13));
    for (const auto &point : result.resultPoints())
      Check(point == nullptr || (std::isfinite(point->x()) && std::isfinite(point->y())));
  };
  try {
    if (flags & 0x40u) {
      for (const auto &result : manager.ScanAll(bitmap)) {
        Check(result != nullptr);
        checkResult(*result);
      }
    } else if (const std::unique_ptr<ruvqr::TReadResult> result = manager.Scan(bitmap)) {
      checkResult(*result);
    }
  } catch (const ruvqr::Exception &e) {
    // A malformed symbol: the one error readers may pass on.
    if (std::getenv("RUVQR_FUZZ_VERBOSE") != nullptr)
      std::fprintf(stderr, "scan_small: error \"%s\"\n", e.what());
  }
  return 0;
}
