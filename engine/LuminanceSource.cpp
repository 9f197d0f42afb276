/*
 * Holds what luminance sources share: checked dimensions, a row range check for subclasses,
 * refusals for the optional operations and a text picture of the levels. A source that can crop,
 * invert or rotate overrides the refusing form.
 */
#include "LuminanceSource.h"

#include "Exceptions.h"

namespace ruvqr {

TLuminanceSource::TLuminanceSource(int width, int height) : FWidth(width), FHeight(height) {
  // Zero is accepted: ToString then gives an empty text for height 0, and bare line breaks for
  // width 0.
  if (width < 0 || height < 0)
    throw EArgumentException("Width and height must not be negative");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::crop(int, int, int, int) {
  throw ENotImplemented("This luminance source does not support cropping.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::invert() {
  throw ENotImplemented("This luminance source does not support inversion.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise() {
  throw ENotImplemented("This luminance source does not support rotation.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise45() {
  throw ENotImplemented("This luminance source does not support rotation by 45 degrees.");
}

void TLuminanceSource::checkRow(int y) const {
  if (y < 0 || y >= FHeight)
    throw EArgumentException("Requested row is outside the image");
}

std::string TLuminanceSource::ToString() const {
  std::string text;
  // One more character per row for the line break: 3 x 2 pixels take 2 * (3 + 1) = 8.
  text.reserve(static_cast<std::size_t>(FHeight) * (static_cast<std::size_t>(FWidth) + 1));
  // Shared by all rows, so getRow need enlarge it just once.
  TBytes row;
  for (int y = 0; y < FHeight; ++y) {
    getRow(y, row);
    for (int x = 0; x < FWidth; ++x) {
      const int luminance = row[static_cast<std::size_t>(x)];
      text += luminance < 0x40 ? '#' : luminance < 0x80 ? '+' : luminance < 0xC0 ? '.' : ' ';
    }
    text += '\n';
  }
  return text;
}

} // namespace ruvqr
