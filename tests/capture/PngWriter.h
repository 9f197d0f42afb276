#pragma once
// Writes 8-bit RGB PNG files (uncompressed deflate blocks): exact test
// pictures without any image library.

#include <cstdint>
#include <functional>
#include <string>

namespace ruvqr::capture::test {

// Writes a width x height picture whose pixel (x, y) is rgbAt(x, y) as
// 0xRRGGBB. Returns false when the file cannot be written.
bool WritePng(const std::string &path, int width, int height,
              const std::function<std::uint32_t(int, int)> &rgbAt);

} // namespace ruvqr::capture::test
