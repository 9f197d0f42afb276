/*
 * Samples the grey level of grid modules through a perspective transform and thresholds each
 * against the mean of its surroundings. Both public readings, the timing-pattern check and the
 * full matrix, draw on one cache of levels, so a caller can run the cheap check first and lose
 * nothing when it then asks for the matrix, or asks again with another neighbour weight. A
 * negative level stands for a module that could not be measured, and it makes either reading fail
 * as a whole.
 */
#include "QrCode/Internal/ModuleLevelSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ruvqr::QrCode::Internal {

namespace {

// Points this far from a module's centre, in modules, in each direction.
constexpr float spread = 0.25f;
// Modules on each side of a module whose mean level is its threshold.
constexpr std::int32_t windowRadius = 3;
// NaN marks an empty cache entry because -1 is already taken by failed measurements.
constexpr float notMeasured = std::numeric_limits<float>::quiet_NaN();

} // namespace

// A negative dimension becomes 0, which gives an empty grid. FDimension must stay declared before
// FLevels, whose size is computed from it.
TModuleLevelSampler::TModuleLevelSampler(const TLuminanceSource &source, std::int32_t dimension,
                                         const Common::TPerspectiveTransform &transform)
    : FSource(&source), FTransform(&transform), FDimension(std::max(dimension, 0)),
      FLevels(static_cast<std::size_t>(FDimension) * static_cast<std::size_t>(FDimension),
              notMeasured) {}

float TModuleLevelSampler::measure(std::int32_t x, std::int32_t y) const {
  const TBytes &grey = FSource->Matrix();
  const std::int32_t width = FSource->Width();
  const std::int32_t height = FSource->Height();
  // The interpolation reads a 2 x 2 block of pixels, so each side needs at least two, and the
  // buffer must hold the whole picture.
  if (width < 2 || height < 2 ||
      grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return -1.0f;
  }
  float centreX = static_cast<float>(x) + 0.5f;
  float centreY = static_cast<float>(y) + 0.5f;
  FTransform->transformPoint(centreX, centreY);
  // Written as a negated test so that NaN coordinates, for which every comparison is false, are
  // rejected too.
  if (!(centreX >= 0.0f && centreY >= 0.0f && centreX < static_cast<float>(width) &&
        centreY < static_cast<float>(height))) {
    return -1.0f;
  }
  float sum = 0.0f;
  for (const float dy : {-spread, 0.0f, spread}) {
    for (const float dx : {-spread, 0.0f, spread}) {
      float px = static_cast<float>(x) + 0.5f + dx;
      float py = static_cast<float>(y) + 0.5f + dy;
      FTransform->transformPoint(px, py);
      // std::clamp would let NaN through, and converting NaN to an integer is undefined.
      if (!std::isfinite(px) || !std::isfinite(py)) {
        return -1.0f;
      }
      // Bilinear, pixel (i, j) covering [i, i + 1) x [j, j + 1) with its
      // level at its centre; points beyond the edge take the edge's level.
      const float fx = std::clamp(px - 0.5f, 0.0f, static_cast<float>(width - 1));
      const float fy = std::clamp(py - 0.5f, 0.0f, static_cast<float>(height - 1));
      // Stopping at width - 2 keeps row[1] inside the row: at the right edge fx = width - 1 gives
      // ax = 1, all weight on the last pixel. Elsewhere px = 10.75 gives fx = 10.25, so pixel 10
      // weighs 0.75 and pixel 11 weighs 0.25.
      const std::int32_t x0 = std::min(static_cast<std::int32_t>(fx), width - 2);
      const std::int32_t y0 = std::min(static_cast<std::int32_t>(fy), height - 2);
      const float ax = fx - static_cast<float>(x0);
      const float ay = fy - static_cast<float>(y0);
      const std::uint8_t *row = grey.data() + static_cast<std::size_t>(y0) * width + x0;
      const float upper =
          static_cast<float>(row[0]) * (1.0f - ax) + static_cast<float>(row[1]) * ax;
      const float lower =
          static_cast<float>(row[width]) * (1.0f - ax) + static_cast<float>(row[width + 1]) * ax;
      sum += upper * (1.0f - ay) + lower * ay;
    }
  }
  return sum / 9.0f;
}

// The index is not checked, so x and y must lie in 0..FDimension - 1. A failed measurement is
// cached as -1 as well and is not tried again.
float TModuleLevelSampler::level(std::int32_t x, std::int32_t y) {
  float &cached = FLevels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FDimension) +
                          static_cast<std::size_t>(x)];
  if (std::isnan(cached)) {
    cached = measure(x, y);
  }
  return cached;
}

// Returns 1 for dark, 0 for light and -1 when a level in the window could not be measured. The
// window includes the module itself, and a level equal to the mean reads light.
int TModuleLevelSampler::darkness(std::int32_t x, std::int32_t y) {
  float sum = 0.0f;
  int count = 0;
  for (std::int32_t wy = std::max(y - windowRadius, 0);
       wy <= std::min(y + windowRadius, FDimension - 1); ++wy) {
    for (std::int32_t wx = std::max(x - windowRadius, 0);
         wx <= std::min(x + windowRadius, FDimension - 1); ++wx) {
      const float value = level(wx, wy);
      if (value < 0.0f) {
        return -1;
      }
      sum += value;
      ++count;
    }
  }
  return level(x, y) < sum / static_cast<float>(count) ? 1 : 0;
}

bool TModuleLevelSampler::showsTimingPatterns() {
  // Row 6 and column 6 from the end of one separator to the next.
  const std::int32_t last = FDimension - 9;
  // Below 17 modules there is nothing between the separators to check.
  if (last < 8) {
    return false;
  }
  int agreeing = 0;
  int total = 0;
  for (std::int32_t k = 8; k <= last; ++k) {
    // The patterns start dark at module 8, so even positions are dark.
    const bool dark = (k & 1) == 0;
    for (const bool alongRow : {true, false}) {
      const int read = alongRow ? darkness(k, 6) : darkness(6, k);
      if (read < 0) {
        return false;
      }
      agreeing += (read == 1) == dark ? 1 : 0;
      ++total;
    }
  }
  // Two thirds in whole numbers. Dimension 21 checks k = 8 to 12 in both directions, 10 modules,
  // of which at least 7 must agree.
  return 3 * agreeing >= 2 * total;
}

std::unique_ptr<TBitMatrix> TModuleLevelSampler::bits(float neighbourWeight) {
  const std::int32_t n = FDimension;
  if (n == 0) {
    return nullptr;
  }
  // Summed levels: entry (y + 1, x + 1) holds the sum over [0, x] x [0, y].
  const auto stride = static_cast<std::size_t>(n) + 1;
  // The extra first row and column stay zero, so windows touching the top or left edge need no
  // special case. Doubles keep small differences between large sums accurate.
  std::vector<double> table(stride * stride, 0.0);
  for (std::int32_t y = 0; y < n; ++y) {
    double rowSum = 0.0;
    for (std::int32_t x = 0; x < n; ++x) {
      // This pass measures the whole grid, so the loops below read only cached levels, none of
      // them negative.
      const float value = level(x, y);
      if (value < 0.0f) {
        return nullptr;
      }
      rowSum += value;
      table[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1] =
          table[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) + 1] + rowSum;
    }
  }
  auto result = std::make_unique<TBitMatrix>(n);
  constexpr std::int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (std::int32_t y = 0; y < n; ++y) {
    // The window runs from y0 up to but not including y1, and likewise in x. In a grid of 21,
    // module (0, 0) gets a 4 x 4 window and module (10, 10) the full 7 x 7.
    const auto y0 = static_cast<std::size_t>(std::max(y - windowRadius, 0));
    const auto y1 = static_cast<std::size_t>(std::min(y + windowRadius, n - 1)) + 1;
    for (std::int32_t x = 0; x < n; ++x) {
      const auto x0 = static_cast<std::size_t>(std::max(x - windowRadius, 0));
      const auto x1 = static_cast<std::size_t>(std::min(x + windowRadius, n - 1)) + 1;
      // The strips above and to the left are subtracted; their common corner is then removed twice
      // and has to be added back.
      const double windowSum = table[y1 * stride + x1] - table[y0 * stride + x1] -
                               table[y1 * stride + x0] + table[y0 * stride + x0];
      const double threshold = windowSum / static_cast<double>((y1 - y0) * (x1 - x0));
      double value = level(x, y);
      if (neighbourWeight != 0.0f) {
        double neighbours = 0.0;
        int count = 0;
        for (const auto &step : steps) {
          const std::int32_t nx = x + step[0];
          const std::int32_t ny = y + step[1];
          if (nx >= 0 && ny >= 0 && nx < n && ny < n) {
            neighbours += level(nx, ny);
            ++count;
          }
        }
        // A module at 120 whose neighbours average 80 moves to 140 with weight 0.5. The threshold
        // still comes from the unmodified levels.
        value += static_cast<double>(neighbourWeight) * (value - neighbours / count);
      }
      if (value < threshold) {
        result->setBit(x, y, true);
      }
    }
  }
  return result;
}

} // namespace ruvqr::QrCode::Internal
