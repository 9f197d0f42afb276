#include "OneD/EnvelopeRowBinarizer.h"

#include <algorithm>

namespace ruvqr::OneD {

namespace {

constexpr int REACH = TEnvelopeRowBinarizer::REACH;
constexpr int WINDOW = 2 * REACH + 1;

} // namespace

void TEnvelopeRowBinarizer::windowRange(const std::uint8_t *levels, int width) {
  // The levels with the first and last repeated REACH times beyond the
  // row's ends, gone through in runs of WINDOW levels forwards and
  // backwards: the window around level x spans the end of one run and the
  // start of the next (or exactly one run), so that its highest level is
  // the higher of the backward maximum at its start and the forward
  // maximum at its end, whatever the window's width.
  const auto padded = static_cast<std::size_t>(width + 2 * REACH);
  FPadded.resize(padded);
  std::fill(FPadded.begin(), FPadded.begin() + REACH, levels[0]);
  std::copy(levels, levels + width, FPadded.begin() + REACH);
  std::fill(FPadded.begin() + REACH + width, FPadded.end(), levels[width - 1]);
  FForwardHigh.resize(padded);
  FForwardLow.resize(padded);
  FBackwardHigh.resize(padded);
  FBackwardLow.resize(padded);
  for (std::size_t i = 0; i < padded; ++i) {
    const std::uint8_t v = FPadded[i];
    const bool runStart = i % WINDOW == 0;
    FForwardHigh[i] = runStart ? v : std::max(v, FForwardHigh[i - 1]);
    FForwardLow[i] = runStart ? v : std::min(v, FForwardLow[i - 1]);
  }
  for (std::size_t i = padded; i-- > 0;) {
    const std::uint8_t v = FPadded[i];
    const bool runEnd = i % WINDOW == WINDOW - 1 || i + 1 == padded;
    FBackwardHigh[i] = runEnd ? v : std::max(v, FBackwardHigh[i + 1]);
    FBackwardLow[i] = runEnd ? v : std::min(v, FBackwardLow[i + 1]);
  }
  FHigh.resize(static_cast<std::size_t>(width));
  FLow.resize(static_cast<std::size_t>(width));
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
    FHigh[x] = std::max(FBackwardHigh[x], FForwardHigh[x + 2 * REACH]);
    FLow[x] = std::min(FBackwardLow[x], FForwardLow[x + 2 * REACH]);
  }
}

bool TEnvelopeRowBinarizer::binarize(const std::uint8_t *luminances, int width, int scale,
                                     IBitArray &row) {
  row.clear();
  if (width < 2 || scale < 1 || row.Size() / scale < width)
    return false;
  windowRange(luminances, width);
  FAbove.resize(static_cast<std::size_t>(width));
  bool anyDark = false;
  for (int x = 0; x < width; ++x) {
    const auto i = static_cast<std::size_t>(x);
    const int high = FHigh[i];
    const int low = FLow[i];
    const int above = 2 * luminances[x] - high - low;
    // Exactly at the threshold counts as white, and so does a level with
    // too little contrast around it.
    FAbove[i] = high - low < MIN_CONTRAST ? 1 : above == 0 ? 1 : above;
    anyDark = anyDark || FAbove[i] < 0;
  }
  if (!anyDark)
    return false;

  // Pixel x covers [x, x + 1) with its level taken at x + 1/2: an edge
  // between pixels x - 1 (a above its threshold) and x (b) lies at
  // x - 1/2 + a / (a - b), rounded to 1/scale of a pixel.
  const auto edge = [&](int x) {
    const int a = FAbove[static_cast<std::size_t>(x - 1)];
    const int b = FAbove[static_cast<std::size_t>(x)];
    // a and b have opposite signs: numerator and denominator have the
    // same sign, and the offset lies between scale / 2 and 3 scale / 2.
    int numerator = scale * (3 * a - b);
    int denominator = 2 * (a - b);
    if (denominator < 0) {
      numerator = -numerator;
      denominator = -denominator;
    }
    const int offset = (2 * numerator + denominator) / (2 * denominator);
    return std::clamp((x - 1) * scale + offset, (x - 1) * scale, (x + 1) * scale);
  };
  int start = FAbove[0] < 0 ? 0 : -1;
  for (int x = 1; x < width; ++x) {
    const bool dark = FAbove[static_cast<std::size_t>(x)] < 0;
    const bool wasDark = FAbove[static_cast<std::size_t>(x - 1)] < 0;
    if (dark == wasDark)
      continue;
    const int position = edge(x);
    if (dark) {
      start = position;
    } else if (position > start) {
      row.setRange(start, position);
    }
  }
  if (start >= 0 && FAbove[static_cast<std::size_t>(width - 1)] < 0)
    row.setRange(start, width * scale);
  return true;
}

} // namespace ruvqr::OneD
