#pragma once
// TBitmap: a small platform-independent bitmap handed to the engine.
// Rows run top to bottom; a 24-bit row holds B, G, R bytes per pixel, a 32-bit
// row B, G, R, A. Rows are padded to a multiple of 4 bytes (the row stride).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ruvqr {

enum class TPixelFormat : std::uint8_t { pf24bit, pf32bit };

class TBitmap {
public:
  TBitmap() = default;
  // A bitmap of the given size, every byte 0 (black). Negative sizes count as 0.
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TPixelFormat PixelFormat() const { return FFormat; }
  int BytesPerPixel() const { return FFormat == TPixelFormat::pf24bit ? 3 : 4; }
  // Bytes from the start of one row to the start of the next.
  int Stride() const { return FStride; }

  // Resizes to width x height (contents become 0), keeping the pixel format.
  void SetSize(int width, int height);
  // Switches the pixel format, converting the pixels in place
  // (32 -> 24 drops alpha; 24 -> 32 sets alpha to 255).
  void SetPixelFormat(TPixelFormat format);

  std::uint8_t *ScanLine(int y) { return FData.data() + static_cast<std::size_t>(y) * FStride; }
  const std::uint8_t *ScanLine(int y) const {
    return FData.data() + static_cast<std::size_t>(y) * FStride;
  }

  // Sets / reads one pixel as 0xRRGGBB (alpha is not touched / ignored).
  void SetPixel(int x, int y, std::uint32_t rgb);
  std::uint32_t GetPixel(int x, int y) const;

  // Copies rows of another layout in: `src` holds `height` rows of
  // `srcStride` bytes, each with `width` pixels in this bitmap's format order
  // (B, G, R[, A]). The bitmap is resized first.
  void Assign(const std::uint8_t *src, int width, int height, int srcStride, TPixelFormat format);

  // A new bitmap holding the rectangle (left, top, width, height), clipped to
  // this bitmap; empty when nothing is left after clipping.
  TBitmap Copy(int left, int top, int width, int height) const;

  static int StrideFor(int width, TPixelFormat format);

private:
  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FFormat = TPixelFormat::pf24bit;
  int FStride = 0;
  std::vector<std::uint8_t> FData;
};

} // namespace ruvqr
