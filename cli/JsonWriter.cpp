/*
 * Builds the pieces of a JSON line as plain strings and keeps no state between calls, so the
 * functions can be used in any order. Text is walked byte by byte: ASCII is copied or escaped, and
 * anything from 0x80 up must first pass as a complete UTF-8 sequence. Numbers go through
 * std::to_chars, which ignores the locale, so the decimal separator stays a point.
 */
#include "JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ruvqr::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the bytes
// there are not one.
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t codePoint;
  if (lead < 0x80)
    return 1;
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2. The mask keeps the
  // payload bits of the lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0; // continuation byte, overlong lead (C0, C1) or F5..FF
  }
  // Must come before the loop, which reads the following bytes without a bounds check of its own.
  if (i + length > text.size())
    return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80)
      return 0;
    // Each step appends six payload bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // The lead byte alone does not settle these: E0 80 80 yields 0, ED A0 80 yields 0xD800 and F4 90
  // 80 80 yields 0x110000.
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (overlong || surrogate || codePoint > 0x10FFFF)
    return 0;
  return length;
}

} // namespace

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = ValidSequenceLength(text, i);
      if (length == 0) {
        out += kReplacement;
        // Only one byte is skipped, so a cut-off E2 82 gives two replacement characters, and a
        // valid character right after a bad byte is still found.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        // Six characters and the terminating null fit in 8.
        std::array<char, 8> escape{};
        std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
        out += escape.data();
      } else {
        out += static_cast<char>(c);
      }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (std::uint32_t{bytes[i + 1]} << 8) | std::uint32_t{bytes[i + 2]};
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // With one byte left, 0x4D, the top six bits give T and the other two, padded with zeros, give
    // Q: the result is TQ==.
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2)
      group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::string JsonNumber(float value) {
  if (!std::isfinite(value))
    return "null";
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{})
    return "null";
  return std::string(buffer.data(), end);
}

std::string JsonFixed(double value, int decimals) {
  if (!std::isfinite(value))
    return "null";
  // Fixed notation writes out every digit: 1e60 with 3 decimals needs 65 characters, does not fit
  // and becomes null.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, decimals);
  if (error != std::errc{})
    return "null";
  return std::string(buffer.data(), end);
}

} // namespace ruvqr::cli
