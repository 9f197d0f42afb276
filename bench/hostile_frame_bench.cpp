// Whole scans of frames built to be slow: finder-like squares tiled at one
// pixel per module (thousands of patterns that pass every cross-check) at
// growing sizes, with every reader and TRY_HARDER, as ruvqr-scan scans a
// file. The time per pixel should stay flat as the frame grows.

#include "Bitmap.h"
#include "DecodeHintType.h"
#include "ReadResult.h"
#include "ScanManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ruvqr;

TBitmap TiledFinderSquares(int side) {
  static const char *const kTile[8] = {"#######.", "#.....#.", "#.###.#.", "#.###.#.",
                                       "#.###.#.", "#.....#.", "#######.", "........"};
  TBitmap bitmap(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      bitmap.SetPixel(x, y, kTile[y % 8][x % 8] == '#' ? 0x000000 : 0xFFFFFF);
  return bitmap;
}

void BM_ScanTiledFinderSquares(benchmark::State &state) {
  const int side = static_cast<int>(state.range(0));
  const TBitmap frame = TiledFinderSquares(side);
  for (auto _ : state) {
    auto hints = std::make_unique<TDecodeHints>();
    (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
    TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
    TBitmap copy = frame;
    benchmark::DoNotOptimize(manager.Scan(copy));
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(side) * side,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ScanTiledFinderSquares)->Arg(400)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
