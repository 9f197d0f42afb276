#pragma once
// Small building blocks for JSON Lines output: string escaping, base64 and
// number formatting. Everything returns text ready to be pasted into a line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ruvqr::cli {

// `text` as a quoted JSON string. Quotes, backslashes and every control byte
// are escaped; bytes that do not form valid UTF-8 (stray continuation bytes,
// overlong forms, surrogates, code points above U+10FFFF, cut-off sequences)
// become U+FFFD each, so the line is always valid UTF-8.
std::string JsonString(std::string_view text);

// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// A JSON number for a float in its shortest round-trip form; "null" for NaN
// and infinities, which JSON cannot express.
std::string JsonNumber(float value);

// A JSON number with a fixed count of decimals (used for timings).
std::string JsonFixed(double value, int decimals);

} // namespace ruvqr::cli
