#pragma once
// Conversion of bytes in a named character encoding into UTF-8 text.
//
// Encoding names are matched case-insensitively. The names the decoders use
// ("SJIS", "GB2312", "ISO-8859-1", "UTF-16BE", ...) and "cpNNN" (code page
// NNN) resolve to code pages, and code pages to the converters of the C
// library (iconv); any other name is tried with iconv as written. A name
// that cannot be resolved is an error. Bytes that are invalid in a known
// encoding become U+FFFD; the result is always valid UTF-8.

#include "ByteSegments.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ruvqr {

// The encoding name cannot be resolved (or the conversion cannot run).
// what() is "Unsupported encoding: <name>".
class EEncodingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TTextDecoder {
public:
  // The bytes as UTF-8 text; raises EEncodingError for an unknown name.
  static std::string decode(const TBytes &bytes, std::string_view encodingName);
  static std::string decode(const std::uint8_t *data, std::size_t length,
                            std::string_view encodingName);
  // The same without exceptions: nothing for an unknown name, with the
  // error's message in *error when error is not null.
  static std::optional<std::string> tryDecode(const TBytes &bytes, std::string_view encodingName,
                                              std::string *error = nullptr);

  // The code page an encoding name stands for (932 for "SJIS", 437 for
  // "cp437"), or nothing when the name is not one of the known names.
  static std::optional<int> codePageOf(std::string_view encodingName);
  // The name of the C library's converter the encoding name resolves to, or
  // nothing when it cannot be resolved.
  static std::optional<std::string> converterNameOf(std::string_view encodingName);
};

} // namespace ruvqr
