#pragma once
// Guesses the character encoding of a byte run that carries no ECI.

#include "ByteSegments.h"
#include "DecodeHintType.h"

#include <string>
#include <string_view>

namespace ruvqr {

class TStringUtils {
public:
  static constexpr std::string_view DefaultEncodingName = "ISO-8859-1";
  static constexpr std::string_view ShiftJisEncodingName = "SJIS";
  static constexpr std::string_view Gb2312EncodingName = "GB2312";
  // True only when the default encoding is a Japanese one (it is not).
  static const bool ShiftJisPreferred;

  // The CHARACTER_SET hint when present and not empty; otherwise
  // "UTF-8", "SJIS" or "ISO-8859-1" from one pass over the bytes. hints may
  // be null. Never fails.
  static std::string guessEncoding(const TBytes &bytes, const TDecodeHints *hints);

  // `text` with the ASCII letters a-z in upper case; other bytes unchanged
  // (encoding names are compared this way, whatever the locale).
  static std::string upperAscii(std::string_view text);
};

} // namespace ruvqr
