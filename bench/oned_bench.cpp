// Linear readers on the scan area the window hands over: the 288 x 288 centre
// square of a 640 x 480 camera frame, hints as the window sets them
// (TRY_HARDER, TRY_HARDER_WITHOUT_ROTATION), a new scan manager per scan as
// the window makes one.
//  - EmptyCrop_AllReaders: nothing in the frame, every reader in the fallback
//    order (target: median under 2 ms);
//  - EmptyCrop_<reader>: the same frame through one linear reader;
//  - EmptyCrop_LinearReaders, TextCrop_LinearReaders: the eight linear
//    readers alone, on that frame and on one with lines of printed text;
//  - <symbology>Crop: a symbol in the frame, every reader.

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

// A camera frame of the desk and nothing else: the same background, blur and
// noise as a camera frame with a symbol.
TBitmap EmptyCrop() {
  const TRenderOptions options = CameraFrameOptions();
  TBitmap frame(options.frameWidth, options.frameHeight);
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      frame.SetPixel(x, y, options.background);
  ApplyShading(frame, 0.2, 30.0);
  BlurBitmap(frame, options.blurSigma);
  AddNoise(frame, options.noiseSigma, options.noiseSeed);
  return CropCentreSquare(frame);
}

// The same crop with lines of printed text on it: short bars of one to four
// pixels between narrow gaps, words apart, the rows the linear readers find
// hardest to pass over (every bar-space-bar group may start a symbol).
TBitmap TextCrop() {
  TBitmap crop = EmptyCrop();
  std::uint32_t state = 12345;
  const auto next = [&state](int range) {
    state = state * 1664525U + 1013904223U;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range));
  };
  for (int line = 20; line + 14 < crop.Height(); line += 24) {
    int x = 10 + next(20);
    while (x < crop.Width() - 10) {
      const int letters = 2 + next(7);
      for (int l = 0; l < letters && x < crop.Width() - 10; ++l) {
        const int strokes = 1 + next(3);
        for (int k = 0; k < strokes && x < crop.Width() - 10; ++k) {
          const int barWidth = 1 + next(4);
          for (int y = line; y < line + 12; ++y)
            for (int dx = 0; dx < barWidth; ++dx)
              crop.SetPixel(x + dx, y, 0xFF303030);
          x += barWidth + 1 + next(3);
        }
        x += 2 + next(3);
      }
      x += 8 + next(8);
    }
  }
  return crop;
}

std::unique_ptr<TDecodeHints> WindowHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

void EmptyScan(benchmark::State &state, TBarcodeFormat format) {
  TBitmap crop = EmptyCrop();
  for (auto _ : state) {
    TScanManager manager(format, WindowHints());
    auto result = manager.Scan(crop);
    if (result) {
      state.SkipWithError(("unexpected result: " + result->text()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

// The eight linear readers alone (every linear format named), on the empty
// and the text crop.
void LinearScan(benchmark::State &state, bool withText) {
  TBitmap crop = withText ? TextCrop() : EmptyCrop();
  for (auto _ : state) {
    auto hints = WindowHints();
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = std::vector<TBarcodeFormat>{
        TBarcodeFormat::CODE_128, TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93,
        TBarcodeFormat::ITF,      TBarcodeFormat::EAN_13,  TBarcodeFormat::EAN_8,
        TBarcodeFormat::UPC_A,    TBarcodeFormat::UPC_E};
    TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
    auto result = manager.Scan(crop);
    if (result) {
      state.SkipWithError(("unexpected result: " + result->text()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void SymbolScan(benchmark::State &state, TSymbology symbology, const std::string &text) {
  TBitmap crop = CropCentreSquare(MakeCameraFrame(symbology, text, 2.0).image);
  for (auto _ : state) {
    TScanManager manager(TBarcodeFormat::NONE, WindowHints());
    auto result = manager.Scan(crop);
    if (!result || result->text() != text) {
      state.SkipWithError("symbol not decoded");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

#define ONED_BENCH(...)                                                                            \
  BENCHMARK_CAPTURE(__VA_ARGS__)                                                                   \
      ->Unit(benchmark::kMicrosecond)                                                              \
      ->Repetitions(9)                                                                             \
      ->ReportAggregatesOnly(true)

ONED_BENCH(EmptyScan, EmptyCrop_AllReaders, TBarcodeFormat::NONE);
ONED_BENCH(EmptyScan, EmptyCrop_Code128, TBarcodeFormat::CODE_128);
ONED_BENCH(EmptyScan, EmptyCrop_Code39, TBarcodeFormat::CODE_39);
ONED_BENCH(EmptyScan, EmptyCrop_Code93, TBarcodeFormat::CODE_93);
ONED_BENCH(EmptyScan, EmptyCrop_ITF, TBarcodeFormat::ITF);
ONED_BENCH(LinearScan, EmptyCrop_LinearReaders, false);
ONED_BENCH(LinearScan, TextCrop_LinearReaders, true);
ONED_BENCH(SymbolScan, Code128Crop, TSymbology::Code128, std::string("RUV-12345"));
ONED_BENCH(SymbolScan, Code39Crop, TSymbology::Code39, std::string("RUV-39"));
ONED_BENCH(SymbolScan, ItfCrop, TSymbology::Itf, std::string("12345678"));

} // namespace
