/*
 * Builds a whole PNG file in memory and writes it out in one go. WritePng lays the pixels out as
 * filtered scanlines, StoredZlib wraps these in an uncompressed zlib stream, and PutChunk frames
 * each part with its length and CRC. Because nothing is compressed, the bytes depend only on the
 * size and the pixel values.
 */
#include "PngWriter.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace ruvqr::capture::test {

namespace {

using TBytes = std::vector<std::uint8_t>;

std::uint32_t Crc32(const std::uint8_t *data, std::size_t size) {
  // The table is built on the first call and kept for later ones. Each entry is the remainder of
  // one byte value, taken bit by bit from the lowest bit.
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

void PutBigEndian(TBytes &out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(TBytes &out, const char (&type)[5], const TBytes &data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and the data but not the
  // length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
TBytes StoredZlib(const TBytes &raw) {
  TBytes out{0x78, 0x01};
  std::size_t pos = 0;
  // The body runs at least once, so empty input still gets the final block that a deflate stream
  // needs.
  do {
    // A stored block holds its length in 16 bits, hence at most 65535 bytes: 70000 bytes become
    // blocks of 65535 and 4465.
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + length == raw.size();
    out.push_back(last ? 1 : 0);
    // Low byte first, then the same length inverted: 1000 (0x03E8) is written as E8 03 17 FC.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
               raw.begin() + static_cast<std::ptrdiff_t>(pos + length));
    pos += length;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, which ends the zlib stream. Unlike the block lengths it is
  // stored high byte first.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

} // namespace

bool WritePng(const std::string &path, int width, int height,
              const std::function<std::uint32_t(int, int)> &rgbAt) {
  TBytes header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
  TBytes raw;
  // Each row takes 1 + 3 * width bytes, so a 2 x 2 picture gives 14.
  for (int y = 0; y < height; ++y) {
    raw.push_back(0); // filter type None
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = rgbAt(x, y);
      raw.insert(raw.end(), {static_cast<std::uint8_t>(rgb >> 16),
                             static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
    }
  }
  TBytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", StoredZlib(raw));
  PutChunk(file, "IEND", {});
  std::ofstream stream(path, std::ios::binary);
  stream.write(reinterpret_cast<const char *>(file.data()),
               static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(stream);
}

} // namespace ruvqr::capture::test
