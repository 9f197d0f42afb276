#pragma once
// Grey frames for the reader comparison: one byte per pixel, rows packed
// without padding, exactly what ZBar's Y800 and libdmtx's 8-bit images take.
// Files are read and written through Qt's image plugins (PNG, JPEG, ...).

#include "Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvqr::bench {

struct TGreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels; // width * height, row after row

  TGreyImage() = default;
  TGreyImage(int w, int h, std::uint8_t fill = 0);
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t &At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const std::uint8_t *Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  bool operator==(const TGreyImage &) const = default;
};

// Grey levels of a 24- or 32-bit bitmap (BT.601 luma, exact for grey pixels).
TGreyImage GreyFromBitmap(const TBitmap &bitmap);
// A 24-bit bitmap with B = G = R = the grey level, for the engine.
TBitmap BitmapFromGrey(const TGreyImage &grey);

// Encodes as "png" or "jpg" (quality 1..100 for JPEG). Throws std::runtime_error.
std::vector<std::uint8_t> EncodeGrey(const TGreyImage &grey, const std::string &format,
                                     int quality = -1);
// Decodes any image Qt reads and converts it to grey levels; empty on failure.
TGreyImage DecodeGrey(const std::vector<std::uint8_t> &bytes);
// Reads a file into grey levels; empty when it cannot be read or decoded.
TGreyImage LoadGrey(const std::string &path);

} // namespace ruvqr::bench
