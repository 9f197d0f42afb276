#pragma once
// Camera-like degradations applied to a finished TBitmap (24- or 32-bit).

#include "Bitmap.h"

#include <cstdint>

namespace ruvqr::testsupport {

// Separable Gaussian blur of every colour channel; sigma in pixels
// (<= 0 leaves the bitmap unchanged). Edges repeat the border pixel.
void BlurBitmap(TBitmap &bitmap, double sigma);

// Motion blur: each pixel becomes the mean of the picture along a line of
// `length` pixels centred on it, in the direction `angleDegrees` (0 =
// horizontal movement). Bilinear sampling; edges repeat the border pixel.
// length <= 1 does nothing.
void MotionBlurBitmap(TBitmap &bitmap, double length, double angleDegrees);

// Uneven illumination: every channel is multiplied by a factor that falls
// linearly from 1 to 1 - strength across the bitmap, in the direction
// `angleDegrees` (0 = left to right, 90 = top to bottom). strength <= 0 does
// nothing; it is capped at 1.
void ApplyShading(TBitmap &bitmap, double strength, double angleDegrees);

// Adds the same Gaussian noise value (standard deviation `sigma` grey levels)
// to R, G and B of each pixel, clamped to 0..255. The noise depends only on
// `seed` and the pixel order, so a seed reproduces a picture exactly.
void AddNoise(TBitmap &bitmap, double sigma, std::uint32_t seed);

// A width x height picture of random black and white `block` x `block`
// squares (the last row and column of squares may be cut), the same for the
// same seed: a busy frame that holds no symbol.
TBitmap NoiseFrame(int width, int height, int block, std::uint32_t seed);

// Grey 0xRRGGBB with all three channels = level.
constexpr std::uint32_t Grey(std::uint8_t level) {
  return (std::uint32_t{level} << 16) | (std::uint32_t{level} << 8) | level;
}

// Luminance of a 0xRRGGBB colour, 0..255 (ITU-R BT.601 weights, rounded);
// exact for grey colours.
std::uint8_t Luma(std::uint32_t rgb);

} // namespace ruvqr::testsupport
