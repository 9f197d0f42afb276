/*
 * Writes bitmaps as PPM, PGM or PNG and reads binary PNM files back. Each format's writer refuses
 * an empty bitmap, builds the complete file in a byte vector and hands it to WriteFile. The PNG
 * path needs no compression library: pixel rows go into stored deflate blocks, and these into a
 * chunk with its checksum. ReadPnm loads the whole file and checks the header against its size
 * before creating the bitmap.
 */
#include "ImageFile.h"

#include "ImageEffects.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ruvqr::testsupport {

namespace {

using TBytes = std::vector<std::uint8_t>;

void WriteFile(const std::string &path, const TBytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("cannot open for writing: " + path);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failed flush shows in the state tested next; the
  // destructor would hide it.
  out.close();
  if (!out)
    throw std::runtime_error("cannot write: " + path);
}

void Append(TBytes &bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Most significant byte first, as PNG and the zlib trailer require: 640 is appended as 00 00 02
// 80.
void AppendBE32(TBytes &bytes, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0) {
  // Built once, on the first call, by running eight shift steps of the reflected CRC-32 polynomial
  // for each byte value.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The inversions on entry and exit cancel between calls, so passing an earlier result as crc
  // continues that checksum.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void AppendChunk(TBytes &png, std::string_view type, const TBytes &data) {
  AppendBE32(png, static_cast<std::uint32_t>(data.size()));
  // Taken after the length field, because the CRC covers the type and data but not the length.
  const std::size_t start = png.size();
  Append(png, type);
  png.insert(png.end(), data.begin(), data.end());
  AppendBE32(png, Crc32(png.data() + start, png.size() - start));
}

// zlib stream of stored (uncompressed) deflate blocks.
TBytes ZlibStored(const TBytes &raw) {
  // The zlib header, read as a big-endian number, must be a multiple of 31: 0x7801 is 30721 = 31 *
  // 991.
  TBytes z{0x78, 0x01};
  std::size_t pos = 0;
  // The test comes last so that empty input still yields one final block of length 0.
  do {
    // A stored block has a 16-bit length, so 100000 bytes become blocks of 65535 and 34465.
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    // Bit 0 marks the final block and the zero type bits mean stored; the rest of the byte is
    // padding.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(len & 0xFF));
    z.push_back(static_cast<std::uint8_t>(len >> 8));
    // The complement of the length follows, low byte first, as the format's check on it.
    z.push_back(static_cast<std::uint8_t>(~len & 0xFF));
    z.push_back(static_cast<std::uint8_t>((~len >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  // Adler-32 runs over the uncompressed bytes, not over the block headers.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  AppendBE32(z, (b << 16) | a);
  return z;
}

void CheckNotEmpty(const TBitmap &bitmap) {
  if (bitmap.Empty())
    throw std::runtime_error("cannot write an empty bitmap");
}

bool EndsWith(const std::string &s, std::string_view suffix) {
  if (s.size() < suffix.size())
    return false;
  // Only s is lowered, so the suffix must be in lower case; the cast keeps negative char values
  // away from std::tolower.
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  return true;
}

} // namespace

void WritePpm(const TBitmap &bitmap, const std::string &path) {
  CheckNotEmpty(bitmap);
  TBytes bytes;
  Append(bytes, "P6\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) +
                    "\n255\n");
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t rgb = bitmap.GetPixel(x, y);
      bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
      bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
      bytes.push_back(static_cast<std::uint8_t>(rgb));
    }
  WriteFile(path, bytes);
}

void WritePgm(const TBitmap &bitmap, const std::string &path) {
  CheckNotEmpty(bitmap);
  TBytes bytes;
  Append(bytes, "P5\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) +
                    "\n255\n");
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      bytes.push_back(Luma(bitmap.GetPixel(x, y)));
  WriteFile(path, bytes);
}

void WritePng(const TBitmap &bitmap, const std::string &path) {
  CheckNotEmpty(bitmap);
  TBytes header;
  AppendBE32(header, static_cast<std::uint32_t>(bitmap.Width()));
  AppendBE32(header, static_cast<std::uint32_t>(bitmap.Height()));
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
  TBytes raw;
  // Three bytes per pixel plus the filter byte: 1921 bytes per row at width 640.
  raw.reserve(static_cast<std::size_t>(bitmap.Width() * 3 + 1) * bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    raw.push_back(0); // filter: none
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t rgb = bitmap.GetPixel(x, y);
      raw.push_back(static_cast<std::uint8_t>(rgb >> 16));
      raw.push_back(static_cast<std::uint8_t>(rgb >> 8));
      raw.push_back(static_cast<std::uint8_t>(rgb));
    }
  }
  // The signature comes first, then IHDR, the pixel data and an empty IEND, in the order PNG
  // requires.
  TBytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", ZlibStored(raw));
  AppendChunk(png, "IEND", {});
  WriteFile(path, png);
}

void WriteImage(const TBitmap &bitmap, const std::string &path) {
  if (EndsWith(path, ".png"))
    WritePng(bitmap, path);
  else if (EndsWith(path, ".pgm"))
    WritePgm(bitmap, path);
  else
    WritePpm(bitmap, path);
}

TBitmap ReadPnm(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open: " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t pos = 0;
  // Header: magic, width, height, maxval; whitespace and # comments between.
  const auto token = [&]() {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n')
          ++pos;
      } else if (std::isspace(bytes[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    std::string t;
    while (pos < bytes.size() && !std::isspace(bytes[pos]) && t.size() < 16)
      t += static_cast<char>(bytes[pos++]);
    return t;
  };
  const std::string magic = token();
  if (magic != "P5" && magic != "P6")
    throw std::runtime_error("not a binary PGM/PPM: " + path);
  int width = 0, height = 0, maxval = 0;
  try {
    width = std::stoi(token());
    height = std::stoi(token());
    maxval = std::stoi(token());
  } catch (const std::exception &) {
    throw std::runtime_error("bad PNM header: " + path);
  }
  // Just one byte is skipped, because the first pixel may itself have a value that counts as
  // whitespace, such as 10.
  ++pos; // the single whitespace after maxval
  const std::size_t channels = magic == "P6" ? 3 : 1;
  // Order matters: negative sizes are refused before they enter the unsigned product. Bytes after
  // the last pixel are ignored.
  if (width <= 0 || height <= 0 || maxval != 255 || width > 65535 || height > 65535 ||
      bytes.size() < pos + channels * width * height)
    throw std::runtime_error("unsupported or truncated PNM: " + path);
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t *p =
          bytes.data() + pos + channels * (static_cast<std::size_t>(y) * width + x);
      const std::uint32_t rgb =
          channels == 3 ? (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]
                        : Grey(p[0]);
      bitmap.SetPixel(x, y, rgb);
    }
  return bitmap;
}

} // namespace ruvqr::testsupport
