/*
 * Holds pixels in one zero-filled buffer whose rows are padded to the stride, and converts, copies
 * and crops them row by row. The format fixes the bytes per pixel, these and the width fix the
 * stride, and ScanLine() finds each row by that stride. Format, stride and buffer must therefore
 * change together. Whole-row copies move pixel bytes only, which leaves the padding at 0.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>

namespace ruvqr {

int TBitmap::StrideFor(int width, TPixelFormat format) {
  const int bpp = format == TPixelFormat::pf24bit ? 3 : 4;
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: a 24-bit row of 5 pixels
  // needs 15 bytes and gets 16.
  return ((std::max(width, 0) * bpp) + 3) & ~3;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : FFormat(format) {
  SetSize(width, height);
}

void TBitmap::SetSize(int width, int height) {
  // One non-positive dimension empties the bitmap in both, so 10 x 0 becomes 0 x 0.
  if (width <= 0 || height <= 0) {
    width = 0;
    height = 0;
  }
  FWidth = width;
  FHeight = height;
  FStride = StrideFor(width, FFormat);
  FData.assign(static_cast<std::size_t>(FStride) * static_cast<std::size_t>(height), 0);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FFormat)
    return;
  const int newStride = StrideFor(FWidth, format);
  // The pixels go to a second buffer because ScanLine() and BytesPerPixel() still have to describe
  // the old layout during the loop; the members are switched only after it.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(newStride) * FHeight, 0);
  const int oldBpp = BytesPerPixel();
  const int newBpp = format == TPixelFormat::pf24bit ? 3 : 4;
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t *s = ScanLine(y);
    std::uint8_t *d = data.data() + static_cast<std::size_t>(y) * newStride;
    for (int x = 0; x < FWidth; ++x) {
      d[x * newBpp] = s[x * oldBpp];
      d[x * newBpp + 1] = s[x * oldBpp + 1];
      d[x * newBpp + 2] = s[x * oldBpp + 2];
      if (newBpp == 4)
        d[x * newBpp + 3] = 255;
    }
  }
  FData = std::move(data);
  FFormat = format;
  FStride = newStride;
}

void TBitmap::SetPixel(int x, int y, std::uint32_t rgb) {
  // There is no bounds check: x and y must lie inside the bitmap.
  std::uint8_t *p = ScanLine(y) + x * BytesPerPixel();
  p[0] = static_cast<std::uint8_t>(rgb & 0xFF);
  p[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
}

std::uint32_t TBitmap::GetPixel(int x, int y) const {
  const std::uint8_t *p = ScanLine(y) + x * BytesPerPixel();
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

void TBitmap::Assign(const std::uint8_t *src, int width, int height, int srcStride,
                     TPixelFormat format) {
  // The format is set before SetSize(), which derives the stride from it. SetSize() also refills
  // the buffer, so src must not point into this bitmap's own pixels.
  FFormat = format;
  SetSize(width, height);
  const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * BytesPerPixel();
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(ScanLine(y), src + static_cast<std::size_t>(y) * srcStride, rowBytes);
}

TBitmap TBitmap::Copy(int left, int top, int width, int height) const {
  // Clipping works on edges, not on sizes: left -2 with width 5 gives columns 0 to 2, so the copy
  // is 3 wide.
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const int x1 = std::min(left + width, FWidth);
  const int y1 = std::min(top + height, FHeight);
  TBitmap out(0, 0, FFormat);
  if (x1 <= x0 || y1 <= y0)
    return out;
  out.SetSize(x1 - x0, y1 - y0);
  const std::size_t rowBytes = static_cast<std::size_t>(out.FWidth) * BytesPerPixel();
  for (int y = y0; y < y1; ++y)
    std::memcpy(out.ScanLine(y - y0), ScanLine(y) + x0 * BytesPerPixel(), rowBytes);
  return out;
}

} // namespace ruvqr
