// JSON string escaping, base64 and number forms of the JSON Lines output.
// Each output is also read back with a strict JSON reader.

#include "JsonValue.h"
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ruvqr::cli {
namespace {

using clitest::DecodeBase64;
using clitest::ParseJson;

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores.
struct TEscapeCase {
  const char *name;
  std::string input;
  std::string expected; // the exact JSON text
};

// The replacement character U+FFFD in UTF-8. Its presence in an expected text also marks a case
// whose input is not valid UTF-8.
const std::string kFFFD = "\xEF\xBF\xBD";

class JsonStringTest : public testing::TestWithParam<TEscapeCase> {};

TEST_P(JsonStringTest, EscapesAndReadsBackAsValidUtf8) {
  const TEscapeCase &c = GetParam();
  const std::string json = JsonString(c.input);
  EXPECT_EQ(json, c.expected);
  // Whatever went in, the output is one valid JSON string.
  const std::string back = ParseJson(json).String();
  // A replaced byte cannot be recovered, so cases with the replacement character are checked only
  // against the expected text and for being parseable. A new case with U+FFFD in valid input would
  // skip the comparison as well.
  if (c.expected.find(kFFFD) == std::string::npos) {
    EXPECT_EQ(back, c.input) << "valid UTF-8 must survive unchanged";
  }
}

// Invalid input gets one replacement character per rejected byte, not one per sequence: E0 80 AF
// gives three. Inputs holding a NUL need the explicit length, or the string would end there. Some
// literals are split because a hex escape takes every hex digit that follows, so "\x9F" directly
// before "e" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    testing::Values(
        TEscapeCase{"Plain", "Hello, World", "\"Hello, World\""},
        TEscapeCase{"QuoteAndBackslash", "say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        TEscapeCase{"LineBreaksAndTab", "a\nb\r\nc\td", "\"a\\nb\\r\\nc\\td\""},
        TEscapeCase{"OtherControls", std::string("\x01\x1f\b\f\x7f", 5),
                    "\"\\u0001\\u001f\\b\\f\\u007f\""},
        TEscapeCase{"EmbeddedNul", std::string("a\0b", 3), "\"a\\u0000b\""},
        TEscapeCase{"MultiByteUtf8",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
                    "\"Gr\xC3\xBC\xC3\x9F"
                    "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\""},
        TEscapeCase{"Latin1Byte",
                    "Gr\xFC\xDF"
                    "e",
                    "\"Gr" + kFFFD + kFFFD + "e\""},
        TEscapeCase{"LoneContinuation", "a\x80z", "\"a" + kFFFD + "z\""},
        TEscapeCase{"OverlongSlash", "\xC0\xAF", "\"" + kFFFD + kFFFD + "\""},
        TEscapeCase{"OverlongThreeBytes", "\xE0\x80\xAF", "\"" + kFFFD + kFFFD + kFFFD + "\""},
        TEscapeCase{"Surrogate", "\xED\xA0\x80", "\"" + kFFFD + kFFFD + kFFFD + "\""},
        TEscapeCase{"AboveUnicode", "\xF4\x90\x80\x80",
                    "\"" + kFFFD + kFFFD + kFFFD + kFFFD + "\""},
        TEscapeCase{"CutOffAtEnd", "abc\xE6\x97", "\"abc" + kFFFD + kFFFD + "\""},
        TEscapeCase{"LeadBeforeAscii",
                    "\xE6"
                    "ab",
                    "\"" + kFFFD + "ab\""}),
    [](const testing::TestParamInfo<TEscapeCase> &info) { return std::string(info.param.name); });

TEST(Base64Test, MatchesTheStandardVectors) {
  // Lengths 0 to 6 cover each remainder modulo 3 twice or more, and with it no padding, "=" and
  // "==".
  const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"}};
  for (const auto &[plain, encoded] : vectors) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(Base64Encode(bytes), encoded) << plain;
  }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
  // The three lengths end differently: 254 = 3 * 84 + 2, 255 = 3 * 85 and 256 = 3 * 85 + 1. Only
  // the longest holds all the byte values, as the bytes count down from 255.
  for (std::size_t length = 254; length <= 256; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
      bytes[i] = static_cast<std::uint8_t>(255 - i);
    const std::string decoded = DecodeBase64(Base64Encode(bytes));
    // The decoder returns a std::string, so its characters are turned back into unsigned bytes
    // before the comparison.
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.begin(), decoded.end()), bytes) << length;
  }
}

TEST(JsonNumberTest, ShortestFormReadsBackExactlyAndNonFiniteIsNull) {
  for (const float value : {0.0f, 1.5f, 0.1f, 3.3333333f, -12.25f, 1e-7f, 123456.79f}) {
    const std::string text = JsonNumber(value);
    // Exact equality is intended: the text must carry enough digits to give the same float after
    // being read as a double and narrowed.
    EXPECT_EQ(static_cast<float>(ParseJson(text).Number()), value) << text;
  }
  // JSON has no notation for NaN or infinity, so null stands in for them.
  EXPECT_EQ(JsonNumber(std::nanf("")), "null");
  EXPECT_EQ(JsonNumber(INFINITY), "null");
  EXPECT_EQ(JsonFixed(2.0 / 3.0, 3), "0.667");
}

} // namespace
} // namespace ruvqr::cli
