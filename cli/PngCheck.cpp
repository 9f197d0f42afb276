/*
 * Walks the chunks of a PNG held in memory, then inflates its image data to see whether every row
 * is there. CheckPngChunks verifies length, type and CRC of each chunk, derives the expected rows
 * from the header and collects the IDAT bodies as views into the caller's data. At IEND it passes
 * both to CheckImageData, which counts the inflated bytes against those rows and keeps no pixels.
 * The first problem found ends the check and is returned as text; an empty string means none was
 * found.
 */
#include "PngCheck.h"

#include <algorithm>
#include <array>
#include <vector>
#include <zlib.h>

namespace ruvqr::cli {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The caller makes sure that four bytes exist from `at` on.
std::uint32_t ReadBigEndian(std::span<const std::uint8_t> data, std::size_t at) {
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// A run of consecutive rows of equal length; an interlaced image has up to seven.
struct TRowRun {
  std::uint64_t rowBytes; // filter byte included
  std::uint64_t rows;
};

// The rows of filtered image data an IHDR announces (one run, or one per
// interlace pass); empty when the header holds values libpng refuses.
std::vector<TRowRun> RowsOf(std::span<const std::uint8_t> ihdr) {
  const std::uint64_t width = ReadBigEndian(ihdr, 0);
  const std::uint64_t height = ReadBigEndian(ihdr, 4);
  const int depth = ihdr[8];
  const int colourType = ihdr[9];
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || ihdr[10] != 0 ||
      ihdr[11] != 0 || ihdr[12] > 1)
    return {};
  int channels = 0;
  bool depthOk = false;
  switch (colourType) {
  case 0: // grey
    channels = 1;
    depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    break;
  case 3: // palette
    channels = 1;
    depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    break;
  case 2: // RGB
  case 4: // grey + alpha
  case 6: // RGBA
    channels = colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    depthOk = depth == 8 || depth == 16;
    break;
  default:
    break;
  }
  if (!depthOk)
    return {};
  const auto rowBytes = [&](std::uint64_t pixels) {
    // Rounds the bits up to whole bytes and adds the filter byte: 10 pixels of 1 bit take (10 + 7)
    // / 8 + 1 = 3 bytes. The 64-bit type keeps the product from overflowing at the largest width.
    return (pixels * static_cast<std::uint64_t>(channels * depth) + 7) / 8 + 1;
  };
  if (ihdr[12] == 0)
    return {{rowBytes(width), height}};
  // Adam7: start and step of each pass across and down.
  constexpr std::array<std::array<std::uint64_t, 4>, 7> kPasses{{{0, 0, 8, 8},
                                                                 {4, 0, 8, 8},
                                                                 {0, 4, 4, 8},
                                                                 {2, 0, 4, 4},
                                                                 {0, 2, 2, 4},
                                                                 {1, 0, 2, 2},
                                                                 {0, 1, 1, 2}}};
  std::vector<TRowRun> runs;
  for (const auto &[x0, y0, dx, dy] : kPasses) {
    // Counts the columns x0, x0 + dx, ... below the width. For the second pass a width of 5 gives
    // (5 - 4 + 7) / 8 = 1, and a width of 4 gives 0; the test against x0 keeps the unsigned
    // subtraction from wrapping.
    const std::uint64_t passWidth = width > x0 ? (width - x0 + dx - 1) / dx : 0;
    const std::uint64_t passHeight = height > y0 ? (height - y0 + dy - 1) / dy : 0;
    // A pass without pixels has no rows in the stream, not even filter bytes, so it must not be
    // expected.
    if (passWidth != 0 && passHeight != 0)
      runs.push_back({rowBytes(passWidth), passHeight});
  }
  return runs;
}

// Inflates the image data and checks that it is a zlib stream that fills
// every row, each row starting with a known filter type (0 to 4). Stops when
// the last row is complete (data beyond it is ignored, as the decoder does).
std::string CheckImageData(const std::vector<std::span<const std::uint8_t>> &idat,
                           const std::vector<TRowRun> &rows) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return "cannot check PNG data";
  std::array<std::uint8_t, 1 << 16> out{};
  std::size_t run = 0;
  std::uint64_t rowsLeft = rows.empty() ? 0 : rows[0].rows;
  std::uint64_t toNextRow = 0; // bytes before the next filter byte
  std::string problem;
  bool ended = false;
  // All IDAT bodies form one zlib stream, so `zs` and the row counters carry over from chunk to
  // chunk.
  for (const std::span<const std::uint8_t> in : idat) {
    // A chunk is shorter than 2^31 bytes: its length fits zlib's counter.
    zs.next_in = const_cast<Bytef *>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    // A full output buffer may mean that more output is pending for the same input; a partly
    // filled one means that the next chunk is needed.
    do {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      const int status = inflate(&zs, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible, for instance with an empty IDAT, and
      // is not damage.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        problem = "damaged PNG data (bad compressed data)";
        break;
      }
      const std::size_t produced = out.size() - zs.avail_out;
      // Steps from filter byte to filter byte. A row may span several output buffers, so
      // `toNextRow` remembers what is still to come of it.
      for (std::size_t at = 0; at < produced;) {
        if (toNextRow == 0) {
          if (run == rows.size())
            break; // every row is complete
          if (out[at] > 4) {
            problem = "damaged PNG data (bad row filter)";
            break;
          }
          toNextRow = rows[run].rowBytes;
          // A row is counted when it starts, so `run` reaches rows.size() while the last row may
          // still be incomplete. That is why the tests for the end also look at `toNextRow`.
          if (--rowsLeft == 0 && ++run < rows.size())
            rowsLeft = rows[run].rows;
        }
        const std::uint64_t step = std::min<std::uint64_t>(toNextRow, produced - at);
        toNextRow -= step;
        at += static_cast<std::size_t>(step);
      }
      ended = status == Z_STREAM_END || (run == rows.size() && toNextRow == 0);
    } while (problem.empty() && !ended && zs.avail_out == 0);
    if (!problem.empty() || ended)
      break;
  }
  inflateEnd(&zs);
  if (!problem.empty())
    return problem;
  // Also covers a stream that ends early and a file without any IDAT.
  if (run < rows.size() || toNextRow != 0)
    return "truncated PNG data";
  return {};
}

} // namespace

bool LooksLikePng(std::span<const std::uint8_t> data) {
  if (data.size() < kSignature.size())
    return false;
  for (std::size_t i = 0; i < kSignature.size(); ++i)
    if (data[i] != kSignature[i])
      return false;
  return true;
}

std::uint32_t PngCrc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
  // zlib's CRC-32 is the one PNG uses, and much faster than a byte table.
  while (!data.empty()) {
    // zlib takes a 32-bit length, so larger data is passed in pieces, each continuing from the CRC
    // of the one before.
    const std::size_t n = std::min<std::size_t>(data.size(), 1u << 30);
    crc = static_cast<std::uint32_t>(::crc32(crc, data.data(), static_cast<uInt>(n)));
    data = data.subspan(n);
  }
  return crc;
}

std::string CheckPngChunks(std::span<const std::uint8_t> data) {
  if (!LooksLikePng(data))
    return "not PNG data";
  std::size_t at = kSignature.size();
  std::vector<TRowRun> rows;
  std::vector<std::span<const std::uint8_t>> idat;
  for (;;) {
    // Length, type and CRC take 4 bytes each. `at` never exceeds the size, so the subtraction
    // cannot wrap.
    if (data.size() - at < 12)
      return "truncated PNG data";
    const std::uint32_t length = ReadBigEndian(data, at);
    if (length > 0x7FFFFFFFu)
      return "damaged PNG data (bad chunk length)";
    if (data.size() - at - 12 < length)
      return "truncated PNG data";
    // The CRC covers the type and the data but not the length field.
    const auto typeAndData = data.subspan(at + 4, std::size_t{length} + 4);
    const std::string type(reinterpret_cast<const char *>(typeAndData.data()), 4);
    for (const char c : type)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return "damaged PNG data (bad chunk type)";
    // For a header chunk at 8 with 13 bytes of data, the CRC is at 8 + 8 + 13 = 29 and the next
    // chunk at 33.
    if (PngCrc32(typeAndData) != ReadBigEndian(data, at + 8 + length))
      return "damaged PNG data (CRC error in " + type + ")";
    const auto body = typeAndData.subspan(4);
    if (at == kSignature.size()) {
      // RowsOf reads bytes 0 to 12 of the body, so the length must be settled before the call.
      if (type != "IHDR" || length != 13)
        return "damaged PNG data (no header)";
      rows = RowsOf(body);
      if (rows.empty())
        return "damaged PNG data (bad header)";
    }
    if (type == "IDAT")
      idat.push_back(body);
    at += std::size_t{length} + 12;
    // Bytes after IEND are not looked at.
    if (type == "IEND")
      return CheckImageData(idat, rows);
  }
}

} // namespace ruvqr::cli
