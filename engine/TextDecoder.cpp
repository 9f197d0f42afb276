/*
 * Turns bytes in a named encoding into UTF-8 through iconv. A name goes to a code page by
 * codePageOf, then to a converter name by candidateConverter, which openToUtf8 opens and convert
 * runs. The decode overloads raise EEncodingError when no converter opens, and tryDecode turns
 * that into an empty optional. Invalid bytes are not an error: convert replaces them and goes on.
 */
#include "TextDecoder.h"

#include "StringUtils.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <type_traits>
#include <utility>

namespace ruvqr {

namespace {

// Several names may share one code page, as "SJIS" and "SHIFT_JIS" share 932. codePageOf
// upper-cases the name it is given but not the entries, so an entry with a lower-case letter would
// never match.
struct NamedCodePage {
  std::string_view name; // upper case
  int codePage;
};

// Names the engine passes (and the other names of the ECI table), with the
// code page each stands for.
constexpr std::array kNames{
    NamedCodePage{"ISO-8859-1", 28591},  NamedCodePage{"ISO-8859-2", 28592},
    NamedCodePage{"ISO-8859-3", 28593},  NamedCodePage{"ISO-8859-4", 28594},
    NamedCodePage{"ISO-8859-5", 28595},  NamedCodePage{"ISO-8859-6", 28596},
    NamedCodePage{"ISO-8859-7", 28597},  NamedCodePage{"ISO-8859-8", 28598},
    NamedCodePage{"ISO-8859-9", 28599},  NamedCodePage{"ISO-8859-11", 28601},
    NamedCodePage{"ISO-8859-13", 28603}, NamedCodePage{"ISO-8859-15", 28605},
    NamedCodePage{"ISO8859_1", 28591},   NamedCodePage{"ISO8859_2", 28592},
    NamedCodePage{"ISO8859_3", 28593},   NamedCodePage{"ISO8859_4", 28594},
    NamedCodePage{"ISO8859_5", 28595},   NamedCodePage{"ISO8859_6", 28596},
    NamedCodePage{"ISO8859_7", 28597},   NamedCodePage{"ISO8859_8", 28598},
    NamedCodePage{"ISO8859_9", 28599},   NamedCodePage{"ISO8859_11", 28601},
    NamedCodePage{"ISO8859_13", 28603},  NamedCodePage{"ISO8859_15", 28605},
    NamedCodePage{"SJIS", 932},          NamedCodePage{"SHIFT_JIS", 932},
    NamedCodePage{"GB2312", 936},        NamedCodePage{"GBK", 936},
    NamedCodePage{"EUC_CN", 936},        NamedCodePage{"WINDOWS-1250", 1250},
    NamedCodePage{"WINDOWS-1251", 1251}, NamedCodePage{"WINDOWS-1252", 1252},
    NamedCodePage{"WINDOWS-1253", 1253}, NamedCodePage{"WINDOWS-1254", 1254},
    NamedCodePage{"WINDOWS-1255", 1255}, NamedCodePage{"WINDOWS-1256", 1256},
    NamedCodePage{"WINDOWS-1257", 1257}, NamedCodePage{"WINDOWS-1258", 1258},
    NamedCodePage{"UTF-16BE", 1201},     NamedCodePage{"UNICODEBIG", 1201},
    NamedCodePage{"UTF-16LE", 1200},     NamedCodePage{"UTF-16", 1200},
    NamedCodePage{"UTF-8", 65001},       NamedCodePage{"UTF8", 65001},
    NamedCodePage{"US-ASCII", 20127},    NamedCodePage{"ASCII", 20127},
    NamedCodePage{"BIG5", 950},          NamedCodePage{"GB18030", 54936},
    NamedCodePage{"EUC-KR", 51949},      NamedCodePage{"EUC_KR", 51949},
    NamedCodePage{"EUC-JP", 51932},
};

// Also holds code pages that no entry of kNames leads to, such as 949 or 20866; those are reached
// through a "cpNNN" name.
struct CodePageConverter {
  int codePage;
  std::string_view converter;
};

// Code pages whose converter is not simply "CP<number>".
constexpr std::array kConverters{
    CodePageConverter{932, "CP932"},         CodePageConverter{936, "CP936"},
    CodePageConverter{949, "CP949"},         CodePageConverter{950, "CP950"},
    CodePageConverter{1200, "UTF-16LE"},     CodePageConverter{1201, "UTF-16BE"},
    CodePageConverter{10000, "MACINTOSH"},   CodePageConverter{12000, "UTF-32LE"},
    CodePageConverter{12001, "UTF-32BE"},    CodePageConverter{20127, "ASCII"},
    CodePageConverter{20866, "KOI8-R"},      CodePageConverter{21866, "KOI8-U"},
    CodePageConverter{28591, "ISO-8859-1"},  CodePageConverter{28592, "ISO-8859-2"},
    CodePageConverter{28593, "ISO-8859-3"},  CodePageConverter{28594, "ISO-8859-4"},
    CodePageConverter{28595, "ISO-8859-5"},  CodePageConverter{28596, "ISO-8859-6"},
    CodePageConverter{28597, "ISO-8859-7"},  CodePageConverter{28598, "ISO-8859-8"},
    CodePageConverter{28599, "ISO-8859-9"},  CodePageConverter{28601, "ISO-8859-11"},
    CodePageConverter{28603, "ISO-8859-13"}, CodePageConverter{28605, "ISO-8859-15"},
    CodePageConverter{50220, "ISO-2022-JP"}, CodePageConverter{51932, "EUC-JP"},
    CodePageConverter{51949, "EUC-KR"},      CodePageConverter{54936, "GB18030"},
    CodePageConverter{65000, "UTF-7"},       CodePageConverter{65001, "UTF-8"},
};

// "CP" followed by 1 to 5 digits (already upper-cased).
std::optional<int> codePageFromCpName(std::string_view upper) {
  // The upper bound of 7 characters leaves at most five digits, so value stays at or below 99999
  // and cannot overflow. "CP437" gives 437.
  if (upper.size() < 3 || upper.size() > 7 || upper.substr(0, 2) != "CP") {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : upper.substr(2)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// A name handed to iconv as written: letters, digits and - _ . : only (no
// "//" option suffixes).
bool plainName(std::string_view name) {
  if (name.empty() || name.size() > 64) {
    return false;
  }
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == ':';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// Closes the descriptor when its handle goes out of scope, so an exception thrown during a
// conversion does not leak it. unique_ptr does not call this for a null handle.
struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openToUtf8(const std::string &converter) {
  const iconv_t cd = iconv_open("UTF-8", converter.c_str());
  // iconv_open reports failure as -1, not null. Passed on unchanged, that value would look like an
  // open handle and be handed to iconv_close.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return nullptr;
  }
  return IconvHandle(cd);
}

// Picks the converter name without checking that iconv has it; openToUtf8 finds that out. "sjis"
// gives 932 and then "CP932", while "cp437" is not in kConverters and becomes "CP437". "KOI8-R"
// has no code page in kNames, so it is passed on as written. An empty result means the name was
// refused, and callers test for that before opening.
std::string candidateConverter(std::string_view encodingName) {
  if (const std::optional<int> codePage = TTextDecoder::codePageOf(encodingName)) {
    for (const CodePageConverter &c : kConverters) {
      if (c.codePage == *codePage) {
        return std::string(c.converter);
      }
    }
    return "CP" + std::to_string(*codePage);
  }
  return plainName(encodingName) ? std::string(encodingName) : std::string();
}

std::string unsupported(std::string_view encodingName) {
  return "Unsupported encoding: " + std::string(encodingName);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Converts in rounds through a fixed buffer; iconv itself moves in and lowers inLeft, so each
// round resumes where the last one stopped. For UTF-8 input of 'A', 0xFF, 'B' the first round
// yields "A" and stops at 0xFF, U+FFFD is added, and the next round yields "B".
std::string convert(iconv_t cd, const std::uint8_t *data, std::size_t length) {
  std::string result;
  std::array<char, 4096> buffer{};
  // iconv takes a non-const input pointer but does not write through it.
  char *in = const_cast<char *>(reinterpret_cast<const char *>(data));
  std::size_t inLeft = length;
  while (inLeft > 0) {
    char *out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    // Saved at once, because the append below may allocate memory and change errno.
    const int err = errno;
    // Comes before the error handling: whatever was converted ahead of a bad byte must stand ahead
    // of its U+FFFD.
    result.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<std::size_t>(-1) || err == E2BIG) {
      continue; // done, or the buffer was full: drain and go on
    }
    result += kReplacement;
    // A sequence cut off at the end gets one U+FFFD for all its remaining bytes, since no further
    // input can complete it.
    if (err != EILSEQ) {
      break; // EINVAL: an incomplete sequence at the end
    }
    // Skip one byte of the invalid sequence and start afresh.
    ++in;
    --inLeft;
    // Resets the converter, so state left from before the bad byte does not affect the bytes after
    // it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Return a stateful encoding to its initial shift state.
  char *out = buffer.data();
  std::size_t outLeft = buffer.size();
  // With no input given, iconv only writes what is still pending, so this runs once after the last
  // round, also when the loop ended early.
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.append(buffer.data(), buffer.size() - outLeft);
  return result;
}

} // namespace

// The "CP" form is tried before the table, so any number of one to five digits is accepted here,
// whether or not a converter for it exists.
std::optional<int> TTextDecoder::codePageOf(std::string_view encodingName) {
  const std::string upper = TStringUtils::upperAscii(encodingName);
  if (const std::optional<int> codePage = codePageFromCpName(upper)) {
    return codePage;
  }
  for (const NamedCodePage &n : kNames) {
    if (n.name == upper) {
      return n.codePage;
    }
  }
  return std::nullopt;
}

std::optional<std::string> TTextDecoder::converterNameOf(std::string_view encodingName) {
  const std::string converter = candidateConverter(encodingName);
  // Opens the converter only to learn whether it exists; the temporary handle closes it again at
  // once.
  if (converter.empty() || openToUtf8(converter) == nullptr) {
    return std::nullopt;
  }
  return converter;
}

std::string TTextDecoder::decode(const std::uint8_t *data, std::size_t length,
                                 std::string_view encodingName) {
  const std::string converter = candidateConverter(encodingName);
  const IconvHandle cd = converter.empty() ? nullptr : openToUtf8(converter);
  if (cd == nullptr) {
    throw EEncodingError(unsupported(encodingName));
  }
  // Checked only after the converter has opened, so an unknown name raises the error even when
  // there are no bytes.
  if (length == 0) {
    return {};
  }
  return convert(cd.get(), data, length);
}

std::string TTextDecoder::decode(const TBytes &bytes, std::string_view encodingName) {
  return decode(bytes.data(), bytes.size(), encodingName);
}

std::optional<std::string>
TTextDecoder::tryDecode(const TBytes &bytes, std::string_view encodingName, std::string *error) {
  try {
    return decode(bytes, encodingName);
  } catch (const std::exception &e) {
    // The message is written only on failure; after a success *error keeps its earlier content, so
    // the returned optional is what tells the two apart.
    if (error != nullptr) {
      *error = e.what();
    }
    return std::nullopt;
  }
}

} // namespace ruvqr
