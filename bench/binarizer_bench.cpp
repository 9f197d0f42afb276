// The image pipeline of one scan on whole camera frames: grey levels from the
// bitmap, and the hybrid binarizer's black matrix (block means, 5 x 5
// thresholds, the bit matrix). The frame is rendered once, outside the timed
// loop; each iteration builds a fresh binarizer so nothing is cached.

#include "CameraFrame.h"
#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

TBitmap Frame(int width, int height) {
  TRenderOptions options = CameraFrameOptions(width, height);
  options.moduleSize = width >= 1000 ? 7.0 : 4.0;
  return RenderSymbol(TSymbology::QrCode, "https://example.com/bench/binarizer", options).image;
}

void BlackMatrix(benchmark::State &state, int width, int height) {
  TBitmap frame = Frame(width, height);
  const std::shared_ptr<TLuminanceSource> source =
      TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
  for (auto _ : state) {
    THybridBinarizer binarizer(source);
    const TBitMatrix *matrix = binarizer.BlackMatrix();
    if (matrix == nullptr) {
      state.SkipWithError("no black matrix");
      break;
    }
    benchmark::DoNotOptimize(matrix);
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

void LuminanceFromBitmap(benchmark::State &state, int width, int height) {
  TBitmap frame = Frame(width, height);
  for (auto _ : state) {
    auto source = TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
    benchmark::DoNotOptimize(source->Matrix().data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

BENCHMARK_CAPTURE(BlackMatrix, 640x480, 640, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlackMatrix, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LuminanceFromBitmap, 640x480, 640, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LuminanceFromBitmap, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);

} // namespace
