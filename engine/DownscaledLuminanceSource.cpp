/*
 * Shrinks a grey-level image by averaging blocks: each band of source rows becomes one row of the
 * copy. Halving takes whole 2 x 2 blocks through a fast path, and column sums handle what that
 * leaves over as well as the other factors. Both paths round the mean the same way, so the switch
 * between them does not show in the pixels.
 */
#include "DownscaledLuminanceSource.h"

#include "Exceptions.h"
#include "VectorClones.h"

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
  // Rounds up: a side of 7 at factor 2 gives (7 + 2 - 1) / 2 = 4 blocks, the last one pixel wide.
  // A factor of 0 throws while the dividend is computed, before the division.
  return (size + checkedFactor(factor) - 1) / factor;
}

// out[i] = the rounded mean of the 2 x 2 block of `upper` and `lower` at
// column 2 i, for `count` blocks.
RUVQR_VECTOR_CLONES
void halveRows(const std::uint8_t *upper, const std::uint8_t *lower, int count, std::uint8_t *out) {
  // Adding 2 before the shift rounds halves up: 1, 2, 2, 1 sum to 6, and (6 + 2) >> 2 is 2.
  for (int i = 0; i < count; ++i)
    out[i] = static_cast<std::uint8_t>(
        (upper[2 * i] + upper[2 * i + 1] + lower[2 * i] + lower[2 * i + 1] + 2U) >> 2);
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
      // With an odd width the last column is left over, and the general path below finishes the
      // row from this bx.
      bx = width / 2;
      halveRows(upper, lower, bx, out);
      if (bx == scaledWidth)
        continue;
    }
    std::fill(sums.begin(), sums.end(), 0U);
    for (int y = top; y < top + rows; ++y) {
      const std::uint8_t *pixels = original.data() + static_cast<std::size_t>(y) * width;
      // Columns the fast path has done are skipped; their sums stay 0 and are not read.
      for (int x = bx * factor; x < width; ++x)
        sums[static_cast<std::size_t>(x)] += pixels[x];
    }
    for (; bx < scaledWidth; ++bx) {
      const int left = bx * factor;
      const int columns = std::min(factor, width - left);
      std::uint32_t sum = 0;
      for (int x = left; x < left + columns; ++x)
        sum += sums[static_cast<std::size_t>(x)];
      // Counts the pixels really covered, so that blocks cut short at the right or bottom edge are
      // not darkened.
      const auto count = static_cast<std::uint32_t>(rows * columns);
      out[bx] = static_cast<std::uint8_t>((sum + count / 2) / count);
    }
  }
}

TDownscaledLuminanceSource::TDownscaledLuminanceSource(TBytes luminanceArray, int width, int height,
                                                       int factor)
    : TBaseLuminanceSource(width, height), FFactor(checkedFactor(factor)) {
  // Keeps the buffer at the size the base class set up for width x height.
  luminanceArray.resize(luminances.size());
  luminances = std::move(luminanceArray);
}

std::shared_ptr<TBaseLuminanceSource>
TDownscaledLuminanceSource::createSourceFrom(TBytes luminanceArray, int width, int height) const {
  return std::make_shared<TDownscaledLuminanceSource>(std::move(luminanceArray), width, height,
                                                      FFactor);
}

} // namespace ruvqr
