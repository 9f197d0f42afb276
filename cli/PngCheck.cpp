#include "PngCheck.h"

#include <algorithm>
#include <array>
#include <zlib.h>

namespace ruvqr::cli {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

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
  // zlib's CRC-32 is the one PNG uses, and much faster than a byte table.
  while (!data.empty()) {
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
    for (const char c : type)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return "damaged PNG data (bad chunk type)";
    if (PngCrc32(typeAndData) != ReadBigEndian(data, at + 8 + length))
      return "damaged PNG data (CRC error in " + type + ")";
    at += std::size_t{length} + 12;
    if (type == "IEND")
      return {};
  }
}

} // namespace ruvqr::cli
