// The window's scan of one frame with an EAN-13 symbol in it: the 288 x 288
// centre square of a 640 x 480 camera-like frame, through TScanManager with
// the window's hints (TRY_HARDER, TRY_HARDER_WITHOUT_ROTATION) and no format
// named, so the readers run in the fallback order until one reads it. The
// same for an EAN-8 and a UPC-E symbol, and for a crop with no symbol.
// Each iteration builds its scan manager, as the window does.

#include "CameraFrame.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

std::unique_ptr<TDecodeHints> WindowHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

void ScanCrop(benchmark::State &state, TBitmap crop, const std::string &expected) {
  {
    TScanManager manager(TBarcodeFormat::NONE, WindowHints());
    const auto result = manager.Scan(crop);
    if (expected.empty() ? result != nullptr : (!result || result->text() != expected))
      throw std::runtime_error("the crop does not scan as expected");
  }
  for (auto _ : state) {
    TScanManager manager(TBarcodeFormat::NONE, WindowHints());
    auto result = manager.Scan(crop);
    benchmark::DoNotOptimize(result);
  }
}

void BM_WindowCrop_Ean13(benchmark::State &state) {
  ScanCrop(state, CropCentreSquare(MakeCameraFrame(TSymbology::Ean13, "590123412345", 2.0).image),
           "5901234123457");
}
BENCHMARK(BM_WindowCrop_Ean13)->Unit(benchmark::kMicrosecond);

void BM_WindowCrop_Ean8(benchmark::State &state) {
  ScanCrop(state, CropCentreSquare(MakeCameraFrame(TSymbology::Ean8, "9638507", 3.0).image),
           "96385074");
}
BENCHMARK(BM_WindowCrop_Ean8)->Unit(benchmark::kMicrosecond);

void BM_WindowCrop_UpcE(benchmark::State &state) {
  ScanCrop(state, CropCentreSquare(MakeCameraFrame(TSymbology::UpcE, "0123456", 3.0).image),
           "01234565");
}
BENCHMARK(BM_WindowCrop_UpcE)->Unit(benchmark::kMicrosecond);

void BM_WindowCrop_Empty(benchmark::State &state) {
  TRenderOptions o = CameraFrameOptions();
  o.moduleSize = 2.0;
  // A symbol far outside the frame leaves the camera's paper and noise only.
  o.centre = TPointF{5000.0f, 5000.0f};
  ScanCrop(state, CropCentreSquare(RenderSymbol(TSymbology::Ean13, "590123412345", o).image), "");
}
BENCHMARK(BM_WindowCrop_Empty)->Unit(benchmark::kMicrosecond);

} // namespace
