#pragma once
// The luminance source built from an engine bitmap or from raw pixel bytes.

#include "BaseLuminanceSource.h"
#include "Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ruvqr {

enum class TBitmapFormat : std::uint8_t {
  Unknown,
  Gray8,
  RGB24,
  RGB32,
  ARGB32,
  BGR24,
  BGR32,
  BGRA32,
  RGB565,
  RGBA32
};

// "Gray8", "RGB24", ...; the decimal value for a value outside the list.
std::string BitmapFormatName(TBitmapFormat format);

class TRGBLuminanceSource : public TBaseLuminanceSource {
public:
  // A source of that size, all grey levels 0.
  TRGBLuminanceSource(int width, int height);
  // Raw pixel bytes in RGB24 layout.
  TRGBLuminanceSource(const TBytes &rgbRawBytes, int width, int height);
  // Raw pixel bytes in the given layout; Unknown detects it from the bytes
  // per pixel (1 Gray8, 2 RGB565, 3 RGB24, 4 RGB32) and raises
  // EArgumentException "The bitmap format could not be determined. Please
  // specify the correct value." otherwise (also for an image without pixels).
  // A value outside the list raises "The bitmap format isn't supported."
  // followed by its name. Short input leaves the remaining grey levels 0.
  TRGBLuminanceSource(const TBytes &rgbRawBytes, int width, int height, TBitmapFormat bitmapFormat);

  // Grey levels of an engine bitmap, (3482 R + 11721 G + 1181 B) >> 14. The
  // bitmap is switched to 24 bits per pixel in place. `width` and `height`
  // must be the bitmap's own (EArgumentException "The size must be the
  // bitmap's own" otherwise).
  static std::shared_ptr<TRGBLuminanceSource> CreateFromBitmap(TBitmap &sourceBitmap, int width,
                                                               int height);

  // Always Gray8: the stored array holds one byte per pixel.
  TBitmapFormat BitmapFormat() const { return TBitmapFormat::Gray8; }

  std::shared_ptr<TBaseLuminanceSource> createSourceFrom(TBytes luminances, int width,
                                                         int height) const override;

private:
  void CalculateLuminance(const TBytes &rgbRawBytes, TBitmapFormat bitmapFormat);
};

} // namespace ruvqr
