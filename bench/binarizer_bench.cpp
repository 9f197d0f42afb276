// The image pipeline of one scan on whole camera frames: grey levels from the
// bitmap, the hybrid binarizer's black matrix (block means, 5 x 5
// thresholds, the bit matrix), and what the retries add: the local-average
// binarizer's matrix and the halved copy. The frame is rendered once, outside
// the timed loop; each iteration builds a fresh binarizer so nothing is
// cached.

#include "CameraFrame.h"
#include "DownscaledLuminanceSource.h"
#include "HybridBinarizer.h"
#include "LocalAverageBinarizer.h"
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

enum class TKind { Hybrid, LocalAverage };

void BlackMatrix(benchmark::State &state, TKind kind, int width, int height) {
  TBitmap frame = Frame(width, height);
  const std::shared_ptr<TLuminanceSource> source =
      TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
  for (auto _ : state) {
    const std::unique_ptr<TBinarizer> binarizer =
        kind == TKind::Hybrid
            ? std::unique_ptr<TBinarizer>(std::make_unique<THybridBinarizer>(source))
            : std::make_unique<TLocalAverageBinarizer>(source);
    const TBitMatrix *matrix = binarizer->BlackMatrix();
    if (matrix == nullptr) {
      state.SkipWithError("no black matrix");
      break;
    }
    benchmark::DoNotOptimize(matrix);
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

void Halved(benchmark::State &state, int width, int height) {
  TBitmap frame = Frame(width, height);
  const auto source = TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
  for (auto _ : state) {
    const TDownscaledLuminanceSource reduced(*source, 2);
    benchmark::DoNotOptimize(reduced.Matrix().data());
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

BENCHMARK_CAPTURE(BlackMatrix, 640x480, TKind::Hybrid, 640, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlackMatrix, 1920x1080, TKind::Hybrid, 1920, 1080)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlackMatrix, LocalAverage640x480, TKind::LocalAverage, 640, 480)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlackMatrix, LocalAverage1920x1080, TKind::LocalAverage, 1920, 1080)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Halved, 640x480, 640, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Halved, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LuminanceFromBitmap, 640x480, 640, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LuminanceFromBitmap, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);

} // namespace
