#include "OneD/BarStretchFinder.h"

#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ruvqr::OneD {

namespace {

constexpr int BLOCK = TBarStretchFinder::BLOCK;
// Rows of a block whose steps are measured: every second one.
constexpr int ROWS_MEASURED = BLOCK / 2;
constexpr int SAMPLES = BLOCK * ROWS_MEASURED;
// A block holds bars when the steps of one direction make up at least
// this share (in hundredths) of all its steps ...
constexpr std::int64_t MIN_COHERENCE_PERCENT = 50;
// ... when those steps (each across two pixels), squared, come to at
// least this much per measured pixel (a ground with noise, or a blurred
// ground without edges, stays below it; bars of 60 grey levels blurred
// over three pixels reach some 150) ...
constexpr std::int64_t MIN_STRENGTH = 40;
// ... and when the bars they cross stand within 30 degrees of upright:
// 2 |xy| <= tan(60 degrees) (xx - yy), with tan(60 degrees) as 7/4.
constexpr std::int64_t SLANT_LIMIT_NUMERATOR = 7;
constexpr std::int64_t SLANT_LIMIT_DENOMINATOR = 4;
// A stretch is at least this many blocks wide (the narrowest symbols at
// 1.3 pixels a module cover a little over five) and may have one block
// without bars in between; ...
constexpr int MIN_BLOCKS_ACROSS = 4;
// ... and reaches over at least this many rows of blocks.
constexpr int MIN_BLOCKS_DOWN = 2;

// The sums of the squared steps across (xx) and down (yy) and of their
// products (xy) over a block.
struct TSteps {
  std::int64_t xx = 0;
  std::int64_t yy = 0;
  std::int64_t xy = 0;

  TSteps &operator+=(const TSteps &other) {
    xx += other.xx;
    yy += other.yy;
    xy += other.xy;
    return *this;
  }
};

// Adds the steps of one row to the `blocks` blocks along it, the first
// starting at `row` (with `above` and `below` the same pixel in the rows
// before and after): across from each pixel's left neighbour to its right
// one, down from the pixel above to the one below. Both steps are taken
// around the same pixel: bars under two pixels wide change too much from
// one pixel to the next for steps taken half a pixel apart to agree.
RUVQR_VECTOR_CLONES
void addRowSteps(const std::uint8_t *above, const std::uint8_t *row, const std::uint8_t *below,
                 int blocks, TSteps *steps) {
  for (int b = 0; b < blocks; ++b) {
    const std::uint8_t *const u = above + b * BLOCK;
    const std::uint8_t *const r = row + b * BLOCK;
    const std::uint8_t *const d = below + b * BLOCK;
    std::int32_t xx = 0;
    std::int32_t yy = 0;
    std::int32_t xy = 0;
    for (int k = 0; k < BLOCK; ++k) {
      const std::int32_t across = static_cast<std::int32_t>(r[k + 1]) - r[k - 1];
      const std::int32_t down = static_cast<std::int32_t>(d[k]) - u[k];
      xx += across * across;
      yy += down * down;
      xy += across * down;
    }
    steps[b].xx += xx;
    steps[b].yy += yy;
    steps[b].xy += xy;
  }
}

// The steps' strength in one direction: the square root of
// (xx - yy)^2 + 4 xy^2, the larger eigenvalue less the smaller one.
double orientedStrength(const TSteps &s) {
  const double difference = static_cast<double>(s.xx - s.yy);
  const double product = static_cast<double>(s.xy);
  return std::sqrt(difference * difference + 4.0 * product * product);
}

bool holdsBars(const TSteps &s) {
  const double oriented = orientedStrength(s);
  const auto total = static_cast<double>(s.xx + s.yy);
  return oriented >= static_cast<double>(MIN_STRENGTH * SAMPLES) &&
         100.0 * oriented >= static_cast<double>(MIN_COHERENCE_PERCENT) * total &&
         SLANT_LIMIT_DENOMINATOR * 2 * (s.xy < 0 ? -s.xy : s.xy) <=
             SLANT_LIMIT_NUMERATOR * (s.xx - s.yy);
}

// The slant that best lays row `middle + SLANT_ROWS` of `stretch` over row
// `middle - SLANT_ROWS`, searched around `guess`. The steps' directions
// come out too steep for bars under two pixels wide (a step across two
// pixels misses part of such a bar's swing, a step down does not); two
// rows far apart compared directly do not. Nothing when even the best
// slant leaves the rows about as different as the others do: bars match
// at their slant and nowhere else, the edges of print, texture and 2-D
// symbols that make steps of one direction in a few blocks do not.
constexpr int SLANT_ROWS = BLOCK / 2;
// The pairs of rows compared lie this far from the stretch's middle, each
// pair SLANT_ROWS above and below: several pairs, against noise.
constexpr std::array<int, 5> SLANT_PAIRS{-4, -2, 0, 2, 4};
constexpr float SLANT_SEARCH = 0.15f;
constexpr int SLANT_TRIALS = 13; // SLANT_SEARCH / 0.025 on either side, and the guess
// The best slant's mismatch must stay below this share of the trials'
// mean mismatch: bars alone come to 0.2 to 0.7, a symbol whose stretch
// took in the clutter beside it and whose slant changes across it
// (perspective) up to 0.89; on frames without a symbol some 35 in 100
// stretches lie above.
constexpr double MAX_MISMATCH_SHARE = 0.9;

std::optional<float> matchedSlant(const std::uint8_t *luminances, int width,
                                  const TBarStretch &stretch, float guess) {
  const int middle = (stretch.top + stretch.bottom) / 2;
  const auto stride = static_cast<std::ptrdiff_t>(width);
  const float step = 2.0f * SLANT_SEARCH / static_cast<float>(SLANT_TRIALS - 1);
  // Every trial moves by at most this much: the columns compared leave
  // room for it on either side.
  const int room =
      static_cast<int>(std::ceil((std::fabs(guess) + SLANT_SEARCH) * 2.0f * SLANT_ROWS)) + 1;
  const int start = std::max(stretch.left, room);
  const int end = std::min(stretch.right, width - room - 1);
  if (end - start < BLOCK)
    return guess;
  std::array<double, SLANT_TRIALS> mismatch{};
  for (int t = 0; t < SLANT_TRIALS; ++t) {
    const float slant = guess - SLANT_SEARCH + step * static_cast<float>(t);
    const float move = slant * 2.0f * SLANT_ROWS;
    const int whole = static_cast<int>(std::floor(move));
    const float part = move - static_cast<float>(whole);
    double sum = 0.0;
    for (const int pair : SLANT_PAIRS) {
      const std::uint8_t *const upper = luminances + (middle + pair - SLANT_ROWS) * stride;
      const std::uint8_t *const lower = luminances + (middle + pair + SLANT_ROWS) * stride;
      for (int x = start; x < end; ++x) {
        const float moved = static_cast<float>(lower[x + whole]) * (1.0f - part) +
                            static_cast<float>(lower[x + whole + 1]) * part;
        const float difference = moved - static_cast<float>(upper[x]);
        sum += static_cast<double>(difference * difference);
      }
    }
    mismatch[static_cast<std::size_t>(t)] = sum;
  }
  const auto best = static_cast<int>(
      std::min_element(mismatch.begin(), mismatch.end()) - mismatch.begin());
  double mean = 0.0;
  for (const double m : mismatch)
    mean += m / SLANT_TRIALS;
  if (mismatch[static_cast<std::size_t>(best)] > MAX_MISMATCH_SHARE * mean)
    return std::nullopt;
  float slant = guess - SLANT_SEARCH + step * static_cast<float>(best);
  // Between the trials: the parabola through the best and its neighbours.
  if (best > 0 && best + 1 < SLANT_TRIALS) {
    const double before = mismatch[static_cast<std::size_t>(best - 1)];
    const double at = mismatch[static_cast<std::size_t>(best)];
    const double after = mismatch[static_cast<std::size_t>(best + 1)];
    const double curvature = before - 2.0 * at + after;
    if (curvature > 0.0)
      slant += step * static_cast<float>(0.5 * (before - after) / curvature);
  }
  return slant;
}

// A stretch while it grows: its blocks and the sum of their steps.
struct TGrowing {
  int firstRow = 0;
  int lastRow = 0;
  int left = 0;  // first block
  int right = 0; // one past the last block
  TSteps steps;
};

} // namespace

std::vector<TBarStretch> TBarStretchFinder::find(const std::uint8_t *luminances, int width,
                                                 int height) {
  std::vector<TBarStretch> found;
  // Every measured pixel has neighbours on all four sides: the blocks start
  // one pixel in from the image's left edge, and rows 1, 3, ... of each
  // block are measured.
  const int blocksAcross = (width - 2) / BLOCK;
  const int blocksDown = (height - 2) / BLOCK;
  if (luminances == nullptr || blocksAcross < MIN_BLOCKS_ACROSS || blocksDown < MIN_BLOCKS_DOWN)
    return found;
  const auto stride = static_cast<std::ptrdiff_t>(width);

  std::vector<TSteps> steps(static_cast<std::size_t>(blocksAcross));
  std::vector<bool> bars(static_cast<std::size_t>(blocksAcross));
  std::vector<TGrowing> growing;
  std::vector<TGrowing> done;
  for (int by = 0; by < blocksDown; ++by) {
    std::fill(steps.begin(), steps.end(), TSteps{});
    for (int i = 0; i < ROWS_MEASURED; ++i) {
      const std::uint8_t *const row = luminances + (by * BLOCK + 2 * i + 1) * stride + 1;
      addRowSteps(row - stride, row, row + stride, blocksAcross, steps.data());
    }
    for (int bx = 0; bx < blocksAcross; ++bx)
      bars[static_cast<std::size_t>(bx)] = holdsBars(steps[static_cast<std::size_t>(bx)]);

    // Runs of blocks with bars, a single block without them allowed in
    // between, joined to a stretch of the row above that they overlap.
    for (int bx = 0; bx < blocksAcross;) {
      if (!bars[static_cast<std::size_t>(bx)]) {
        ++bx;
        continue;
      }
      const int start = bx;
      int end = bx + 1;
      while (end < blocksAcross &&
             (bars[static_cast<std::size_t>(end)] ||
              (end + 1 < blocksAcross && bars[static_cast<std::size_t>(end + 1)])))
        ++end;
      bx = end;
      if (end - start < MIN_BLOCKS_ACROSS)
        continue;
      TSteps sum;
      for (int k = start; k < end; ++k)
        sum += steps[static_cast<std::size_t>(k)];
      const auto above = std::find_if(growing.begin(), growing.end(), [&](const TGrowing &g) {
        return g.lastRow >= by - 1 && g.left < end && start < g.right;
      });
      if (above != growing.end()) {
        above->lastRow = by;
        above->left = std::min(above->left, start);
        above->right = std::max(above->right, end);
        above->steps += sum;
      } else {
        growing.push_back({by, by, start, end, sum});
      }
    }
    // Stretches the row did not continue are complete.
    for (auto it = growing.begin(); it != growing.end();) {
      if (it->lastRow < by) {
        done.push_back(*it);
        it = growing.erase(it);
      } else {
        ++it;
      }
    }
  }
  done.insert(done.end(), growing.begin(), growing.end());
  std::sort(done.begin(), done.end(),
            [](const TGrowing &a, const TGrowing &b) { return a.firstRow < b.firstRow; });

  for (const TGrowing &g : done) {
    if (g.lastRow - g.firstRow + 1 < MIN_BLOCKS_DOWN)
      continue;
    // The steps cross the bars at angle phi to the rows; the bars move
    // -tan(phi) pixels to the right from one row to the next.
    const double phi = 0.5 * std::atan2(2.0 * static_cast<double>(g.steps.xy),
                                        static_cast<double>(g.steps.xx - g.steps.yy));
    TBarStretch stretch;
    stretch.top = g.firstRow * BLOCK;
    stretch.bottom = (g.lastRow + 1) * BLOCK;
    stretch.left = 1 + g.left * BLOCK;
    stretch.right = 1 + g.right * BLOCK;
    stretch.stepSlant = static_cast<float>(-std::tan(phi));
    const std::optional<float> slant =
        matchedSlant(luminances, width, stretch, stretch.stepSlant);
    if (!slant)
      continue;
    stretch.slant = *slant;
    found.push_back(stretch);
  }
  return found;
}

} // namespace ruvqr::OneD
