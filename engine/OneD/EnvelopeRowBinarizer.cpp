#include "OneD/EnvelopeRowBinarizer.h"

#include <algorithm>
#include <functional>

namespace ruvqr::OneD {

namespace {

constexpr int WINDOW = 2 * TEnvelopeRowBinarizer::REACH + 1;

// out[x] = the best (by `better`) of levels[x - REACH .. x + REACH] for the
// `width` levels, the row's first and last level standing in for those
// beyond its ends. Runs of WINDOW levels are gone through forwards and
// backwards once (each window then spans the end of one run and the start
// of the next), so that the cost does not grow with the window.
template <class TBetter>
void windowBest(const std::uint8_t *levels, int width, TBetter better,
                std::vector<std::uint8_t> &forward, std::vector<std::uint8_t> &backward,
                std::vector<std::uint8_t> &out) {
  constexpr int reach = TEnvelopeRowBinarizer::REACH;
  const int padded = width + 2 * reach;
  const auto level = [&](int i) { return levels[std::clamp(i - reach, 0, width - 1)]; };
  forward.resize(static_cast<std::size_t>(padded));
  backward.resize(static_cast<std::size_t>(padded));
  for (int i = 0; i < padded; ++i) {
    const std::uint8_t v = level(i);
    forward[static_cast<std::size_t>(i)] =
        i % WINDOW == 0 ? v : std::max(v, forward[static_cast<std::size_t>(i - 1)], better);
  }
  for (int i = padded - 1; i >= 0; --i) {
    const std::uint8_t v = level(i);
    backward[static_cast<std::size_t>(i)] =
        i % WINDOW == WINDOW - 1 || i == padded - 1
            ? v
            : std::max(v, backward[static_cast<std::size_t>(i + 1)], better);
  }
  out.resize(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    out[static_cast<std::size_t>(x)] = std::max(backward[static_cast<std::size_t>(x)],
                                                forward[static_cast<std::size_t>(x + 2 * reach)],
                                                better);
}

} // namespace

bool TEnvelopeRowBinarizer::binarize(const std::uint8_t *luminances, int width, int scale,
                                     IBitArray &row) {
  row.clear();
  if (width < 2 || scale < 1 || row.Size() / scale < width)
    return false;
  windowBest(luminances, width, std::less<>(), FForward, FBackward, FHigh);
  windowBest(luminances, width, std::greater<>(), FForward, FBackward, FLow);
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
