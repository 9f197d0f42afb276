#pragma once
// Tells image formats apart by their first bytes, so that a stream that is no
// image (a device, a pipe of junk) is refused before more of it is read, and
// checks that a BMP file holds the pixels its header promises (Qt's BMP
// reader fills missing rows in silently).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ruvqr::cli {

enum class TImageKind : std::uint8_t { Unknown, Png, Jpeg, Gif, Bmp, Pnm, Ico, Svg, Xpm, Xbm };

// The number of leading bytes RecogniseImage looks at.
constexpr std::size_t kSignatureBytes = 16;

// The format the leading bytes announce; Unknown for anything else (also for
// fewer bytes than a signature needs).
TImageKind RecogniseImage(std::span<const std::uint8_t> head);

// "PNG", "JPEG", "GIF", "BMP", "PNM", "ICO", "SVG", "XPM", "XBM"; "image" for Unknown.
std::string_view ImageKindName(TImageKind kind);

// Width and height from a BMP header; nothing when the header is cut short.
std::optional<std::array<std::int64_t, 2>> BmpSize(std::span<const std::uint8_t> data);

// "" when the uncompressed pixel rows a BMP header declares are all present
// (compressed BMPs are not checked); otherwise the reason ("truncated BMP data").
std::string CheckBmpData(std::span<const std::uint8_t> data);

// "" when every block of a GIF is complete up to the trailer (or up to the
// end of its last complete image); otherwise the reason ("truncated GIF
// data", "damaged GIF data"). Qt's GIF reader shows a cut-off image without
// saying so.
std::string CheckGifData(std::span<const std::uint8_t> data);

} // namespace ruvqr::cli
