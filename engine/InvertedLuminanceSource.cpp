/*
 * Wraps another source of the same size and inverts its levels on demand. Whole-image reads go
 * through a cached inverted copy, while row reads invert in the caller's buffer and leave that
 * cache alone. Cropping and rotation are done by the delegate and the result wrapped again.
 */
#include "InvertedLuminanceSource.h"

#include "Exceptions.h"

namespace ruvqr {

namespace {

// Called while the base is initialised, before FDelegate takes over the pointer, so a null
// delegate raises instead of being dereferenced.
const TLuminanceSource &checked(const std::shared_ptr<TLuminanceSource> &delegate) {
  if (!delegate)
    throw EArgumentException("Source must be non-null.");
  return *delegate;
}

} // namespace

TInvertedLuminanceSource::TInvertedLuminanceSource(std::shared_ptr<TLuminanceSource> delegate)
    : TLuminanceSource(checked(delegate).Width(), checked(delegate).Height()),
      FDelegate(std::move(delegate)) {}

const TBytes &TInvertedLuminanceSource::Matrix() const {
  if (!FInvertedBuilt) {
    const TBytes &matrix = FDelegate->Matrix();
    invertedMatrix.resize(matrix.size());
    for (std::size_t i = 0; i < matrix.size(); ++i)
      invertedMatrix[i] = static_cast<std::uint8_t>(255 - matrix[i]);
    // Set last, so that an exception while building leaves the copy to be built again.
    FInvertedBuilt = true;
  }
  return invertedMatrix;
}

void TInvertedLuminanceSource::getRow(int y, TBytes &row) const {
  FDelegate->getRow(y, row);
  // A buffer longer than the row keeps its remaining bytes uninverted.
  const auto width = static_cast<std::size_t>(Width());
  for (std::size_t i = 0; i < width; ++i)
    row[i] = static_cast<std::uint8_t>(255 - row[i]);
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::crop(int left, int top, int width,
                                                                 int height) {
  return std::make_shared<TInvertedLuminanceSource>(FDelegate->crop(left, top, width, height));
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise() {
  return std::make_shared<TInvertedLuminanceSource>(FDelegate->rotateCounterClockwise());
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise45() {
  return std::make_shared<TInvertedLuminanceSource>(FDelegate->rotateCounterClockwise45());
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::invert() {
  return FDelegate;
}

} // namespace ruvqr
