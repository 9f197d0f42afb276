#include "OneD/EdgeRowBinarizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace ruvqr::OneD {

namespace {

// The smallest swing taken for a bar or space, in grey levels, and the
// smallest spread of levels for which a row is read at all.
constexpr int MIN_SWING = 16;
constexpr int MIN_CONTRAST = 32;
// A swing must exceed this many times the row's typical step between
// neighbouring pixels in flat parts (its first quartile), so that noise on a
// flat background does not make bars of its own ...
constexpr int NOISE_FACTOR = 8;
// ... and a ninth of the row's whole spread of levels. Bars and spaces one
// module wide at 1.0 to 1.4 pixels a module swing by a fifth to a third of
// the spread once the lens has blurred them: a larger share merges them
// with their neighbours (and a merged Code 39 row can still spell a wrong
// text). Noise stays below the other two limits.
constexpr int CONTRAST_DIVISOR = 9;

// Rows are gone through in blocks of this many levels, each block with a
// loop of fixed length that the compiler turns into vector instructions.
constexpr int BLOCK = 32;

// The lowest and highest of `width` levels.
std::array<int, 2> levelRange(const std::uint8_t *luminances, int width) {
  std::uint8_t low = 255;
  std::uint8_t high = 0;
  int x = 0;
  for (; x + BLOCK <= width; x += BLOCK) {
    std::uint8_t blockLow = 255;
    std::uint8_t blockHigh = 0;
    for (int k = 0; k < BLOCK; ++k) {
      blockLow = std::min(blockLow, luminances[x + k]);
      blockHigh = std::max(blockHigh, luminances[x + k]);
    }
    low = std::min(low, blockLow);
    high = std::max(high, blockHigh);
  }
  for (; x < width; ++x) {
    low = std::min(low, luminances[x]);
    high = std::max(high, luminances[x]);
  }
  return {low, high};
}

// How many of the width - 1 steps between neighbouring levels are at most
// `small` (0 to 255).
int smallSteps(const std::uint8_t *luminances, int width, int small) {
  const auto limit = static_cast<std::uint8_t>(small);
  int count = 0;
  int x = 0;
  for (; x + BLOCK < width; x += BLOCK) {
    std::uint8_t blockCount = 0;
    for (int k = 0; k < BLOCK; ++k) {
      const std::uint8_t a = luminances[x + k];
      const std::uint8_t b = luminances[x + k + 1];
      const auto step = static_cast<std::uint8_t>(std::max(a, b) - std::min(a, b));
      blockCount = static_cast<std::uint8_t>(blockCount + (step <= limit ? 1 : 0));
    }
    count += blockCount;
  }
  for (; x + 1 < width; ++x)
    count += std::abs(luminances[x + 1] - luminances[x]) <= small ? 1 : 0;
  return count;
}

// The smallest swing taken for a bar or space on a row of `width` levels
// between `low` and `high` (see above): the row's typical step is its
// first quartile of steps between neighbouring pixels. That quartile
// counts only when NOISE_FACTOR times it exceeds the other two limits,
// which needs a quarter of the steps to be larger than a few levels: the
// steps that small are counted first, and the quartile itself worked out
// only for rows that noisy.
int swingOf(const std::uint8_t *luminances, int width, int low, int high) {
  const int limit = std::max(MIN_SWING, (high - low) / CONTRAST_DIVISOR);
  // NOISE_FACTOR * quartile <= limit exactly when the quartile is at most
  // `small`, that is, when a quarter of the steps are at most `small`.
  const int small = limit / NOISE_FACTOR;
  if (smallSteps(luminances, width, small) * 4 >= width - 1)
    return limit;
  std::array<int, 256> steps{};
  for (int x = 0; x + 1 < width; ++x)
    ++steps[static_cast<std::size_t>(std::abs(luminances[x + 1] - luminances[x]))];
  int quartile = 0;
  for (int seen = 0; quartile < 255; ++quartile) {
    seen += steps[static_cast<std::size_t>(quartile)];
    if (seen * 4 >= width - 1)
      break;
  }
  return std::max(limit, NOISE_FACTOR * quartile);
}

} // namespace

bool TEdgeRowBinarizer::binarize(const std::uint8_t *luminances, int width, int scale,
                                 IBitArray &row) {
  row.clear();
  if (width < 3 || scale < 1 || row.Size() / scale < width)
    return false;

  const auto [low, high] = levelRange(luminances, width);
  const int swing = swingOf(luminances, width, low, high);
  if (high - low < std::max(MIN_CONTRAST, swing))
    return false;

  // Alternating extremes: a candidate maximum is confirmed once the levels
  // have fallen `swing` below it, a candidate minimum once they have risen
  // `swing` above it. Until the first is confirmed both are followed.
  FExtremes.clear();
  int hi = 0;
  int lo = 0;
  int hiLevel = luminances[0];
  int loLevel = luminances[0];
  bool seekingMaximum = false;
  bool firstIsMaximum = false;
  int x = 1;
  for (; x < width; ++x) {
    const int v = luminances[x];
    if (v > hiLevel) {
      hi = x;
      hiLevel = v;
    }
    if (v < loLevel) {
      lo = x;
      loLevel = v;
    }
    if (hiLevel - v >= swing) {
      firstIsMaximum = true;
      FExtremes.push_back(hi);
      lo = x;
      loLevel = v;
      seekingMaximum = false;
      break;
    }
    if (v - loLevel >= swing) {
      FExtremes.push_back(lo);
      hi = x;
      hiLevel = v;
      seekingMaximum = true;
      break;
    }
  }
  const bool confirmedAny = x < width;
  // Levels that neither pass the candidate nor confirm it are gone over
  // first: below a maximum by less than the swing, above a minimum by less.
  const auto within = [swing](int distance) {
    return static_cast<unsigned>(distance) < static_cast<unsigned>(swing);
  };
  for (++x; x < width; ++x) {
    if (seekingMaximum) {
      while (x < width && within(hiLevel - luminances[x]))
        ++x;
      if (x == width)
        break;
      const int v = luminances[x];
      if (v > hiLevel) {
        hi = x;
        hiLevel = v;
      } else {
        FExtremes.push_back(hi);
        lo = x;
        loLevel = v;
        seekingMaximum = false;
      }
    } else {
      while (x < width && within(luminances[x] - loLevel))
        ++x;
      if (x == width)
        break;
      const int v = luminances[x];
      if (v < loLevel) {
        lo = x;
        loLevel = v;
      } else {
        FExtremes.push_back(lo);
        hi = x;
        hiLevel = v;
        seekingMaximum = true;
      }
    }
  }
  if (confirmedAny)
    FExtremes.push_back(seekingMaximum ? hi : lo);

  // Dips that stay in the upper third of the row's levels (noise on a
  // light background) and bumps in the lower third (noise within a dark
  // area) are no bars or spaces; dropping one leaves two extremes of a kind
  // next to each other, of which the more extreme stays.
  const int upperLimit = low + (high - low) * 2 / 3;
  const int lowerLimit = low + (high - low) / 3;
  std::size_t kept = 0;
  bool keptFirstIsMaximum = firstIsMaximum;
  for (std::size_t k = 0; k < FExtremes.size(); ++k) {
    const int position = FExtremes[k];
    const bool isMaximum = (k % 2 == 0) == firstIsMaximum;
    const int level = luminances[position];
    if (isMaximum ? level < lowerLimit : level > upperLimit)
      continue;
    if (kept > 0) {
      const bool lastIsMaximum = ((kept - 1) % 2 == 0) == keptFirstIsMaximum;
      if (lastIsMaximum == isMaximum) {
        const int lastLevel = luminances[FExtremes[kept - 1]];
        if (isMaximum ? level > lastLevel : level < lastLevel)
          FExtremes[kept - 1] = position;
        continue;
      }
    } else {
      keptFirstIsMaximum = isMaximum;
    }
    FExtremes[kept++] = position;
  }
  FExtremes.resize(kept);
  firstIsMaximum = keptFirstIsMaximum;
  if (FExtremes.size() < 2)
    return false;

  // Each minimum is a bar reaching from the crossing of the middle level on
  // its left to the one on its right. Pixel x covers [x, x + 1) with its
  // level taken at x + 1/2; the crossing is interpolated between the two
  // pixels on either side of it and given in 1/scale pixel units.
  const auto crossing = [&](int from, int to) {
    const int sum = luminances[from] + luminances[to];
    int x = from + 1;
    if (luminances[from] > luminances[to]) {
      while (x < to && 2 * luminances[x] >= sum)
        ++x;
    } else {
      while (x < to && 2 * luminances[x] < sum)
        ++x;
    }
    // The middle level lies between pixel x - 1 (a, centre x - 1/2) and
    // pixel x (b, centre x + 1/2): the edge is at x - 1 + 1/2 + (a - m) / (a - b),
    // rounded to 1/scale of a pixel.
    const int a2 = 2 * luminances[x - 1];
    const int b2 = 2 * luminances[x];
    int numerator = scale * ((a2 - b2) + 2 * (a2 - sum));
    int denominator = 2 * (a2 - b2);
    if (denominator < 0) {
      numerator = -numerator;
      denominator = -denominator;
    }
    const int offset = denominator != 0 ? (2 * numerator + denominator) / (2 * denominator) : 0;
    return std::clamp((x - 1) * scale + offset, 0, width * scale);
  };
  const std::size_t count = FExtremes.size();
  for (std::size_t k = firstIsMaximum ? 1 : 0; k < count; k += 2) {
    const int start = k == 0 ? 0 : crossing(FExtremes[k - 1], FExtremes[k]);
    const int end = k + 1 == count ? width * scale : crossing(FExtremes[k], FExtremes[k + 1]);
    if (end > start)
      row.setRange(start, end);
  }
  return true;
}

} // namespace ruvqr::OneD
