/*
 * Converts between bitmaps, grey frames and encoded image files. Encoding copies a grey frame into
 * a QImage and lets Qt write it to memory, while both decoding routes end in FromQImage, which
 * brings whatever Qt loaded to one byte per pixel. Failed reads come back as an empty frame, but
 * failed encodes throw.
 */
#include "GreyImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ruvqr::bench {

// Negative sizes become 0 before the product is taken, so -5 x 10 gives an empty frame instead of
// a huge unsigned size. This relies on width and height being declared before pixels.
TGreyImage::TGreyImage(int w, int h, std::uint8_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * height, fill) {}

TGreyImage GreyFromBitmap(const TBitmap &bitmap) {
  TGreyImage grey(bitmap.Width(), bitmap.Height());
  const int bpp = bitmap.BytesPerPixel();
  for (int y = 0; y < grey.height; ++y) {
    const std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < grey.width; ++x) {
      // Adding 512 rounds to nearest before the shift: white gives (255 * 1024 + 512) >> 10 = 255,
      // so the result always fits a byte.
      const std::uint8_t *p = row + static_cast<std::ptrdiff_t>(x) * bpp;
      // B, G, R order; weights sum to 1024 so grey stays grey.
      grey.At(x, y) = static_cast<std::uint8_t>((117 * p[0] + 601 * p[1] + 306 * p[2] + 512) >> 10);
    }
  }
  return grey;
}

TBitmap BitmapFromGrey(const TGreyImage &grey) {
  TBitmap bitmap(grey.width, grey.height, TPixelFormat::pf24bit);
  for (int y = 0; y < grey.height; ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < grey.width; ++x) {
      const std::uint8_t g = grey.At(x, y);
      row[3 * x] = g;
      row[3 * x + 1] = g;
      row[3 * x + 2] = g;
    }
  }
  return bitmap;
}

namespace {

QImage ToQImage(const TGreyImage &grey) {
  // QImage pads its rows to a multiple of four bytes while grey rows are packed, so the copy must
  // go row by row: a width of 5 takes 8 bytes there.
  QImage image(grey.width, grey.height, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height; ++y)
    std::memcpy(image.scanLine(y), grey.Row(y), static_cast<std::size_t>(grey.width));
  return image;
}

TGreyImage FromQImage(QImage image) {
  if (image.isNull())
    return {};
  // Without this conversion a colour image would have several bytes per pixel and the row copy
  // below would pick up the wrong data.
  if (image.format() != QImage::Format_Grayscale8)
    image = image.convertToFormat(QImage::Format_Grayscale8);
  TGreyImage grey(image.width(), image.height());
  for (int y = 0; y < grey.height; ++y)
    std::memcpy(&grey.At(0, y), image.constScanLine(y), static_cast<std::size_t>(grey.width));
  return grey;
}

} // namespace

std::vector<std::uint8_t> EncodeGrey(const TGreyImage &grey, const std::string &format,
                                     int quality) {
  if (grey.Empty())
    throw std::runtime_error("empty image");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!ToQImage(grey).save(&buffer, format.c_str(), quality))
    throw std::runtime_error("cannot encode the image as " + format);
  return {bytes.begin(), bytes.end()};
}

TGreyImage DecodeGrey(const std::vector<std::uint8_t> &bytes) {
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size())))
    return {};
  return FromQImage(std::move(image));
}

TGreyImage LoadGrey(const std::string &path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray data = file.readAll();
  QImage image;
  if (!image.loadFromData(data))
    return {};
  return FromQImage(std::move(image));
}

} // namespace ruvqr::bench
