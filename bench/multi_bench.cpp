// Every symbol of a frame (TScanManager::ScanAll) against the single scan:
//  - a 640 x 480 frame with six symbols (Code 128, EAN-13, two QR Codes,
//    two Data Matrix): target under 10 ms median;
//  - the same frame without any symbol (a desk with a pen and printed
//    lines), ScanAll beside Scan: target within 1.5 times Scan's time.
// Both with TRY_HARDER (as ruvqr-scan runs) and with the window's hints.

#include "ImageEffects.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

TBitmap Desk(int width, int height) {
  TBitmap frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.SetPixel(x, y, Grey(185));
  return frame;
}

// Paints a solid grey rectangle. The loop bounds are clamped to the frame, so a rectangle that
// sticks out is cut off and one wholly outside draws nothing.
void Fill(TBitmap &frame, int left, int top, int w, int h, std::uint8_t level) {
  for (int y = std::max(top, 0); y < std::min(top + h, frame.Height()); ++y)
    for (int x = std::max(left, 0); x < std::min(left + w, frame.Width()); ++x)
      frame.SetPixel(x, y, Grey(level));
}

// Noise goes on last, because a blur after it would smooth the grain away. The fixed seed 5 keeps
// the frame the same from run to run, so timings stay comparable.
void Camera(TBitmap &frame) {
  ApplyShading(frame, 0.25, 35.0);
  BlurBitmap(frame, 0.7);
  AddNoise(frame, 3.0, 5);
}

// Draws all symbols onto one clean desk and only then applies the camera effects, once, so that
// shading, blur and noise run across the whole frame instead of piling up symbol by symbol.
TBitmap SixSymbols() {
  TBitmap frame = Desk(640, 480);
  struct TPlacedSymbol {
    TSymbology symbology;
    const char *text;
    double x;
    double y;
    double module;
  };
  // x and y are the symbol's centre in frame pixels, module its module size in pixels. The two QR
  // texts differ in their last digit, so they remain distinct results. ScanAllSix expects exactly
  // as many results as there are rows here.
  const TPlacedSymbol symbols[] = {
      {TSymbology::Code128, "SHIP-0042-XY", 170, 80, 2.0},
      {TSymbology::QrCode, "https://example.com/p/17", 520, 100, 3.0},
      {TSymbology::Ean13, "590123412345", 170, 250, 1.8},
      {TSymbology::DataMatrix, "LOT 7731 EXP 2027", 520, 250, 4.0},
      {TSymbology::QrCode, "https://example.com/p/18", 160, 400, 3.0},
      {TSymbology::DataMatrix, "SN 0123456789", 500, 400, 4.0},
  };
  for (const TPlacedSymbol &s : symbols) {
    TRenderOptions options;
    options.moduleSize = s.module;
    options.centre = TPointF{s.x, s.y};
    options.antiAlias = true;
    options.dark = Grey(40);
    options.light = Grey(225);
    TEncodeOptions encode;
    encode.linearHeight = 28;
    DrawGrid(frame, EncodeSymbol(s.symbology, s.text, encode), options);
  }
  Camera(frame);
  return frame;
}

// Dark shapes that hold no symbol but still give the readers edges to examine.
TBitmap NoSymbol() {
  TBitmap frame = Desk(640, 480);
  Fill(frame, 80, 96, 320, 16, 40); // a pen
  // Words are 35 pixels wide at a step of 46, leaving gaps of 11; lines are 4 high at a step of 9.
  // The block therefore spans x 64 to 328 and y 288 to 354.
  for (int line = 0; line < 8; ++line)
    for (int word = 0; word < 6; ++word)
      Fill(frame, 64 + word * 46, 288 + line * 9, 35, 4, 50); // printed lines
  Camera(frame);
  return frame;
}

// TRY_HARDER is set in both cases; window adds the hint that leaves rotation out. The caller owns
// the result and hands it to a scan manager.
std::unique_ptr<TDecodeHints> Hints(bool window) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  if (window)
    (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

// One manager serves all iterations, so its construction is not timed. The symbol count is kept
// from the last iteration and published as a counter.
void ScanAllSix(benchmark::State &state, bool window) {
  const TBitmap frame = SixSymbols();
  TBitmap image = frame;
  TScanManager manager(TBarcodeFormat::NONE, Hints(window));
  std::size_t found = 0;
  for (auto _ : state) {
    const auto results = manager.ScanAll(image);
    found = results.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["symbols"] = static_cast<double>(found);
  // Checked after the loop: a run that missed symbols is reported as an error, since its time
  // would not be comparable.
  if (found != 6)
    state.SkipWithError(("ScanAll read " + std::to_string(found) + " of 6 symbols").c_str());
}

// Times ScanAll or Scan, as all selects, on the same symbol-free frame and with the same hints, so
// the two times can be divided directly.
void NothingToFind(benchmark::State &state, bool all, bool window) {
  TBitmap image = NoSymbol();
  TScanManager manager(TBarcodeFormat::NONE, Hints(window));
  for (auto _ : state) {
    if (all) {
      const auto results = manager.ScanAll(image);
      benchmark::DoNotOptimize(results.size());
    } else {
      const auto result = manager.Scan(image);
      benchmark::DoNotOptimize(result.get());
    }
  }
}

BENCHMARK_CAPTURE(ScanAllSix, TryHarder, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanAllSix, WindowHints, true)->Unit(benchmark::kMillisecond);
// The arguments after the name are all, then window.
BENCHMARK_CAPTURE(NothingToFind, ScanTryHarder, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NothingToFind, ScanAllTryHarder, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NothingToFind, ScanWindowHints, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NothingToFind, ScanAllWindowHints, true, true)->Unit(benchmark::kMillisecond);

} // namespace
