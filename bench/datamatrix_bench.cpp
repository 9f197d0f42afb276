// Data Matrix scans through TScanManager, on the scan area the window hands
// over (the 288 x 288 centre square of a 640 x 480 camera-like frame) and on
// the whole frame, with hints as the window sets them (TRY_HARDER,
// TRY_HARDER_WITHOUT_ROTATION):
//  - a 24x24 symbol at 4 px per module, Data Matrix reader only (target:
//    median under 1 ms);
//  - the same crop with no symbol in it, all readers (target: under 2 ms),
//    and the Data Matrix reader alone on it (the cost of its searches);
//  - the whole 640 x 480 frame, ours beside libdmtx (region search and
//    dmtxDecodeMatrixRegion) for the ratio;
//  - the search by connected dark areas alone (dark on light, then light on
//    dark) on the whole frame's binarized matrix: the part of a Data Matrix
//    scan that runs on every frame where the centre rectangle finds nothing;
//  - the same search on the dark pixels grown by one pixel (dark on light
//    only, as a single-symbol scan runs it when the plain searches read
//    nothing): the added cost on a frame without a readable symbol.

#include "CameraFrame.h"
#include "Datamatrix/Internal/ComponentDetector.h"
#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#ifdef RUVQR_BENCH_HAVE_DMTX
#include <dmtx.h>
#endif

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

const std::string kText = "DM bench 0123456789 ABCDEF";

TRenderedSymbol Frame(bool withSymbol) {
  TRenderOptions options = CameraFrameOptions(640, 480);
  options.moduleSize = withSymbol ? 4.0 : 2.0;
  // Without a symbol in the scan area: a small one in the frame's corner,
  // well outside the centre square.
  if (!withSymbol)
    options.centre = TPointF{40.0, 40.0};
  TEncodeOptions encode;
  encode.dmRows = 24;
  encode.dmColumns = 24;
  return RenderSymbol(TSymbology::DataMatrix, kText, options, encode);
}

std::unique_ptr<TScanManager> Manager(TBarcodeFormat format) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return std::make_unique<TScanManager>(format, std::move(hints));
}

void DmScanCrop(benchmark::State &state) {
  TBitmap crop = CropCentreSquare(Frame(true).image);
  auto manager = Manager(TBarcodeFormat::DATA_MATRIX);
  for (auto _ : state) {
    auto result = manager->Scan(crop);
    if (!result || result->text() != kText) {
      state.SkipWithError("symbol not decoded");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void EmptyCrop(benchmark::State &state, TBarcodeFormat format) {
  TBitmap crop = CropCentreSquare(Frame(false).image);
  auto manager = Manager(format);
  for (auto _ : state) {
    auto result = manager->Scan(crop);
    if (result) {
      state.SkipWithError("found a symbol where there is none");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void DmScanFrame(benchmark::State &state) {
  TBitmap frame = Frame(true).image;
  auto manager = Manager(TBarcodeFormat::DATA_MATRIX);
  for (auto _ : state) {
    auto result = manager->Scan(frame);
    if (!result || result->text() != kText) {
      state.SkipWithError("symbol not decoded");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void ComponentSearch(benchmark::State &state) {
  TBitmap frame = Frame(false).image;
  THybridBinarizer binarizer(
      TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height()));
  const TBitMatrix *matrix = binarizer.BlackMatrix();
  if (matrix == nullptr) {
    state.SkipWithError("no black matrix");
    return;
  }
  for (auto _ : state) {
    for (const bool lightOnDark : {false, true}) {
      const Datamatrix::Internal::TComponentDetector detector(*matrix, lightOnDark);
      auto grids = detector.detect(24);
      benchmark::DoNotOptimize(grids);
    }
  }
}

void GrownComponentSearch(benchmark::State &state) {
  TBitmap frame = Frame(false).image;
  THybridBinarizer binarizer(
      TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height()));
  const TBitMatrix *matrix = binarizer.BlackMatrix();
  if (matrix == nullptr) {
    state.SkipWithError("no black matrix");
    return;
  }
  for (auto _ : state) {
    const Datamatrix::Internal::TComponentDetector detector(*matrix, false, true);
    auto grids = detector.detect(24);
    benchmark::DoNotOptimize(grids);
  }
}

#ifdef RUVQR_BENCH_HAVE_DMTX
// libdmtx on the same 640 x 480 frame: region search, then decoding.
void LibdmtxFrame(benchmark::State &state) {
  TBitmap frame = Frame(true).image;
  frame.SetPixelFormat(TPixelFormat::pf24bit);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(frame.Width()) * frame.Height() * 3);
  for (int y = 0; y < frame.Height(); ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * frame.Width() * 3], frame.ScanLine(y),
                static_cast<std::size_t>(frame.Width()) * 3);
  for (auto _ : state) {
    DmtxImage *image =
        dmtxImageCreate(pixels.data(), frame.Width(), frame.Height(), DmtxPack24bppBGR);
    DmtxDecode *decode = dmtxDecodeCreate(image, 1);
    bool decoded = false;
    if (DmtxRegion *region = dmtxRegionFindNext(decode, nullptr)) {
      if (DmtxMessage *message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
        decoded = message->outputIdx == static_cast<int>(kText.size()) &&
                  std::memcmp(message->output, kText.data(), kText.size()) == 0;
        dmtxMessageDestroy(&message);
      }
      dmtxRegionDestroy(&region);
    }
    dmtxDecodeDestroy(&decode);
    dmtxImageDestroy(&image);
    if (!decoded) {
      state.SkipWithError("libdmtx did not decode the symbol");
      break;
    }
  }
}
BENCHMARK(LibdmtxFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
#endif

BENCHMARK(DmScanCrop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(EmptyCrop, AllReaders, TBarcodeFormat::NONE)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(EmptyCrop, DataMatrixOnly, TBarcodeFormat::DATA_MATRIX)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(DmScanFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ComponentSearch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(GrownComponentSearch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
