/*
 * Degrades finished bitmaps in place with blur, motion blur, shading and noise, and generates
 * frames of random blocks. The effects work on scan lines in double precision, change the first
 * three bytes of a pixel, so a fourth byte keeps its value, and round back through ClampByte. The
 * random functions create their own generator from the seed, so no state passes from one call to
 * the next.
 */
#include "ImageEffects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <random>
#include <vector>

namespace ruvqr::testsupport {

namespace {

// Rounds to the nearest integer before clamping: 254.5 becomes 255 and -3.2 becomes 0.
std::uint8_t ClampByte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// A uniform double in (0, 1] from two mt19937 outputs; mt19937 is fully
// specified by the standard, so this is the same on every platform (unlike
// std::normal_distribution).
double Uniform01(std::mt19937 &rng) {
  const std::uint64_t hi = rng() >> 5; // 27 bits
  const std::uint64_t lo = rng() >> 6; // 26 bits
  // The 53 bits form an integer from 0 to 2^53 - 1; adding 1 before dividing by 2^53 excludes 0,
  // which AddNoise would pass to std::log.
  return (static_cast<double>((hi << 26) | lo) + 1.0) / 9007199254740992.0;
}

} // namespace

void BlurBitmap(TBitmap &bitmap, double sigma) {
  if (!(sigma > 0.0) || bitmap.Empty())
    return;
  // The kernel is cut off at three sigma: sigma 0.6 gives radius 2 and five weights.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
    kernel[static_cast<std::size_t>(i + radius)] = w;
    sum += w;
  }
  // The truncated weights must sum to 1, or flat areas would change their level.
  for (double &w : kernel)
    w /= sum;

  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const int bpp = bitmap.BytesPerPixel();
  // Keeping the first pass in a separate buffer of doubles means rounding happens once, and the
  // vertical pass does not read rows it has already overwritten.
  std::vector<double> tmp(static_cast<std::size_t>(width) * height * 3);
  // Horizontal pass into tmp.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        double acc = 0.0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = std::clamp(x + k, 0, width - 1);
          acc += kernel[static_cast<std::size_t>(k + radius)] * row[sx * bpp + c];
        }
        tmp[(static_cast<std::size_t>(y) * width + x) * 3 + c] = acc;
      }
  }
  // Vertical pass back into the bitmap.
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        double acc = 0.0;
        for (int k = -radius; k <= radius; ++k) {
          const int sy = std::clamp(y + k, 0, height - 1);
          acc += kernel[static_cast<std::size_t>(k + radius)] *
                 tmp[(static_cast<std::size_t>(sy) * width + x) * 3 + c];
        }
        row[x * bpp + c] = ClampByte(acc);
      }
  }
}

void MotionBlurBitmap(TBitmap &bitmap, double length, double angleDegrees) {
  if (!(length > 1.0) || bitmap.Empty())
    return;
  // Samples come from an untouched copy, because later pixels still need the original values of
  // neighbours already overwritten.
  const TBitmap source = bitmap;
  const int width = source.Width();
  const int height = source.Height();
  const int bpp = source.BytesPerPixel();
  const double a = angleDegrees * std::numbers::pi / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);
  // Samples half a pixel apart or closer, spread evenly over the line.
  const int samples = static_cast<int>(std::ceil(2.0 * length)) + 1;
  const auto at = [&](int x, int y, int c) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return static_cast<double>(source.ScanLine(y)[x * bpp + c]);
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      double acc[3] = {0.0, 0.0, 0.0};
      for (int i = 0; i < samples; ++i) {
        // t runs from -length / 2 to length / 2: length 4 gives 9 samples at -2, -1.5 and so on up
        // to 2. Since length exceeds 1 there are at least 4 samples, so the divisor is not 0.
        const double t = length * (static_cast<double>(i) / (samples - 1) - 0.5);
        const double sx = x + t * dx;
        const double sy = y + t * dy;
        // floor, unlike truncation, keeps fx and fy from going negative left of or above the
        // picture; at() then clamps the indices.
        const int x0 = static_cast<int>(std::floor(sx));
        const int y0 = static_cast<int>(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        for (int c = 0; c < 3; ++c)
          acc[c] += (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x0 + 1, y0, c)) +
                    fy * ((1 - fx) * at(x0, y0 + 1, c) + fx * at(x0 + 1, y0 + 1, c));
      }
      for (int c = 0; c < 3; ++c)
        row[x * bpp + c] = ClampByte(acc[c] / samples);
    }
  }
}

void ApplyShading(TBitmap &bitmap, double strength, double angleDegrees) {
  if (!(strength > 0.0) || bitmap.Empty())
    return;
  strength = std::min(strength, 1.0);
  const double a = angleDegrees * std::numbers::pi / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);
  // Project the pixel centres on the direction; map the range to 0..1.
  const double w = bitmap.Width() - 1.0, h = bitmap.Height() - 1.0;
  // A linear projection has its extremes at the corners, so these four values give the range for
  // directions with negative components too.
  const double projections[] = {0.0, w * dx, h * dy, w * dx + h * dy};
  const double lo = *std::min_element(std::begin(projections), std::end(projections));
  const double hi = *std::max_element(std::begin(projections), std::end(projections));
  // A 1 x 1 bitmap has no extent; a span of 1 then gives t = 0 and factor 1.
  const double span = hi - lo > 0.0 ? hi - lo : 1.0;
  const int bpp = bitmap.BytesPerPixel();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const double t = (x * dx + y * dy - lo) / span;
      const double factor = 1.0 - strength * t;
      for (int c = 0; c < 3; ++c)
        row[x * bpp + c] = ClampByte(row[x * bpp + c] * factor);
    }
  }
}

TBitmap NoiseFrame(int width, int height, int block, std::uint32_t seed) {
  TBitmap frame(width, height);
  if (block < 1)
    block = 1;
  std::mt19937 rng(seed);
  for (int by = 0; by < height; by += block)
    for (int bx = 0; bx < width; bx += block) {
      // One draw per block, in row order, decides its colour.
      const std::uint32_t colour = (rng() & 1U) != 0 ? 0x000000 : 0xFFFFFF;
      for (int y = by; y < std::min(by + block, height); ++y)
        for (int x = bx; x < std::min(bx + block, width); ++x)
          frame.SetPixel(x, y, colour);
    }
  return frame;
}

void AddNoise(TBitmap &bitmap, double sigma, std::uint32_t seed) {
  if (!(sigma > 0.0) || bitmap.Empty())
    return;
  std::mt19937 rng(seed);
  const int bpp = bitmap.BytesPerPixel();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Box-Muller.
      const double u1 = Uniform01(rng);
      const double u2 = Uniform01(rng);
      // Two uniform values are drawn per pixel and only the cosine result is used, so the noise
      // does not depend on the picture's content.
      const double n =
          sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
      for (int c = 0; c < 3; ++c)
        row[x * bpp + c] = ClampByte(row[x * bpp + c] + n);
    }
  }
}

std::uint8_t Luma(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The weights add up to 1000, so grey level v gives (1000 v + 500) / 1000 = v.
  return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

} // namespace ruvqr::testsupport
