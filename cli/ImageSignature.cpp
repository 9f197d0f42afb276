#include "ImageSignature.h"

#include <algorithm>
#include <cstdlib>

namespace ruvqr::cli {

namespace {

bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
  return data.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), data.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::uint32_t Little(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | data[at + static_cast<std::size_t>(i)];
  return value;
}

// Text formats may start with white space (and SVG with a byte-order mark).
std::span<const std::uint8_t> SkipSpace(std::span<const std::uint8_t> data) {
  if (StartsWith(data, "\xEF\xBB\xBF"))
    data = data.subspan(3);
  while (!data.empty() && (data[0] == ' ' || data[0] == '\t' || data[0] == '\r' || data[0] == '\n'))
    data = data.subspan(1);
  return data;
}

} // namespace

TImageKind RecogniseImage(std::span<const std::uint8_t> head) {
  if (StartsWith(head, "\x89PNG\r\n\x1A\n"))
    return TImageKind::Png;
  if (StartsWith(head, "\xFF\xD8\xFF"))
    return TImageKind::Jpeg;
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a"))
    return TImageKind::Gif;
  if (StartsWith(head, "BM"))
    return TImageKind::Bmp;
  if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
      (head[2] == ' ' || head[2] == '\t' || head[2] == '\r' || head[2] == '\n' || head[2] == '#'))
    return TImageKind::Pnm;
  // Icons and cursors: reserved 0, type 1 or 2.
  if (head.size() >= 4 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
      head[3] == 0)
    return TImageKind::Ico;
  // Compressed SVG is gzip data.
  if (StartsWith(head, "\x1F\x8B"))
    return TImageKind::Svg;
  const std::span<const std::uint8_t> text = SkipSpace(head);
  if (StartsWith(text, "/* XPM"))
    return TImageKind::Xpm;
  if (StartsWith(text, "#define"))
    return TImageKind::Xbm;
  if (StartsWith(text, "<?xml") || StartsWith(text, "<svg") || StartsWith(text, "<!--") ||
      StartsWith(text, "<!DOCTYPE"))
    return TImageKind::Svg;
  return TImageKind::Unknown;
}

std::string_view ImageKindName(TImageKind kind) {
  switch (kind) {
  case TImageKind::Png:
    return "PNG";
  case TImageKind::Jpeg:
    return "JPEG";
  case TImageKind::Gif:
    return "GIF";
  case TImageKind::Bmp:
    return "BMP";
  case TImageKind::Pnm:
    return "PNM";
  case TImageKind::Ico:
    return "ICO";
  case TImageKind::Svg:
    return "SVG";
  case TImageKind::Xpm:
    return "XPM";
  case TImageKind::Xbm:
    return "XBM";
  case TImageKind::Unknown:
    break;
  }
  return "image";
}

namespace {

struct TBmpHeader {
  std::uint64_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
};

std::optional<TBmpHeader> ReadBmpHeader(std::span<const std::uint8_t> data) {
  // File header (14 bytes) and the size of the information header after it.
  if (data.size() < 18)
    return std::nullopt;
  TBmpHeader h;
  h.pixelOffset = Little(data, 10, 4);
  h.infoSize = Little(data, 14, 4);
  if (h.infoSize == 12) { // OS/2 core header: 16-bit sizes, never compressed
    if (data.size() < 26)
      return std::nullopt;
    h.width = Little(data, 18, 2);
    h.height = Little(data, 20, 2);
    h.bitsPerPixel = Little(data, 24, 2);
    return h;
  }
  if (data.size() < 34)
    return std::nullopt;
  // Sizes are signed (a negative height means rows run top-down).
  const auto magnitude = [&](std::size_t at) {
    const auto value = static_cast<std::int32_t>(Little(data, at, 4));
    return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(value)));
  };
  h.width = magnitude(18);
  h.height = magnitude(22);
  h.bitsPerPixel = Little(data, 28, 2);
  h.compression = Little(data, 30, 4);
  return h;
}

} // namespace

std::optional<std::array<std::int64_t, 2>> BmpSize(std::span<const std::uint8_t> data) {
  const std::optional<TBmpHeader> h = ReadBmpHeader(data);
  if (!h)
    return std::nullopt;
  return std::array<std::int64_t, 2>{static_cast<std::int64_t>(h->width),
                                     static_cast<std::int64_t>(h->height)};
}

std::string CheckBmpData(std::span<const std::uint8_t> data) {
  const std::string truncated = "truncated BMP data";
  const std::optional<TBmpHeader> h = ReadBmpHeader(data);
  if (!h)
    return truncated;
  // Only uncompressed rows (plain or with bit-field masks) have a known size.
  constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  if (h->compression != kRgb && h->compression != kBitFields && h->compression != kAlphaBitFields)
    return "";
  if (h->bitsPerPixel == 0 || h->bitsPerPixel > 32)
    return ""; // not a depth Qt reads; its reader says so
  const std::uint64_t rowBytes = (h->width * h->bitsPerPixel + 31) / 32 * 4;
  const std::uint64_t start =
      std::max<std::uint64_t>(h->pixelOffset, 14 + std::uint64_t{h->infoSize});
  if (start > data.size())
    return truncated;
  // rowBytes * height > available, without overflow.
  const std::uint64_t available = data.size() - start;
  if (h->height != 0 && rowBytes > available / h->height)
    return truncated;
  return "";
}

std::string CheckGifData(std::span<const std::uint8_t> data) {
  const std::string truncated = "truncated GIF data";
  // Header (6 bytes) and logical screen descriptor (7 bytes).
  if (data.size() < 13)
    return truncated;
  const auto colourTable = [](std::uint8_t packed) -> std::size_t {
    return (packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0;
  };
  std::size_t at = 13 + colourTable(data[10]);
  // Skips data sub-blocks up to and including the empty one; false when
  // the data ends first.
  const auto skipSubBlocks = [&]() {
    while (at < data.size()) {
      const std::size_t size = data[at];
      at += 1 + size;
      if (size == 0)
        return true;
    }
    return false;
  };
  bool sawImage = false;
  for (;;) {
    if (at >= data.size())
      return sawImage ? "" : truncated; // the trailer may be missing after an image
    switch (data[at]) {
    case 0x3B: // trailer
      return "";
    case 0x21: // extension: label, then sub-blocks
      at += 2;
      if (!skipSubBlocks())
        return truncated;
      break;
    case 0x2C: { // image: descriptor, local colour table, code size, sub-blocks
      if (data.size() - at < 11)
        return truncated;
      at += 10 + colourTable(data[at + 9]) + 1;
      if (!skipSubBlocks())
        return truncated;
      sawImage = true;
      break;
    }
    default:
      return "damaged GIF data";
    }
  }
}

} // namespace ruvqr::cli
