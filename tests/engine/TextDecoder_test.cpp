// Bit source, the ECI table, the encoding guess and the conversion of bytes
// to UTF-8 text by encoding name.

#include "BitSource.h"
#include "CharacterSetECI.h"
#include "DecodeHintType.h"
#include "Exceptions.h"
#include "StringUtils.h"
#include "TextDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using ruvqr::EArgumentException;
using ruvqr::EEncodingError;
using ruvqr::TBitSource;
using ruvqr::TBytes;
using ruvqr::TCharacterSetECI;
using ruvqr::TECI;
using ruvqr::TStringUtils;
using ruvqr::TTextDecoder;

// Checks the steps that turn a symbol's raw bytes into UTF-8 text, each against hand-made bytes.
// Bit reading comes first, then the lookup of ECI values and names, the guess made for bytes that
// carry no encoding name, and last the conversion itself. The parts meet in the names: each
// encoding name the ECI table gives must be one TTextDecoder can resolve. One sample table serves
// both the exact conversion test and the random-byte test, and the random tests use fixed seeds so
// that a failure repeats.
TBytes bytesOf(std::string_view s) {
  return TBytes(s.begin(), s.end());
}

// Returns the message of the exception a read raises, so that the tests can compare it as plain
// text. Any exception of another type passes through and fails the test.
std::string readBitsError(TBitSource &source, int numBits) {
  try {
    source.readBits(numBits);
  } catch (const EArgumentException &e) {
    return e.what();
  }
  // Matches none of the expected messages, so a read that wrongly succeeds shows up as a mismatch.
  return "<no exception>";
}

// --- TBitSource ---------------------------------------------------------------

TEST(BitSource, ReadsFieldsMostSignificantBitFirst) {
  TBitSource source({0xAB, 0xCD});
  EXPECT_EQ(source.available(), 16);
  EXPECT_EQ(source.readBits(4), 0xA);
  // This read crosses a byte boundary: B is the rest of the first byte and C the top half of the
  // second. Twelve bits are then used, which makes byte offset 1, bit offset 4 and four bits left.
  EXPECT_EQ(source.readBits(8), 0xBC);
  EXPECT_EQ(source.available(), 4);
  EXPECT_EQ(source.getByteOffset(), 1);
  EXPECT_EQ(source.getBitOffset(), 4);
  EXPECT_EQ(source.readBits(4), 0xD);
  EXPECT_EQ(source.available(), 0);

  TBitSource allOnes({0xFF, 0xFF, 0xFF, 0xFF, 0x80});
  // A full 32-bit field fills the sign bit of the result, so all ones read as -1. The next read
  // must go on with the top bit of the fifth byte, 0x80.
  EXPECT_EQ(allOnes.readBits(32), -1);
  EXPECT_EQ(allOnes.readBits(1), 1);
}

TEST(BitSource, AgreesWithBitByBitReadingForAnyFieldWidths) {
  std::mt19937 rng(23);
  TBytes data(64);
  for (auto &b : data)
    b = static_cast<uint8_t>(rng());
  // The reference reader: bit 0 is the top bit of the first byte. Bit 11 lies in byte 1 and is
  // shifted down by 7 - 3 = 4.
  const auto bitAt = [&data](int i) { return (data[size_t(i / 8)] >> (7 - i % 8)) & 1; };
  for (int round = 0; round < 20; ++round) {
    TBitSource source(data);
    int position = 0;
    while (source.available() > 0) {
      // Widths run from 1 to 32 but are cut to what is left, so the last read ends exactly at the
      // end of the data and the loop stops.
      const int width = std::min(1 + static_cast<int>(rng() % 32), source.available());
      // Built unsigned because 32 shifts may carry a one into the top bit; the cast below then
      // gives the same negative number readBits returns.
      uint32_t expected = 0;
      for (int i = 0; i < width; ++i)
        expected = (expected << 1) | uint32_t(bitAt(position + i));
      ASSERT_EQ(source.readBits(width), static_cast<int32_t>(expected))
          << "width " << width << " at bit " << position;
      position += width;
      ASSERT_EQ(source.available(), 8 * 64 - position);
    }
  }
}

// A count is bad when it is below 1, above 32 or more than the bits left. The message is the count
// followed directly by "numBits".
TEST(BitSource, BadCountsRaiseAndReadNothing) {
  TBitSource source({0x12});
  EXPECT_EQ(readBitsError(source, 0), "0numBits");
  EXPECT_EQ(readBitsError(source, 33), "33numBits");
  EXPECT_EQ(readBitsError(source, 9), "9numBits");
  EXPECT_EQ(readBitsError(source, -1), "-1numBits");
  // None of the four failed reads may move the position: all eight bits are still there and give
  // 0x12. After that even a single bit is too many.
  EXPECT_EQ(source.available(), 8);
  EXPECT_EQ(source.readBits(8), 0x12);
  EXPECT_EQ(readBitsError(source, 1), "1numBits");
  TBitSource empty(TBytes{});
  EXPECT_EQ(readBitsError(empty, 1), "1numBits");
}

// --- ECI table -------------------------------------------------------------------

TEST(CharacterSetECI, ValuesGiveTheirEncodingNames) {
  // Several values may share a name: 1, 3 and 16 all give ISO-8859-1. Gaps such as 14 and 19, and
  // values outside the table such as -1 and 900, give a null pointer, not an exception.
  const struct {
    int value;
    const char *name; // nullptr: no character set
  } cases[] = {
      {0, "CP437"},        {1, "ISO-8859-1"},    {2, "CP437"},         {3, "ISO-8859-1"},
      {4, "ISO-8859-2"},   {11, "ISO-8859-9"},   {12, "ISO-8859-4"},   {13, "ISO-8859-11"},
      {15, "ISO-8859-13"}, {16, "ISO-8859-1"},   {17, "ISO-8859-15"},  {18, "ISO-8859-3"},
      {20, "SJIS"},        {21, "WINDOWS-1250"}, {24, "WINDOWS-1256"}, {25, "UTF-16BE"},
      {26, "UTF-8"},       {27, "US-ASCII"},     {170, "US-ASCII"},    {28, "BIG5"},
      {29, "GB18030"},     {30, "EUC-KR"},       {14, nullptr},        {19, nullptr},
      {31, nullptr},       {169, nullptr},       {171, nullptr},       {899, nullptr},
      {900, nullptr},      {-1, nullptr},        {100000, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    const TCharacterSetECI *eci = TCharacterSetECI::getCharacterSetECIByValue(c.value);
    if (c.name == nullptr) {
      EXPECT_EQ(eci, nullptr);
    } else {
      ASSERT_NE(eci, nullptr);
      // The entry must carry the value that was asked for, even where another value has the same
      // encoding name.
      EXPECT_EQ(eci->value(), c.value);
      EXPECT_EQ(eci->encodingName(), c.name);
    }
  }
}

TEST(CharacterSetECI, RepeatedNamesLeadToTheLastRowThatHasThem) {
  // ISO-8859-1 belongs to values 1, 3 and 16, and the lookup by name answers 16. Aliases are found
  // too, and their entry may carry another encoding name: GB2312 leads to 29, whose name is
  // GB18030. Letter case does not matter, and a name not in the table gives a null pointer.
  const struct {
    const char *name;
    int value; // -1: none
  } cases[] = {
      {"CP437", 2},       {"ISO-8859-1", 16}, {"ISO8859_1", 3}, {"ISO-8859-4", 12},
      {"ISO-8859-3", 18}, {"US-ASCII", 170},  {"GB2312", 29},   {"gb2312", 29},
      {"Shift_JIS", 20},  {"SHIFT_JIS", 20},  {"utf8", 26},     {"ISO-8859-10", 12},
      {"EUC_KR", 30},     {"KOI8-R", -1},     {"", -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TCharacterSetECI *eci = TCharacterSetECI::getCharacterSetECIByName(c.name);
    if (c.value < 0) {
      EXPECT_EQ(eci, nullptr);
    } else {
      ASSERT_NE(eci, nullptr);
      EXPECT_EQ(eci->value(), c.value);
    }
  }
}

TEST(CharacterSetECI, GetECIByValueChecksTheRange) {
  // Compares pointers: both lookups must return the same table entry, not an equal copy.
  EXPECT_EQ(TECI::getECIByValue(26), TCharacterSetECI::getCharacterSetECIByValue(26));
  // Values up to 999999 are in range even when no character set belongs to them, so they give a
  // null pointer. Only values beyond either end raise.
  EXPECT_EQ(TECI::getECIByValue(900), nullptr);
  EXPECT_EQ(TECI::getECIByValue(999999), nullptr);
  EXPECT_EQ(TECI::getECIByValue(14), nullptr);
  for (const int bad : {1000000, -1}) {
    try {
      TECI::getECIByValue(bad);
      // Without this line a call that accepts the bad value would pass unnoticed, since the
      // message is checked only in the handler.
      ADD_FAILURE() << bad << " accepted";
    } catch (const EArgumentException &e) {
      EXPECT_EQ(std::string(e.what()), "Bad ECI value: " + std::to_string(bad));
    }
  }
}

TEST(CharacterSetECI, EveryEncodingNameOfTheTableCanBeConverted) {
  // Covers the values below 900, skipping those without a character set, so a table row whose name
  // the decoder can't resolve fails here.
  for (int value = 0; value < 900; ++value) {
    if (const TCharacterSetECI *eci = TCharacterSetECI::getCharacterSetECIByValue(value)) {
      EXPECT_TRUE(TTextDecoder::converterNameOf(eci->encodingName()).has_value())
          << value << " " << eci->encodingName();
    }
  }
}

// --- guessEncoding ----------------------------------------------------------------

TEST(StringUtils, GuessesTheEncodingOfUnmarkedBytes) {
  // ASCII text fits every candidate and is answered as ISO-8859-1, while empty input gives SJIS.
  // The byte E9 alone opens a UTF-8 sequence that never continues, which leaves Latin-1. In 85 20
  // the first byte is a control in Latin-1, a stray continuation byte in UTF-8 and a lead byte
  // without a valid trail in SJIS, so the default is returned.
  const struct {
    const char *name;
    std::string bytes;
    const char *expected;
  } cases[] = {
      {"UTF-8 e-acute", "\xC3\xA9", "UTF-8"},
      {"Latin-1 e-acute", "\xE9", "ISO-8859-1"},
      {"three SJIS double-byte characters", "\x93\xFA\x96\x7B\x8C\xEA", "SJIS"},
      {"plain ASCII", "Hello, world", "ISO-8859-1"},
      {"BOM and ASCII", "\xEF\xBB\xBF\x41", "UTF-8"},
      {"empty", "", "SJIS"},
      {"two half-width katakana", "\xA6\xDD", "SJIS"},
      {"three half-width katakana", "abc\xB1\xB2\xB3", "SJIS"},
      {"UTF-8 Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "UTF-8"},
      {"UTF-8 four-byte", "\xF0\x9F\x98\x80", "UTF-8"},
      {"Latin-1 text", "caf\xE9 cr\xE8me", "ISO-8859-1"},
      {"nothing fits: the default", "\x85\x20", "ISO-8859-1"},
      {"SJIS one double-byte character among ASCII", "ab\x82\xA0", "SJIS"},
      {"cut UTF-8, C1 byte: only SJIS fits", "a\xE6\x97", "SJIS"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TStringUtils::guessEncoding(bytesOf(c.bytes), nullptr), c.expected);
  }
  // Pins the setting under which the guesses above were made.
  EXPECT_FALSE(TStringUtils::ShiftJisPreferred);
}

TEST(StringUtils, CharacterSetHintWinsUnlessEmpty) {
  ruvqr::TDecodeHints hints;
  // The bytes C3 A9 would be guessed as UTF-8, so getting EUC-KR back proves that the hint was
  // used. With an empty hint the guess from the bytes returns.
  hints[ruvqr::TDecodeHintType::CHARACTER_SET] = std::string("EUC-KR");
  EXPECT_EQ(TStringUtils::guessEncoding(bytesOf("\xC3\xA9"), &hints), "EUC-KR");
  hints[ruvqr::TDecodeHintType::CHARACTER_SET] = std::string();
  EXPECT_EQ(TStringUtils::guessEncoding(bytesOf("\xC3\xA9"), &hints), "UTF-8");
  hints.clear();
  // A hint of another kind leaves the guess alone, even though the hint map is not empty.
  hints[ruvqr::TDecodeHintType::TRY_HARDER] = std::monostate{};
  EXPECT_EQ(TStringUtils::guessEncoding(bytesOf("\xE9"), &hints), "ISO-8859-1");
}

// --- Conversion to UTF-8 ---------------------------------------------------------

struct EncodingSample {
  const char *encoding;
  // A std::string and not a plain pointer, because the UTF-16BE sample holds a zero byte and needs
  // its length given.
  std::string bytes;
  const char *text; // UTF-8
};

// Used by two tests, so a new row is checked for its exact text and also tried with random bytes.
// In the GB18030 row the four bytes 81 30 81 30 stand for U+0080, which is C2 80 in UTF-8.
const EncodingSample kSamples[] = {
    {"SJIS", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
    {"SJIS", "\xB1\xB2\xB3\\~", "ｱｲｳ\\~"}, // code page 932: 5C and 7E stay ASCII
    {"GB2312", "\xD6\xD0\xCE\xC4", "中文"},
    {"GB18030", "\xD6\xD0\xCE\xC4\xA2\xE3\xA8\xA6\x81\x30\x81\x30", "中文€é\xC2\x80"},
    {"BIG5", "\xA4\xA4\xA4\xE5", "中文"},
    {"EUC-KR", "\xC7\xD1\xB1\xB9", "한국"},
    {"CP437", "\xC9\xCD\xBB", "╔═╗"},
    {"ISO-8859-1", "\xE9\xDF", "éß"},
    {"ISO-8859-2", "\xA3\xF3\x64\xBC", "Łódź"},
    {"ISO-8859-3", "\xE6\xF8", "ĉĝ"},
    {"ISO-8859-4", "\xE0\xB6", "āļ"},
    {"ISO-8859-5", "\xB6\xE3\xDA", "Жук"},
    {"ISO-8859-6", "\xD3\xE4\xC7\xE5", "سلام"},
    {"ISO-8859-7", "\xD9\xEC\xDD\xE3\xE1", "Ωμέγα"},
    {"ISO-8859-8", "\xF9\xEC\xE5\xED", "שלום"},
    {"ISO-8859-9", "\xF0\xFD\xFE", "ğış"},
    {"ISO-8859-11", "\xE4\xB7\xC2", "ไทย"},
    {"ISO-8859-13", "\xE0\xF8", "ąų"},
    {"ISO-8859-15", "\xA4\xBD", "€œ"},
    {"WINDOWS-1250", "\xF5\xA3", "őŁ"},
    {"WINDOWS-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
    {"WINDOWS-1252", "\x80\x9E", "€ž"},
    {"WINDOWS-1256", "\x98\x90", "کگ"},
    {"UTF-16BE", std::string("\x65\xE5\x67\x2C\x00\x41", 6), "日本A"},
    {"UTF-8", "\xE6\x97\xA5\xC3\xA9", "日é"},
    {"US-ASCII", "Hello", "Hello"},
};

TEST(TextDecoder, EveryEngineEncodingConvertsTextThatNeedsIt) {
  for (const EncodingSample &s : kSamples) {
    SCOPED_TRACE(s.encoding);
    // Apart from the US-ASCII row, each sample has bytes above 7F, so passing the bytes through as
    // ASCII would not give the expected text.
    EXPECT_EQ(TTextDecoder::decode(bytesOf(s.bytes), s.encoding), s.text);
  }
}

TEST(TextDecoder, NamesMatchCaseInsensitivelyAndCpNumbersAreCodePages) {
  const struct {
    const char *name;
    std::string bytes;
    const char *text;
    // Different spellings must agree on one number: sjis, Shift_JIS and cp932 all give 932, and
    // iso-8859-5 and cp28595 both give 28595.
    int codePage; // 0: not one of the known names (resolved by iconv)
  } cases[] = {
      {"sjis", "\x93\xFA", "日", 932},
      {"Shift_JIS", "\x93\xFA", "日", 932},
      {"cp932", "\x93\xFA", "日", 932},
      {"gb2312", "\xD6\xD0", "中", 936},
      {"CP936", "\xD6\xD0", "中", 936},
      {"big5", "\xA4\xA4", "中", 950},
      {"cp950", "\xA4\xA4", "中", 950},
      {"euc-kr", "\xC7\xD1", "한", 51949},
      {"cp437", "\xC9", "╔", 437},
      {"Cp1251", "\xCF", "П", 1251},
      {"windows-1251", "\xCF", "П", 1251},
      {"iso-8859-5", "\xB6", "Ж", 28595},
      {"cp28595", "\xB6", "Ж", 28595},
      {"utf-16be", std::string("\x00\x41", 2), "A", 1201},
      {"cp1201", std::string("\x00\x41", 2), "A", 1201},
      {"cp65001", "\xC3\xA9", "é", 65001},
      {"us-ascii", "A", "A", 20127},
      {"cp20127", "A", "A", 20127},
      {"gb18030", "\x81\x30\x81\x30", "\xC2\x80", 54936},
      {"cp866", "\x80", "А", 866}, // any code page iconv knows
      {"KOI8-R", "\xE1", "А", 0},  // any name iconv knows
      {"ISO-8859-16", "\xA1", "Ą", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TTextDecoder::decode(bytesOf(c.bytes), c.name), c.text);
    const std::optional<int> codePage = TTextDecoder::codePageOf(c.name);
    // Such a name has no code page number, yet decode above must still have converted it. An empty
    // codePageOf therefore does not mean that the name is unsupported.
    if (c.codePage == 0) {
      EXPECT_FALSE(codePage.has_value());
    } else {
      EXPECT_EQ(codePage, c.codePage);
    }
  }
}

TEST(TextDecoder, UnknownNamesAreErrorsTheCallerSees) {
  // Names are taken whole: a trailing space, an iconv suffix such as //IGNORE or a bare "cp"
  // without a number makes them unknown.
  for (const char *name :
       {"NO-SUCH-ENCODING", "", "cp99999", "UTF-8//IGNORE", "UTF-8 ", "cp", "../../etc/passwd"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TTextDecoder::converterNameOf(name).has_value());
    try {
      TTextDecoder::decode(bytesOf("abc"), name);
      ADD_FAILURE() << "decoded";
    } catch (const EEncodingError &e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unsupported encoding: ") + name);
    }
    std::string error;
    // tryDecode reports the same failure without raising: it returns no value and writes the
    // message that decode would throw.
    EXPECT_FALSE(TTextDecoder::tryDecode(bytesOf("abc"), name, &error).has_value());
    EXPECT_EQ(error, std::string("Unsupported encoding: ") + name);
  }
  // An unknown name is an error even when there is nothing to convert.
  EXPECT_THROW(TTextDecoder::decode(TBytes{}, "NO-SUCH-ENCODING"), EEncodingError);
  // With a known name, empty input is a success and gives empty text.
  EXPECT_EQ(TTextDecoder::decode(TBytes{}, "SJIS"), "");
}

TEST(TextDecoder, InvalidBytesBecomeReplacementCharacters) {
  // U+FFFD, the replacement character, written as its three UTF-8 bytes.
  const char *fffd = "\xEF\xBF\xBD";
  // One bad place gives one replacement: the cut sequence E6 97 becomes a single U+FFFD, not two.
  // Decoding then goes on, as the EUC-KR row shows with a good character after the bad byte. Some
  // literals are split because a hex escape takes all hex digits that follow, so a "b" right after
  // \xFF would become part of the number.
  const struct {
    const char *encoding;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"UTF-8",
       "a\xFF"
       "b",
       std::string("a") + fffd + "b"},
      {"UTF-8", "a\xE6\x97", std::string("a") + fffd}, // cut at the end
      {"US-ASCII",
       "A\x80"
       "B",
       std::string("A") + fffd + "B"},
      {"SJIS", "x\x93", std::string("x") + fffd}, // lead byte without trail
      {"UTF-16BE", std::string("\x00\x41\x00", 3), std::string("A") + fffd},
      {"EUC-KR", "\xC7\xD1\xFF\xC7\xD1", std::string("한") + fffd + "한"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    EXPECT_EQ(TTextDecoder::decode(bytesOf(c.bytes), c.encoding), c.text);
  }
}

// Strict UTF-8 check: shortest forms only, no surrogates, at most U+10FFFF.
bool validUtf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    // Plain char may be signed, and a negative value would pass the test for ASCII below.
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      // A continuation byte where a lead byte should stand, or a byte from F8 up.
      return false;
    }
    // The last byte of the sequence is at i + extra, so that index must exist before the loop
    // reads it.
    if (i + size_t(extra) >= s.size())
      return false; // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80)
        return false;
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each number of extra bytes; entry 0 is not reached, as ASCII bytes
    // continue earlier. C0 80 gives 0, which is below 0x80 and so not the shortest form.
    const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += size_t(extra) + 1;
  }
  return true;
}

TEST(TextDecoder, ArbitraryBytesGiveValidNonEmptyText) {
  std::mt19937 rng(29);
  for (const EncodingSample &s : kSamples) {
    SCOPED_TRACE(s.encoding);
    for (int round = 0; round < 50; ++round) {
      // One to 40 bytes, never none, because the test demands text for each input. Bytes that
      // can't be converted must leave a replacement character and not vanish.
      TBytes bytes(1 + rng() % 40);
      for (auto &b : bytes)
        b = static_cast<uint8_t>(rng());
      const std::string text = TTextDecoder::decode(bytes, s.encoding);
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(validUtf8(text)) << text;
    }
  }
}

TEST(TextDecoder, LongInputIsConvertedCompletely) {
  // More output than one conversion buffer holds.
  std::string bytes;
  std::string text;
  // Each character takes two bytes in SJIS and three in UTF-8, so 10000 bytes go in and 15000 must
  // come out. The exact comparison would show a character lost or doubled where one buffer ends
  // and the next begins.
  for (int i = 0; i < 5000; ++i) {
    bytes += "\x93\xFA";
    text += "日";
  }
  EXPECT_EQ(TTextDecoder::decode(bytesOf(bytes), "SJIS"), text);
}

} // namespace
