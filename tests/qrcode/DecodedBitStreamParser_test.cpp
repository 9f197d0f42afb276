// The QR bit-stream parser on hand-built bit streams: every mode, the ECI
// and FNC1 switches, structured append, and malformed streams.

#include "Exceptions.h"
#include "QrCode/Internal/DecodedBitStreamParser.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/Mode.h"
#include "QrCode/Internal/Version.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;

// A bit field: value written with `width` bits, most significant first.
struct F {
  int value;
  int width;
};

// Packs fields into bytes; the last byte is padded with zero bits.
TBytes pack(const std::vector<F> &fields) {
  TBytes bytes;
  int bitCount = 0;
  for (const F &f : fields)
    for (int b = f.width - 1; b >= 0; --b) {
      if (bitCount % 8 == 0)
        bytes.push_back(0);
      if ((f.value >> b) & 1)
        bytes.back() |= static_cast<uint8_t>(0x80 >> (bitCount % 8));
      ++bitCount;
    }
  return bytes;
}

std::vector<F> byteFields(std::initializer_list<int> bytes) {
  std::vector<F> out;
  for (int b : bytes)
    out.push_back({b, 8});
  return out;
}

std::vector<F> concat(std::initializer_list<std::vector<F>> parts) {
  std::vector<F> out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

enum class Outcome { Text, Null, FormatException };

struct ParseCase {
  const char *name;
  std::vector<F> fields;
  Outcome outcome;
  std::string text = {};
  int version = 1;
  std::string characterSet = {}; // CHARACTER_SET hint when not empty
};

void PrintTo(const ParseCase &c, std::ostream *os) {
  *os << c.name;
}

class QrBitStreamParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(QrBitStreamParser, Parses) {
  const ParseCase &c = GetParam();
  TDecodeHints hints;
  if (!c.characterSet.empty())
    hints[TDecodeHintType::CHARACTER_SET] = c.characterSet;
  const TVersion &version = TVersion::getVersionForNumber(c.version);
  const TBytes bytes = pack(c.fields);
  switch (c.outcome) {
  case Outcome::Text: {
    const auto result =
        TDecodedBitStreamParser::decode(bytes, version, &TErrorCorrectionLevel::M(), &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, c.text);
    EXPECT_EQ(result->RawBytes, bytes);
    EXPECT_EQ(result->ECLevel, "M");
    break;
  }
  case Outcome::Null:
    EXPECT_EQ(TDecodedBitStreamParser::decode(bytes, version, nullptr, &hints), nullptr);
    break;
  case Outcome::FormatException:
    try {
      TDecodedBitStreamParser::decode(bytes, version, nullptr, &hints);
      ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
      EXPECT_STREQ(e.what(), "Format exception");
    }
    break;
  }
}

// Mode indicators.
const F NUM{1, 4}, ALNUM{2, 4}, SA{3, 4}, BYTE{4, 4}, FNC1_1{5, 4}, ECI{7, 4}, KANJI{8, 4},
    FNC1_2{9, 4}, HANZI{13, 4}, TERM{0, 4};

// Alphanumeric values.
int an(char c) {
  return static_cast<int>(std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:").find(c));
}

const std::vector<ParseCase> parseCases = {
    // Numeric: groups of 3, 2 and 1 digits.
    {"NumericGroups",
     {NUM, {8, 10}, {12, 10}, {345, 10}, {67, 7}, TERM},
     Outcome::Text,
     "01234567"},
    {"NumericSingleDigit", {NUM, {1, 10}, {9, 4}, TERM}, Outcome::Text, "9"},
    {"NumericGroupOver999", {NUM, {3, 10}, {1000, 10}}, Outcome::Null},
    {"NumericPairOver99", {NUM, {2, 10}, {100, 7}}, Outcome::Null},
    {"NumericDigitOver9", {NUM, {1, 10}, {10, 4}}, Outcome::Null},
    {"NumericTruncated", {NUM, {5, 10}, {123, 10}}, Outcome::Null},
    // Version 10 widens the numeric count to 12 bits.
    {"NumericCountWidthVersion10", {NUM, {3, 12}, {999, 10}, TERM}, Outcome::Text, "999", 10},
    // Version 27: byte count of 16 bits.
    {"ByteCountWidthVersion27", {BYTE, {2, 16}, {'o', 8}, {'k', 8}, TERM}, Outcome::Text, "ok", 27},
    // Alphanumeric pairs and a last single character.
    {"Alphanumeric",
     {ALNUM,
      {5, 9},
      {an('A') * 45 + an('C'), 11},
      {an('-') * 45 + an('4'), 11},
      {an('2'), 6},
      TERM},
     Outcome::Text,
     "AC-42"},
    {"AlphanumericTruncated", {ALNUM, {3, 9}, {an('A') * 45 + an('B'), 11}}, Outcome::Null},
    {"AlphanumericValue45RaisesFormatException",
     {ALNUM, {2, 9}, {2025, 11}},
     Outcome::FormatException},
    {"AlphanumericSingleValue45RaisesFormatException",
     {ALNUM, {1, 9}, {45, 6}},
     Outcome::FormatException},
    // FNC1 first position: "%%" -> "%", lone "%" -> GS (0x1D).
    {"Fnc1FirstPercentConvention",
     {FNC1_1,
      ALNUM,
      {5, 9},
      {an('A') * 45 + an('%'), 11},
      {an('%') * 45 + an('B'), 11},
      {an('%'), 6},
      TERM},
     Outcome::Text,
     "A%B\x1D"},
    {"PercentWithoutFnc1StaysPercent",
     {ALNUM, {2, 9}, {an('A') * 45 + an('%'), 11}, TERM},
     Outcome::Text,
     "A%"},
    // FNC1 second position carries an 8-bit application indicator that is
    // not part of the data.
    {"Fnc1SecondPositionSkipsApplicationIndicator",
     {FNC1_2, {'a' + 100, 8}, ALNUM, {2, 9}, {an('%') * 45 + an('1'), 11}, TERM},
     Outcome::Text,
     "\x1D"
     "1"},
    {"Fnc1SecondPositionTruncated", {FNC1_2, {0x1, 4}}, Outcome::Null},
    // Byte mode with ECIs.
    {"Eci26Utf8", concat({{ECI, {26, 8}, BYTE, {2, 8}}, byteFields({0xC3, 0xA9}), {TERM}}),
     Outcome::Text, "\xC3\xA9"},
    {"Eci26TwoByteForm",
     concat({{ECI, {0x80, 8}, {26, 8}, BYTE, {2, 8}}, byteFields({0xC3, 0xA9}), {TERM}}),
     Outcome::Text, "\xC3\xA9"},
    {"Eci3Latin1", concat({{ECI, {3, 8}, BYTE, {1, 8}}, byteFields({0xE9}), {TERM}}), Outcome::Text,
     "\xC3\xA9"},
    {"Eci7Cyrillic", concat({{ECI, {7, 8}, BYTE, {2, 8}}, byteFields({0xD0, 0xB4}), {TERM}}),
     Outcome::Text, "\xD0\xB0\xD0\x94"}, // ISO-8859-5: U+0430, U+0414
    {"EciWithoutCharacterSet",
     concat({{ECI, {0x80, 8}, {100, 8}, BYTE, {1, 8}}, byteFields({0x41})}), Outcome::Null},
    {"EciBadLeadingBits", {ECI, {0xE0, 8}, {0, 16}}, Outcome::Null},
    {"EciTruncated", {ECI, {0xC0, 8}, {1, 8}}, Outcome::Null},
    // Byte mode without ECI: the encoding is guessed, or taken from the hint.
    {"ByteGuessedUtf8", concat({{BYTE, {3, 8}}, byteFields({0xE2, 0x82, 0xAC}), {TERM}}),
     Outcome::Text, "\xE2\x82\xAC"},
    {"ByteGuessedLatin1", concat({{BYTE, {4, 8}}, byteFields({'c', 'a', 'f', 0xE9}), {TERM}}),
     Outcome::Text, "caf\xC3\xA9"},
    {"ByteCharacterSetHint", concat({{BYTE, {1, 8}}, byteFields({0xA4}), {TERM}}), Outcome::Text,
     "\xE2\x82\xAC", 1, "ISO-8859-15"},
    {"ByteTruncated", concat({{BYTE, {4, 8}}, byteFields({'a', 'b'})}), Outcome::Null},
    // Line breaks come back exactly as encoded.
    {"LineBreaksKept",
     concat({{BYTE, {8, 8}}, byteFields({'a', '\r', '\n', 'b', '\n', 'c', '\r', 'd'}), {TERM}}),
     Outcome::Text, "a\r\nb\nc\rd"},
    // Kanji: Shift JIS 0x935F and 0xE4AA.
    {"Kanji",
     {KANJI, {2, 8}, {0x12 * 0xC0 + 0x1F, 13}, {0x23 * 0xC0 + 0x6A, 13}, TERM},
     Outcome::Text,
     "\xE7\x82\xB9\xE8\x8C\x97"},
    {"KanjiTruncated", {KANJI, {2, 8}, {0x12 * 0xC0 + 0x1F, 13}}, Outcome::Null},
    // Hanzi subset 1 (GB 2312): 0xD6D0 and 0xB0A1.
    {"HanziGb2312",
     {HANZI, {1, 4}, {2, 8}, {0x30 * 0x60 + 0x2F, 13}, {0x0A * 0x60 + 0x00, 13}, TERM},
     Outcome::Text,
     "\xE4\xB8\xAD\xE5\x95\x8A"},
    // An unknown subset with no characters adds nothing; with characters it
    // cannot be read.
    {"HanziOtherSubsetEmpty",
     {HANZI, {2, 4}, {0, 8}, NUM, {1, 10}, {7, 4}, TERM},
     Outcome::Text,
     "7"},
    {"HanziOtherSubsetWithCharacters",
     {HANZI, {2, 4}, {1, 8}, {0x30 * 0x60 + 0x2F, 13}, TERM},
     Outcome::Null},
    // Segments follow each other; structured append header.
    {"StructuredAppendThenNumeric",
     {SA, {0x21, 8}, {0x5A, 8}, NUM, {2, 10}, {42, 7}, TERM},
     Outcome::Text,
     "42"},
    {"StructuredAppendTruncated", {SA, {0x21, 8}}, Outcome::Null},
    {"MixedSegments",
     concat({{NUM, {3, 10}, {123, 10}, ALNUM, {1, 9}, {an('X'), 6}, BYTE, {1, 8}},
             byteFields({'z'}),
             {TERM}}),
     Outcome::Text, "123Xz"},
    // Fewer than 4 bits after a segment end the stream like a terminator.
    {"ShortTailIsTerminator", {NUM, {2, 10}, {42, 7}, {0x7, 3}}, Outcome::Text, "42"},
    // Invalid mode indicators.
    {"Mode6", {{6, 4}, {0, 12}}, Outcome::Null},
    {"Mode10", {{10, 4}, {0, 12}}, Outcome::Null},
    {"Mode11", {{11, 4}, {0, 12}}, Outcome::Null},
    {"Mode12", {{12, 4}, {0, 12}}, Outcome::Null},
    {"Mode14", {{14, 4}, {0, 12}}, Outcome::Null},
    {"Mode15", {{15, 4}, {0, 12}}, Outcome::Null},
};

INSTANTIATE_TEST_SUITE_P(Cases, QrBitStreamParser, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QrBitStreamParserResult, MetadataFields) {
  const TVersion &v1 = TVersion::getVersionForNumber(1);
  // Structured append and byte segments.
  const TBytes withSa = pack(concat({{SA, {0x21, 8}, {0x5A, 8}, BYTE, {2, 8}},
                                     byteFields({'h', 'i'}),
                                     {BYTE, {1, 8}},
                                     byteFields({'!'}),
                                     {TERM}}));
  const auto r = TDecodedBitStreamParser::decode(withSa, v1, &TErrorCorrectionLevel::Q(), nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Text, "hi!");
  EXPECT_EQ(r->StructuredAppendSequenceNumber, 33);
  EXPECT_EQ(r->StructuredAppendParity, 90);
  EXPECT_TRUE(r->StructuredAppend());
  EXPECT_EQ(r->ECLevel, "Q");
  ASSERT_NE(r->ByteSegments, nullptr);
  ASSERT_EQ(r->ByteSegments->Count(), 2);
  EXPECT_EQ(r->ByteSegments->Item(0), (TBytes{'h', 'i'}));
  EXPECT_EQ(r->ByteSegments->Item(1), (TBytes{'!'}));
  // Numeric only: no byte segments, no structured append, no level.
  const auto n =
      TDecodedBitStreamParser::decode(pack({NUM, {1, 10}, {3, 4}, TERM}), v1, nullptr, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->ByteSegments, nullptr);
  EXPECT_FALSE(n->StructuredAppend());
  EXPECT_EQ(n->StructuredAppendSequenceNumber, -1);
  EXPECT_EQ(n->StructuredAppendParity, -1);
  EXPECT_EQ(n->ECLevel, "");
  // Only padding (an immediate terminator): empty text, the bytes kept.
  const auto empty = TDecodedBitStreamParser::decode(TBytes{0x00, 0xEC}, v1, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Text, "");
  EXPECT_EQ(empty->ByteSegments, nullptr);
  // No codewords at all: nothing to decode.
  EXPECT_EQ(TDecodedBitStreamParser::decode(TBytes{}, v1, nullptr, nullptr), nullptr);
}

TEST(QrBitStreamParserResult, GarbageAndTruncatedStreamsNeverEscapeOtherwise) {
  // Random codewords: a result, nothing, or "Format exception"; no other
  // error and no crash. Truncations of a valid stream likewise.
  std::mt19937 rng(2024);
  int results = 0, nulls = 0, formatErrors = 0;
  const TBytes valid = pack(
      concat({{ECI, {26, 8}, BYTE, {3, 8}},
              byteFields({'a', 'b', 'c'}),
              {NUM, {4, 10}, {123, 10}, {4, 4}, KANJI, {1, 8}, {0x12 * 0xC0 + 0x1F, 13}, TERM}}));
  std::vector<TBytes> inputs;
  for (size_t len = 1; len < valid.size(); ++len)
    inputs.emplace_back(valid.begin(), valid.begin() + static_cast<long>(len));
  for (int i = 0; i < 3000; ++i) {
    TBytes bytes(1 + rng() % 60);
    for (auto &b : bytes)
      b = static_cast<uint8_t>(rng());
    inputs.push_back(std::move(bytes));
  }
  for (const TBytes &bytes : inputs) {
    for (const int version : {1, 12, 30}) {
      try {
        const auto r = TDecodedBitStreamParser::decode(
            bytes, TVersion::getVersionForNumber(version), &TErrorCorrectionLevel::L(), nullptr);
        (r ? results : nulls) += 1;
      } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Format exception");
        ++formatErrors;
      }
    }
  }
  // The mix of inputs reaches all three outcomes.
  EXPECT_GT(results, 0);
  EXPECT_GT(nulls, 0);
  EXPECT_GT(formatErrors, 0);
}

TEST(QrMode, LookupAndCountWidths) {
  EXPECT_EQ(TMode::forBits(4).Name(), "BYTE");
  EXPECT_EQ(TMode::forBits(13).ToString(), "HANZI");
  try {
    TMode::forBits(6);
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Invalid arguments");
  }
  try {
    TMode::ECI().getCharacterCountBits(TVersion::getVersionForNumber(1));
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Character count doesn't apply to this mode");
  }
  struct Case {
    int version;
    int numeric, alphanumeric, byte, kanji;
  };
  for (const Case c : {Case{9, 10, 9, 8, 8}, Case{10, 12, 11, 16, 10}, Case{26, 12, 11, 16, 10},
                       Case{27, 14, 13, 16, 12}}) {
    const TVersion &v = TVersion::getVersionForNumber(c.version);
    EXPECT_EQ(TMode::NUMERIC().getCharacterCountBits(v), c.numeric) << c.version;
    EXPECT_EQ(TMode::ALPHANUMERIC().getCharacterCountBits(v), c.alphanumeric) << c.version;
    EXPECT_EQ(TMode::BYTE().getCharacterCountBits(v), c.byte) << c.version;
    EXPECT_EQ(TMode::KANJI().getCharacterCountBits(v), c.kanji) << c.version;
  }
}

} // namespace
