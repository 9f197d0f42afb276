#include "DownscaledLuminanceSource.h"

#include "Exceptions.h"

#include <algorithm>
#include <vector>

namespace ruvqr {

namespace {

int checkedFactor(int factor) {
  if (factor < 1)
    throw EArgumentException("Scale factor must be at least 1.");
  return factor;
}

// The factor is checked first: function arguments are evaluated in no
// fixed order.
int scaledSize(int size, int factor) {
  return (size + checkedFactor(factor) - 1) / factor;
}

} // namespace

TDownscaledLuminanceSource::TDownscaledLuminanceSource(const TLuminanceSource &source, int factor)
    : TBaseLuminanceSource(scaledSize(source.Width(), factor), scaledSize(source.Height(), factor)),
      FFactor(factor) {
  const int width = source.Width();
  const int height = source.Height();
  const int scaledWidth = Width();
  const TBytes &original = source.Matrix();
  if (original.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  // Column sums of one band of `factor` rows, then one division per block.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width));
  for (int by = 0; by < Height(); ++by) {
    const int top = by * factor;
    const int rows = std::min(factor, height - top);
    std::uint8_t *out = luminances.data() + static_cast<std::size_t>(by) * scaledWidth;
    int bx = 0;
    if (factor == 2 && rows == 2) {
      // The usual halving: whole 2 x 2 blocks straight from the two rows.
      const std::uint8_t *upper = original.data() + static_cast<std::size_t>(top) * width;
      const std::uint8_t *lower = upper + width;
      for (; bx < width / 2; ++bx)
        out[bx] = static_cast<std::uint8_t>(
            (upper[2 * bx] + upper[2 * bx + 1] + lower[2 * bx] + lower[2 * bx + 1] + 2U) >> 2);
      if (bx == scaledWidth)
        continue;
    }
    std::fill(sums.begin(), sums.end(), 0U);
    for (int y = top; y < top + rows; ++y) {
      const std::uint8_t *pixels = original.data() + static_cast<std::size_t>(y) * width;
      for (int x = bx * factor; x < width; ++x)
        sums[static_cast<std::size_t>(x)] += pixels[x];
    }
    for (; bx < scaledWidth; ++bx) {
      const int left = bx * factor;
      const int columns = std::min(factor, width - left);
      std::uint32_t sum = 0;
      for (int x = left; x < left + columns; ++x)
        sum += sums[static_cast<std::size_t>(x)];
      const auto count = static_cast<std::uint32_t>(rows * columns);
      out[bx] = static_cast<std::uint8_t>((sum + count / 2) / count);
    }
  }
}

TDownscaledLuminanceSource::TDownscaledLuminanceSource(TBytes luminanceArray, int width, int height,
                                                       int factor)
    : TBaseLuminanceSource(width, height), FFactor(checkedFactor(factor)) {
  luminanceArray.resize(luminances.size());
  luminances = std::move(luminanceArray);
}

std::shared_ptr<TBaseLuminanceSource>
TDownscaledLuminanceSource::createSourceFrom(TBytes luminanceArray, int width, int height) const {
  return std::make_shared<TDownscaledLuminanceSource>(std::move(luminanceArray), width, height,
                                                      FFactor);
}

} // namespace ruvqr
