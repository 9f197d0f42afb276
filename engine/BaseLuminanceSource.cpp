/*
 * Implements a grey-level image held in one byte array. Cropping and rotation copy pixels into a
 * new array and pass it to createSourceFrom, so the concrete class decides what is built;
 * inversion wraps this object instead.
 */
#include "BaseLuminanceSource.h"

#include "Exceptions.h"
#include "InvertedLuminanceSource.h"

#include <algorithm>
#include <cstring>

namespace ruvqr {

namespace {

// Negative sides count as 0. Widening before the product avoids int overflow, as with 50000 x
// 50000 = 2500000000.
std::size_t pixelCount(int width, int height) {
  return static_cast<std::size_t>(std::max(width, 0)) *
         static_cast<std::size_t>(std::max(height, 0));
}

} // namespace

TBaseLuminanceSource::TBaseLuminanceSource(int width, int height)
    : TLuminanceSource(width, height), luminances(pixelCount(width, height), 0) {}

TBaseLuminanceSource::TBaseLuminanceSource(const TBytes &luminanceArray, int width, int height)
    : TBaseLuminanceSource(width, height) {
  const std::size_t count = std::min(luminances.size(), luminanceArray.size());
  std::copy_n(luminanceArray.begin(), count, luminances.begin());
}

void TBaseLuminanceSource::getRow(int y, TBytes &row) const {
  checkRow(y);
  const auto width = static_cast<std::size_t>(Width());
  // The buffer only grows. A longer one keeps its old bytes past the width, so callers must go by
  // Width(), not row.size().
  if (row.size() < width)
    row.resize(width);
  if (width != 0)
    std::memcpy(row.data(), luminances.data() + static_cast<std::size_t>(y) * width, width);
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::crop(int left, int top, int width,
                                                             int height) {
  // The sums are made in long long, so a huge offset cannot wrap around and pass the test.
  if (left < 0 || top < 0 || width < 1 || height < 1 ||
      static_cast<long long>(left) + width > Width() ||
      static_cast<long long>(top) + height > Height())
    throw EArgumentException("Crop rectangle does not fit within image data.");
  TBytes cropped(pixelCount(width, height));
  const auto sourceWidth = static_cast<std::size_t>(Width());
  for (int y = 0; y < height; ++y)
    std::memcpy(cropped.data() + static_cast<std::size_t>(y) * width,
                luminances.data() + static_cast<std::size_t>(top + y) * sourceWidth + left,
                static_cast<std::size_t>(width));
  return createSourceFrom(std::move(cropped), width, height);
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::invert() {
  // This object must already be owned by a shared_ptr, or shared_from_this throws
  // std::bad_weak_ptr.
  return std::make_shared<TInvertedLuminanceSource>(shared_from_this());
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::rotateCounterClockwise() {
  const int width = Width();
  const int height = Height();
  TBytes rotated(luminances.size());
  // Width and height change places. In an image 3 wide and 2 high, the top right pixel (2, 0) goes
  // to index (3 - 1 - 2) * 2 + 0 = 0, the new top left.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rotated[static_cast<std::size_t>(width - 1 - x) * height + y] =
          luminances[static_cast<std::size_t>(y) * width + x];
  return createSourceFrom(std::move(rotated), height, width);
}

} // namespace ruvqr
