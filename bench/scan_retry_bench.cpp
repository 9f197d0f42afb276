// What a scan costs when nothing is found: every reader, the full-size pass
// and the retries that trying harder adds (reduced scales, the local-average
// binarization). Frames hold a desk scene without any symbol:
//  - a whole 640 x 480 frame (target: median under 10 ms on one core);
//  - the window's 288 x 288 crop of it with the window's hints (target:
//    median under 2 ms).
// And a frame read on the first pass, which must cost what it cost before
// the retries existed (compare with QrScan in qr_bench.cpp).

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

// A desk with shading, a few dark shapes (a pen, a mug's rim, printed text
// lines) and camera noise: edges for the finders to look at, no symbol.
TBitmap EmptyDesk(int width, int height) {
  TBitmap frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.SetPixel(x, y, Grey(190));
  const auto fill = [&](int left, int top, int w, int h, std::uint8_t level) {
    for (int y = std::max(top, 0); y < std::min(top + h, height); ++y)
      for (int x = std::max(left, 0); x < std::min(left + w, width); ++x)
        frame.SetPixel(x, y, Grey(level));
  };
  fill(width / 8, height / 5, width / 2, height / 30, 40); // a pen
  fill(width / 2, height / 2, width / 4, width / 4, 120);  // a mug
  fill(width / 2 + 8, height / 2 + 8, width / 4 - 16, width / 4 - 16, 200);
  for (int line = 0; line < 8; ++line) // text
    for (int word = 0; word < 6; ++word)
      fill(width / 10 + word * width / 14, height * 3 / 5 + line * 9, width / 18, 4, 50);
  ApplyShading(frame, 0.4, 35.0);
  BlurBitmap(frame, 0.8);
  AddNoise(frame, 3.0, 11);
  return frame;
}

std::unique_ptr<TDecodeHints> WindowHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

void ScanNothing(benchmark::State &state, bool crop) {
  const TBitmap desk = EmptyDesk(640, 480);
  TBitmap image = crop ? CropCentreSquare(desk) : desk;
  TScanManager manager(TBarcodeFormat::NONE, WindowHints());
  for (auto _ : state) {
    auto result = manager.Scan(image);
    if (result) {
      state.SkipWithError("found a symbol in an empty frame");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

// Read on the first pass: the retries never run.
void ScanFirstPass(benchmark::State &state) {
  const std::string text = "https://example.com/bench/scan?id=0123456789";
  TRenderOptions options = CameraFrameOptions(640, 480);
  options.moduleSize = 3.5;
  TEncodeOptions encode;
  encode.qrVersion = 4;
  TBitmap crop = CropCentreSquare(RenderSymbol(TSymbology::QrCode, text, options, encode).image);
  TScanManager manager(TBarcodeFormat::NONE, WindowHints());
  for (auto _ : state) {
    auto result = manager.Scan(crop);
    if (!result || result->text() != text) {
      state.SkipWithError("symbol not decoded");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

BENCHMARK_CAPTURE(ScanNothing, Frame640x480, false)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(ScanNothing, Crop288, true)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(ScanFirstPass)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
