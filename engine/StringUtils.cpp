/*
 * Guesses the character encoding of a byte string and upper-cases ASCII text. A non-empty
 * CHARACTER_SET hint settles the guess at once; otherwise one pass over the bytes rules out UTF-8,
 * Shift_JIS and ISO-8859-1 independently of each other. The counts gathered on that pass then rank
 * the encodings still possible, with ShiftJisPreferred tipping the choice towards Shift_JIS.
 */
#include "StringUtils.h"

#include <algorithm>

namespace ruvqr {

namespace {

// Folds only A to Z, by adding 32, so the result does not depend on the locale.
constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

} // namespace

const bool TStringUtils::ShiftJisPreferred =
    equalsIgnoreCase(TStringUtils::DefaultEncodingName, "SJIS") ||
    equalsIgnoreCase(TStringUtils::DefaultEncodingName, "EUC-JP");

std::string TStringUtils::guessEncoding(const TBytes &bytes, const TDecodeHints *hints) {
  if (const std::string *characterSet = HintString(hints, TDecodeHintType::CHARACTER_SET);
      characterSet != nullptr && !characterSet->empty()) {
    return *characterSet;
  }

  const size_t length = bytes.size();
  bool canBeISO88591 = true;
  bool canBeShiftJIS = true;
  bool canBeUTF8 = true;
  int utf8BytesLeft = 0;
  int utf2BytesChars = 0;
  int utf3BytesChars = 0;
  int utf4BytesChars = 0;
  int sjisBytesLeft = 0;
  int sjisKatakanaChars = 0;
  int sjisCurKatakanaWordLength = 0;
  int sjisCurDoubleBytesWordLength = 0;
  int sjisMaxKatakanaWordLength = 0;
  int sjisMaxDoubleBytesWordLength = 0;
  int isoHighOther = 0;
  const bool utf8bom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

  for (size_t i = 0; i < length && (canBeISO88591 || canBeShiftJIS || canBeUTF8); ++i) {
    const int value = bytes[i];

    if (canBeUTF8) {
      if (utf8BytesLeft > 0) {
        if ((value & 0x80) == 0) {
          canBeUTF8 = false;
        } else {
          --utf8BytesLeft;
        }
      } else if ((value & 0x80) != 0) {
        if ((value & 0x40) == 0) {
          canBeUTF8 = false;
        } else {
          // Each further high bit set in a lead byte adds one awaited byte: 0xE3 has 0x20 set but
          // 0x10 clear, so two bytes must follow and utf3BytesChars grows.
          ++utf8BytesLeft;
          if ((value & 0x20) == 0) {
            ++utf2BytesChars;
          } else {
            ++utf8BytesLeft;
            if ((value & 0x10) == 0) {
              ++utf3BytesChars;
            } else {
              ++utf8BytesLeft;
              if ((value & 0x08) == 0) {
                ++utf4BytesChars;
              } else {
                canBeUTF8 = false;
              }
            }
          }
        }
      }
    }

    if (canBeISO88591) {
      // 0x80 to 0x9F are control codes in ISO-8859-1, so one such byte rules it out. The next
      // branch counts symbols rather than accented letters, as evidence against it.
      if (value > 0x7F && value < 0xA0) {
        canBeISO88591 = false;
      } else if (value > 0x9F && (value < 0xC0 || value == 0xD7 || value == 0xF7)) {
        ++isoHighOther;
      }
    }

    if (canBeShiftJIS) {
      if (sjisBytesLeft > 0) {
        if (value < 0x40 || value == 0x7F || value > 0xFC) {
          canBeShiftJIS = false;
        } else {
          --sjisBytesLeft;
        }
      } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
        canBeShiftJIS = false;
      } else if (value > 0xA0 && value < 0xE0) {
        // Half-width katakana.
        ++sjisKatakanaChars;
        // Each kind of character ends the other kind's run, and a single byte below 0x80 ends
        // both; trail bytes leave the runs alone.
        sjisCurDoubleBytesWordLength = 0;
        ++sjisCurKatakanaWordLength;
        sjisMaxKatakanaWordLength = std::max(sjisMaxKatakanaWordLength, sjisCurKatakanaWordLength);
      } else if (value > 0x7F) {
        // Lead byte of a double-byte character.
        ++sjisBytesLeft;
        sjisCurKatakanaWordLength = 0;
        ++sjisCurDoubleBytesWordLength;
        sjisMaxDoubleBytesWordLength =
            std::max(sjisMaxDoubleBytesWordLength, sjisCurDoubleBytesWordLength);
      } else {
        sjisCurKatakanaWordLength = 0;
        sjisCurDoubleBytesWordLength = 0;
      }
    }
  }

  // Input that ends inside a multi-byte character rules the encoding out.
  if (canBeUTF8 && utf8BytesLeft > 0) {
    canBeUTF8 = false;
  }
  if (canBeShiftJIS && sjisBytesLeft > 0) {
    canBeShiftJIS = false;
  }

  // Plain ASCII is valid UTF-8 too, but has no multi-byte character and so falls through to the
  // tests below.
  if (canBeUTF8 && (utf8bom || utf2BytesChars + utf3BytesChars + utf4BytesChars > 0)) {
    return "UTF-8";
  }
  if (canBeShiftJIS &&
      (ShiftJisPreferred || sjisMaxKatakanaWordLength >= 3 || sjisMaxDoubleBytesWordLength >= 3)) {
    return std::string(ShiftJisEncodingName);
  }
  if (canBeISO88591 && canBeShiftJIS) {
    // Symbols making up a tenth of the bytes favour Shift_JIS: in 20 bytes, two give 20 >= 20,
    // while one gives 10 and ISO-8859-1. Empty input passes as 0 >= 0.
    return (sjisMaxKatakanaWordLength == 2 && sjisKatakanaChars == 2) ||
                   static_cast<size_t>(isoHighOther) * 10 >= length
               ? std::string(ShiftJisEncodingName)
               : std::string("ISO-8859-1");
  }
  if (canBeISO88591) {
    return "ISO-8859-1";
  }
  if (canBeShiftJIS) {
    return std::string(ShiftJisEncodingName);
  }
  if (canBeUTF8) {
    return "UTF-8";
  }
  // Reached only when all three candidates are ruled out.
  return std::string(DefaultEncodingName);
}

// Bytes outside a to z stay as they are, so the length never changes.
std::string TStringUtils::upperAscii(std::string_view text) {
  std::string result(text);
  for (char &c : result) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

} // namespace ruvqr
