/*
 * Enlarges a region of a grey-level image by bilinear interpolation in integer arithmetic. For
 * every column and row of the copy, taps() works out beforehand which two source positions to mix
 * and in what proportion. Each output row is then made by mixing along x in two source rows and
 * blending the results along y. Both passes scale by 256, and the last shift by 16 bits removes
 * the two scales together.
 */
#include "EnlargedLuminanceSource.h"

#include "Exceptions.h"

#include <algorithm>
#include <vector>

namespace ruvqr {

namespace {

// Runs once for each dimension, inside the base class initialiser, so a bad factor or region
// throws before any pixel buffer is made.
int enlargedSize(const TLuminanceSource &source, int left, int top, int width, int height,
                 int factor, bool across) {
  if (factor < 1)
    throw EArgumentException("Scale factor must be at least 1.");
  if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > source.Width() ||
      top + height > source.Height())
    throw EArgumentException("Crop rectangle does not fit within image data.");
  return (across ? width : height) * factor;
}

// For each position along one axis of the copy: the two source positions it
// lies between and the weight of the second (in 1/256).
struct TTaps {
  std::vector<int> first, second, weight;
};

TTaps taps(int origin, int size, int factor) {
  TTaps t;
  const int count = size * factor;
  t.first.resize(static_cast<std::size_t>(count));
  t.second.resize(static_cast<std::size_t>(count));
  t.weight.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Aligns pixel centres, not corners. At factor 2, i = 1 gives 1.5 / 2 - 0.5 = 0.25, so
    // positions 0 and 1 are mixed with weight 64; i = 0 gives -0.25, which is clamped to 0.
    const double at = (i + 0.5) / factor - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(size - 1));
    const int low = std::min(static_cast<int>(clamped), size - 1);
    // At the last position both taps name the same pixel, so nothing outside the region is read.
    const int high = std::min(low + 1, size - 1);
    const auto index = static_cast<std::size_t>(i);
    t.first[index] = origin + low;
    t.second[index] = origin + high;
    t.weight[index] = static_cast<int>((clamped - low) * 256.0 + 0.5);
  }
  return t;
}

} // namespace

TEnlargedLuminanceSource::TEnlargedLuminanceSource(const TLuminanceSource &source, int left,
                                                   int top, int width, int height, int factor)
    : TBaseLuminanceSource(enlargedSize(source, left, top, width, height, factor, true),
                           enlargedSize(source, left, top, width, height, factor, false)) {
  const TBytes &original = source.Matrix();
  const int stride = source.Width();
  if (original.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(source.Height()))
    return;
  const TTaps across = taps(left, width, factor);
  const TTaps down = taps(top, height, factor);
  const int outWidth = Width();
  std::vector<int> upper(static_cast<std::size_t>(outWidth));
  std::vector<int> lower(static_cast<std::size_t>(outWidth));
  const auto interpolateRow = [&](int y, std::vector<int> &out) {
    const std::uint8_t *row = original.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < outWidth; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const int a = row[across.first[i]];
      const int b = row[across.second[i]];
      // The result is 256 times the grey level, which keeps the fraction for the vertical pass.
      out[i] = a * 256 + (b - a) * across.weight[i];
    }
  };
  for (int y = 0; y < Height(); ++y) {
    const auto j = static_cast<std::size_t>(y);
    interpolateRow(down.first[j], upper);
    interpolateRow(down.second[j], lower);
    const int w = down.weight[j];
    std::uint8_t *out = luminances.data() + j * static_cast<std::size_t>(outWidth);
    for (int x = 0; x < outWidth; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const int value = upper[i] * 256 + (lower[i] - upper[i]) * w;
      // Adding 32768, half of 65536, rounds to nearest. With 100 and 200 mixed at weight 64 in
      // both rows, upper and lower are 32000, value is 8192000 and the pixel becomes 125.
      out[x] = static_cast<std::uint8_t>(std::clamp((value + 32768) >> 16, 0, 255));
    }
  }
}

TEnlargedLuminanceSource::TEnlargedLuminanceSource(TBytes luminanceArray, int width, int height)
    : TBaseLuminanceSource(width, height) {
  luminanceArray.resize(luminances.size());
  luminances = std::move(luminanceArray);
}

std::shared_ptr<TBaseLuminanceSource>
TEnlargedLuminanceSource::createSourceFrom(TBytes luminanceArray, int width, int height) const {
  // The pixels are already enlarged, so no factor is passed on or applied again.
  return std::make_shared<TEnlargedLuminanceSource>(std::move(luminanceArray), width, height);
}

} // namespace ruvqr
