#pragma once
// Checks the chunk structure of PNG data before it reaches the PNG decoder.
// The system's libpng prints its own "libpng error" lines on standard error
// when data is cut off or damaged; checking the chunks first lets us refuse
// such files with our own message and keeps standard error clean.

#include <cstdint>
#include <span>
#include <string>

namespace ruvqr::cli {

// True when `data` starts with the PNG signature.
bool LooksLikePng(std::span<const std::uint8_t> data);

// "" when every chunk up to IEND is complete and its CRC matches, the header
// holds values the decoder accepts, and the image data inflates to every
// row with a valid filter type; otherwise the reason ("truncated PNG data",
// "damaged PNG data (CRC error in IDAT)"). libpng would print its own
// "libpng error" line for such data.
std::string CheckPngChunks(std::span<const std::uint8_t> data);

// The CRC-32 of PNG chunks (ISO 3309, as zlib's crc32).
std::uint32_t PngCrc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

} // namespace ruvqr::cli
