// Linear readers on the scan area the window hands over: the 288 x 288 centre
// square of a 640 x 480 camera frame, hints as the window sets them
// (TRY_HARDER, TRY_HARDER_WITHOUT_ROTATION), a new scan manager per scan as
// the window makes one.
//  - EmptyCrop_AllReaders: nothing in the frame, every reader in the fallback
//    order (target: median under 2 ms);
//  - EmptyCrop_<reader>: the same frame through one linear reader;
//  - <symbology>Crop: a symbol in the frame, every reader.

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
ONED_BENCH(SymbolScan, Code128Crop, TSymbology::Code128, std::string("RUV-12345"));
ONED_BENCH(SymbolScan, Code39Crop, TSymbology::Code39, std::string("RUV-39"));
ONED_BENCH(SymbolScan, ItfCrop, TSymbology::Itf, std::string("12345678"));

} // namespace
