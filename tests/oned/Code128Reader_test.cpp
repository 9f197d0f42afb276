// Code 128 through the whole pipeline (libzint symbols, TScanManager), and
// hand-built rows for what zint will not produce (FNC4 runs, SHIFT, empty
// data, damaged check characters).

#include "OneD/Code128Reader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace ruvqr::onedtest {
namespace {

using OneD::TCode128Reader;

// Checks the Code 128 reader on two levels: rendered symbols go through the full scan, and rows
// built from lists of symbol values go straight to decodeRow. The row builder draws with the
// reader's own pattern table, so the first test checks that table against the rules of the
// symbology; an error there would otherwise cancel out between builder and reader. The round trips
// then confirm the table against an independent encoder. The fault cases alter the check character
// or the space around the symbol to find where a row stops being accepted.
TEST(Code128Patterns, ElevenModulesEvenBarsAllDistinct) {
  const auto &patterns = TCode128Reader::SYMBOL_PATTERNS();
  // Collects the patterns seen so far; insert() reports false in its second member for a
  // duplicate, which would make two values impossible to tell apart.
  std::set<std::array<int, 7>> seen;
  for (std::size_t v = 0; v < patterns.size(); ++v) {
    int modules = 0;
    int bars = 0;
    for (std::size_t i = 0; i < 7; ++i) {
      modules += patterns[v][i];
      // Elements alternate starting with a bar, so even indexes are bars. An even total of bar
      // modules is a property of every Code 128 character.
      if (i % 2 == 0)
        bars += patterns[v][i];
    }
    // The stop pattern, value 106, has a closing bar of two modules more than the others' 11.
    EXPECT_EQ(modules, v == 106 ? 13 : 11) << "value " << v;
    EXPECT_EQ(bars % 2, 0) << "value " << v;
    EXPECT_TRUE(seen.insert(patterns[v]).second) << "value " << v;
  }
}

struct TCode128Case {
  std::string name;
  std::string text;     // what zint encodes (UTF-8, Latin-1 range)
  std::string expected; // what the reader gives
  // Chooses the symbol to draw, while assumeGs1 sets the reader. They are separate so that a GS1
  // symbol can also be read without the hint.
  bool gs1Symbol = false;
  bool assumeGs1 = false;
};

class Code128RoundTrip : public ::testing::TestWithParam<TCode128Case> {};

TEST_P(Code128RoundTrip, DecodesWhatZintEncoded) {
  const auto &c = GetParam();
  TEncodeOptions encode;
  const TSymbology symbology = c.gs1Symbol ? TSymbology::Gs1_128 : TSymbology::Code128;
  TBitmap bitmap = testsupport::RenderToBitmap(symbology, c.text, CleanRender(), encode);
  auto hints = c.assumeGs1 ? MakeHints({TDecodeHintType::ASSUME_GS1}) : MakeHints({});
  const auto result = ScanWith(std::move(bitmap), std::move(hints));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), c.expected);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
  // Even the shortest symbol has a start code, a check character and a stop, and the raw bytes
  // keep all three although the text shows none of them.
  ASSERT_GE(result->rawBytes().size(), 3U);
  EXPECT_EQ(result->rawBytes().back(), 106);
}

// gtest finds this by argument-dependent lookup and prints the name in place of a dump of the
// object's bytes.
void PrintTo(const TCode128Case &c, std::ostream *os) {
  *os << c.name;
}

// Both ends are included. `last` must be below the highest char value, or the loop condition would
// stay true forever.
std::string AsciiRange(char first, char last) {
  std::string text;
  for (char ch = first; ch <= last; ++ch)
    text.push_back(ch);
  return text;
}

// CheckCharacterInSetC guards against a check character read as data: eight zeros in set C leave
// only the start value 105, and 105 mod 103 is 2, which would add "02" to the text. Literals are
// split after hex escapes where a digit or a letter from a to f follows, since the escape would
// swallow it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Code128RoundTrip,
    ::testing::Values(
        TCode128Case{"SingleLetter", "A", "A"}, TCode128Case{"SingleDigit", "7", "7"},
        TCode128Case{"DigitPairsInSetC", "123456789012", "123456789012"},
        TCode128Case{"OddDigitRun", "1234567", "1234567"},
        TCode128Case{"LowerCaseSetB", "hello world", "hello world"},
        TCode128Case{"PrintableAsciiSpaceToO", AsciiRange(' ', 'O'), AsciiRange(' ', 'O')},
        TCode128Case{"PrintableAsciiPToTilde", AsciiRange('P', '~'), AsciiRange('P', '~')},
        TCode128Case{"ControlCharactersSetA", "AB\tC\r\nD\x01", "AB\tC\r\nD\x01"},
        TCode128Case{"SwitchBToCToB", "abc123456789def", "abc123456789def"},
        TCode128Case{"SwitchAToB",
                     "\x02"
                     "ab\x03",
                     "\x02"
                     "ab\x03"},
        TCode128Case{"CheckCharacterInSetC", "00000000", "00000000"},
        TCode128Case{"LatinOneThroughFnc4", "caf\xC3\xA9", "caf\xC3\xA9"},
        TCode128Case{"LatinOneRun", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6",
                     "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6"},
        TCode128Case{"Gs1DroppedWithoutHint", "[01]09501101530008[10]AB",
                     "0109501101530008"
                     "10AB",
                     true, false},
        TCode128Case{"Gs1WithHint", "[01]09501101530008[10]AB[21]X",
                     "]C1"
                     "0109501101530008"
                     "10AB\x1D"
                     "21X",
                     true, true}),
    [](const auto &info) { return info.param.name; });

TEST(Code128Lengths, LongAndShortSymbols) {
  for (const std::size_t length : {1U, 2U, 5U, 20U, 40U, 60U}) {
    std::string text;
    // Steps through the alphabet by 7 and makes every third letter lower case, starting "aHOv".
    // Neighbours differ, so a lost or doubled character changes the text.
    for (std::size_t i = 0; i < length; ++i)
      text.push_back(static_cast<char>('A' + (i * 7) % 26 + ((i % 3) == 0 ? 32 : 0)));
    TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Code128, text, CleanRender(2.0));
    EXPECT_EQ(TextOf(ScanWith(std::move(bitmap), MakeHints({}))), text) << "length " << length;
  }
}

// ---- hand-built rows -------------------------------------------------------

// A row of `modulePx` pixels per module: `leftQuiet` white modules, the
// symbol values (start first; check character appended when `check` is -1,
// `check` itself otherwise; then the stop pattern), `rightQuiet` white
// modules, and an optional black mark `markAt` modules after the stop.
IBitArray BuildCode128Row(const std::vector<int> &values, int check = -1, int leftQuiet = 10,
                          int rightQuiet = 10, int markAt = -1, int modulePx = 2) {
  const auto &patterns = TCode128Reader::SYMBOL_PATTERNS();
  std::vector<int> all = values;
  // A negative check asks for the right one: the start value plus each value times its position,
  // mod 103. For {B, 33, 34} that is 104 + 33 + 68 = 205, and 205 mod 103 is 102. The list must
  // not be empty, as the start value is read without a test.
  if (check < 0) {
    int total = values[0];
    for (std::size_t i = 1; i < values.size(); ++i)
      total += static_cast<int>(i) * values[i];
    check = total % 103;
  }
  all.push_back(check);
  all.push_back(106);
  std::vector<bool> modules(static_cast<std::size_t>(leftQuiet), false);
  for (const int v : all) {
    // Colour starts again with black for each character, as each one begins with a bar. A width of
    // 0 adds no modules, so patterns with fewer than seven elements fit the same loop.
    bool black = true;
    for (const int width : patterns[static_cast<std::size_t>(v)]) {
      modules.insert(modules.end(), static_cast<std::size_t>(width), black);
      black = !black;
    }
  }
  // Taken before the right quiet zone is added, so markAt 0 is the module that touches the stop's
  // last bar.
  const std::size_t stopEnd = modules.size();
  modules.insert(modules.end(), static_cast<std::size_t>(rightQuiet), false);
  // A mark that falls outside the quiet zone is dropped without notice, so markAt has to be less
  // than rightQuiet to have an effect.
  if (markAt >= 0 && stopEnd + static_cast<std::size_t>(markAt) < modules.size())
    modules[stopEnd + static_cast<std::size_t>(markAt)] = true;
  IBitArray row(static_cast<int>(modules.size()) * modulePx);
  for (std::size_t m = 0; m < modules.size(); ++m)
    for (int p = 0; p < modulePx; ++p)
      row.SetBit(static_cast<int>(m) * modulePx + p, modules[m]);
  return row;
}

struct TRowCase {
  std::string name;
  std::vector<int> values; // start code first
  // Kept apart from the text because an empty text can be a successful read, as in
  // OnlyACheckCharacterThatPrints.
  bool found;
  std::string expected;
  bool assumeGs1 = false;
};

void PrintTo(const TRowCase &c, std::ostream *os) {
  *os << c.name;
}

class Code128Row : public ::testing::TestWithParam<TRowCase> {};

TEST_P(Code128Row, DecodesValues) {
  const auto &c = GetParam();
  IBitArray row = BuildCode128Row(c.values);
  TCode128Reader reader;
  const auto hints = c.assumeGs1 ? MakeHints({TDecodeHintType::ASSUME_GS1}) : MakeHints({});
  const auto result = reader.decodeRow(7, row, hints.get());
  if (!c.found) {
    EXPECT_EQ(result, nullptr) << TextOf(result);
    return;
  }
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), c.expected);
  // The two extra bytes are the check character and the stop, which BuildCode128Row appends to the
  // values.
  EXPECT_EQ(result->rawBytes().size(), c.values.size() + 2);
}

// FNC4 has no name here because its value depends on the code set: 100 in set B and 101 in set A.
// In the other set the same value switches sets, so the cases write the plain number.
constexpr int A = 103, B = 104, C = 105, FNC1 = 102, FNC2 = 97, FNC3 = 96, SHIFT = 98;

// Value 33 is "A" in sets A and B; 65 is "a" in B but \x01 in A. FNC4 adds 128 to a character, so
// 33 becomes U+00C1, "\xC3\x81" in UTF-8. In CheckCharacterLikeFnc1AfterGs1Data the sum is 105 +
// 102 + 2 + 99 = 308, which leaves 102, and that must not end the text with a separator. With {B}
// alone the check character is 1, a printable "!", and has to vanish.
INSTANTIATE_TEST_SUITE_P(
    Values, Code128Row,
    ::testing::Values(TRowCase{"ShiftInSetBReadsOneFromSetA",
                               {B, 65, SHIFT, 65, 66},
                               true,
                               "a\x01"
                               "b"},
                      TRowCase{
                          "ShiftInSetAReadsOneFromSetB", {A, 33, SHIFT, 65, 65}, true, "Aa\x01"},
                      TRowCase{"OneFnc4ShiftsOneCharacter",
                               {B, 100, 33, 33},
                               true,
                               "\xC3\x81"
                               "A"},
                      TRowCase{"TwoFnc4Latch", {B, 100, 100, 33, 34}, true, "\xC3\x81\xC3\x82"},
                      TRowCase{"FurtherPairUnlatches",
                               {B, 100, 100, 33, 100, 100, 33},
                               true,
                               "\xC3\x81"
                               "A"},
                      TRowCase{"SingleFnc4WhileLatchedGivesOnePlain",
                               {B, 100, 100, 33, 100, 34, 35},
                               true,
                               "\xC3\x81"
                               "B\xC3\x83"},
                      TRowCase{"Fnc4InSetA", {A, 101, 33, 101, 65}, true, "\xC3\x81\xC2\x81"},
                      TRowCase{"Fnc2Fnc3Dropped", {B, FNC2, 33, FNC3, 34}, true, "AB"},
                      TRowCase{"Fnc1DroppedWithoutGs1", {C, FNC1, 1, FNC1, 2}, true, "0102"},
                      TRowCase{"Fnc1WithGs1",
                               {C, FNC1, 1, FNC1, 2},
                               true,
                               "]C101\x1D"
                               "02",
                               true},
                      TRowCase{"CheckCharacterInSetCRemovesTwoDigits", {C, 12, 34}, true, "1234"},
                      // Check characters of value 102, FNC1's value.
                      TRowCase{"CheckCharacterLikeFnc1WithGs1", {B, 33, 34}, true, "AB", true},
                      TRowCase{"CheckCharacterLikeFnc1AfterGs1Data",
                               {C, FNC1, 1, 33},
                               true,
                               "]C10133",
                               true},
                      TRowCase{"CheckCharacterLikeFnc1WithoutGs1", {C, FNC1, 1, 33}, true, "0133"},
                      TRowCase{"OnlyACheckCharacterThatPrints", {B}, true, ""},
                      TRowCase{"SwitchCodes", {A, 33, 100, 65, 99, 12, 101, 65}, true, "Aa12\x01"},
                      TRowCase{"StartCodeAfterStart", {B, 33, B, 34}, false, ""}),
    [](const auto &info) { return info.param.name; });

struct TRowFaultCase {
  std::string name;
  IBitArray row;
  bool found;
};

void PrintTo(const TRowFaultCase &c, std::ostream *os) {
  *os << c.name;
}

class Code128RowFault : public ::testing::TestWithParam<TRowFaultCase> {};

TEST_P(Code128RowFault, AcceptsOrRejects) {
  TCode128Reader reader;
  // Works on a copy, so that the parameter still holds the original bits for the comparison at the
  // end.
  IBitArray row = GetParam().row;
  const auto result = reader.decodeRow(0, row, nullptr);
  EXPECT_EQ(result != nullptr, GetParam().found) << TextOf(result);
  EXPECT_EQ(row.Bits(), GetParam().row.Bits()) << "the row is left as it was";
}

// The right check character is 102, so 5 must fail. A quiet zone may be missing entirely where the
// row ends, but not be broken by a mark nearby: after the stop, a mark at 3 modules rejects and
// one at 8 doesn't.
INSTANTIATE_TEST_SUITE_P(
    Rows, Code128RowFault,
    ::testing::Values(
        TRowFaultCase{"Intact", BuildCode128Row({B, 33, 34}), true},
        TRowFaultCase{"WrongCheckCharacter", BuildCode128Row({B, 33, 34}, 5), false},
        TRowFaultCase{"StartAtLeftEdge", BuildCode128Row({B, 33, 34}, -1, 0), true},
        TRowFaultCase{"StopAtRightEdge", BuildCode128Row({B, 33, 34}, -1, 10, 0), true},
        TRowFaultCase{"MarkCloseAfterStop", BuildCode128Row({B, 33, 34}, -1, 10, 10, 3), false},
        TRowFaultCase{"MarkFarAfterStop", BuildCode128Row({B, 33, 34}, -1, 10, 10, 8), true},
        TRowFaultCase{"MarkCloseBeforeStart",
                      [] {
                        IBitArray row = BuildCode128Row({B, 33, 34});
                        // Ten quiet modules of 2 px put the start at pixel 20, so this leaves just
                        // three white pixels, 17 to 19, before it.
                        row.SetBit(16, true); // two modules before the start
                        return row;
                      }(),
                      false}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
