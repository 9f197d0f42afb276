// A whole QR scan through TScanManager with the QR reader only (luminance,
// binarisation, detection, sampling, error correction, parsing), on the
// scan area the window hands over:
//  - the 288 x 288 centre square of a 640 x 480 frame, version 4 at 3.5 px
//    per module (target: median under 1 ms);
//  - the 648 x 648 centre square of a 1920 x 1080 frame, version 10 at 7 px
//    per module (target: median under 3 ms).
// Hints as the window sets them (TRY_HARDER, TRY_HARDER_WITHOUT_ROTATION).

#include "CameraFrame.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TScanCase {
  int frameWidth;
  int frameHeight;
  int version;
  double moduleSize;
};

const std::string kText = "https://example.com/bench/scan?id=0123456789";

TBitmap Crop(const TScanCase &c) {
  TRenderOptions options = CameraFrameOptions(c.frameWidth, c.frameHeight);
  options.moduleSize = c.moduleSize;
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  const TRenderedSymbol frame = RenderSymbol(TSymbology::QrCode, kText, options, encode);
  return CropCentreSquare(frame.image);
}

void QrScan(benchmark::State &state, const TScanCase &c) {
  TBitmap crop = Crop(c);
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::QR_CODE, std::move(hints));
  for (auto _ : state) {
    auto result = manager.Scan(crop);
    if (!result || result->text() != kText) {
      state.SkipWithError("symbol not decoded");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

BENCHMARK_CAPTURE(QrScan, Crop288_V4_3_5px, TScanCase{640, 480, 4, 3.5})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(QrScan, Crop288_V4_3px, TScanCase{640, 480, 4, 3.0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(QrScan, Crop648_V10_7px, TScanCase{1920, 1080, 10, 7.0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
