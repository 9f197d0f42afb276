#include "PngCheck.h"

#include <array>

namespace ruvqr::cli {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t ReadBigEndian(std::span<const std::uint8_t> data, std::size_t at) {
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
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
  crc = ~crc;
  for (const std::uint8_t byte : data)
    crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string CheckPngChunks(std::span<const std::uint8_t> data) {
  if (!LooksLikePng(data))
    return "not PNG data";
  std::size_t at = kSignature.size();
  for (;;) {
    if (data.size() - at < 12)
      return "truncated PNG data";
    const std::uint32_t length = ReadBigEndian(data, at);
    if (length > 0x7FFFFFFFu)
      return "damaged PNG data (bad chunk length)";
    if (data.size() - at - 12 < length)
      return "truncated PNG data";
    const auto typeAndData = data.subspan(at + 4, std::size_t{length} + 4);
    const std::string type(reinterpret_cast<const char *>(typeAndData.data()), 4);
    if (PngCrc32(typeAndData) != ReadBigEndian(data, at + 8 + length))
      return "damaged PNG data (CRC error in " + type + ")";
    at += std::size_t{length} + 12;
    if (type == "IEND")
      return {};
  }
}

} // namespace ruvqr::cli
