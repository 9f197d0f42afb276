// Code 39 through the whole pipeline (libzint symbols, TScanManager) and on
// hand-built rows for what zint does not draw (marks next to the symbol,
// odd element widths).

#include "OneD/Code39Reader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

namespace ruvqr::onedtest {
namespace {

using OneD::TCode39Reader;

// Checks the Code 39 reader from the outside in: rendered symbols through the full scan, then the
// full-ASCII expansion and the narrow/wide classification as separate functions, and finally rows
// drawn pixel by pixel for decodeRow. The drawn rows take their patterns from the reader's own
// tables, and the round trips check those tables against an independent encoder. Separate switches
// for encoder and reader let the tables cover settings that don't match the symbol.
struct TCode39Case {
  std::string name;
  TSymbology symbology; // Code39 or Code39Extended
  std::string text;     // what zint encodes
  bool zintCheckDigit;
  bool assumeCheckDigit;
  bool extendedMode;
  std::string expected; // "<none>" when nothing may be read
};

void PrintTo(const TCode39Case &c, std::ostream *os) {
  *os << c.name;
}

class Code39RoundTrip : public ::testing::TestWithParam<TCode39Case> {};

// The encoder's and the reader's switches are applied independently, so a case may leave a check
// digit in the text or have the last data character taken for one.
TEST_P(Code39RoundTrip, DecodesAsTheSettingsSay) {
  const auto &c = GetParam();
  TEncodeOptions encode;
  encode.checkDigit = c.zintCheckDigit;
  TBitmap bitmap = testsupport::RenderToBitmap(c.symbology, c.text, CleanRender(), encode);
  std::vector<TDecodeHintType> flags;
  auto hints = MakeHints({});
  if (c.assumeCheckDigit)
    (*hints)[TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT] = std::monostate{};
  if (c.extendedMode)
    (*hints)[TDecodeHintType::USE_CODE_39_EXTENDED_MODE] = std::monostate{};
  const auto result = ScanWith(std::move(bitmap), std::move(hints));
  EXPECT_EQ(TextOf(result), c.expected);
  if (result) {
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_39);
  }
}

// In the order of the check values, 0 to 42: "A" is 10, "X" is 33 and "%" is 42. All of these have
// a Code 39 character of their own.
const std::string kAllCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Characters outside the basic set, so each of them has to go through a shift pair.
const std::string kAsciiPunctuation = "!\"#&'()*,:;<=>?@[\\]^_`{|}~";

// The check character is the sum of the values mod 43. "ABC" gives 10 + 11 + 12 = 33, which is
// "X", hence "ABCX" when the setting is off. In WrongCheckDigitRejected the "C" is taken as the
// check of "AB", but 12 isn't 21, so nothing may be read.
INSTANTIATE_TEST_SUITE_P(
    Texts, Code39RoundTrip,
    ::testing::Values(
        TCode39Case{"ABLPlain", TSymbology::Code39, "ABL", false, false, false, "ABL"},
        // L (21) is the check character of A (10) and B (11).
        TCode39Case{"ABLWithCheckSetting", TSymbology::Code39, "ABL", false, true, false, "AB"},
        TCode39Case{"AllCharacters", TSymbology::Code39, kAllCharacters, false, false, false,
                    kAllCharacters},
        TCode39Case{"ZintCheckDigitRead", TSymbology::Code39, "CODE39-2024", true, true, false,
                    "CODE39-2024"},
        TCode39Case{"ZintCheckDigitKeptWithoutSetting", TSymbology::Code39, "ABC", true, false,
                    false, "ABCX"},
        TCode39Case{"CheckDigitOverShiftCharacters", TSymbology::Code39, "A$B/C+D%E. 9", true, true,
                    false, "A$B/C+D%E. 9"},
        TCode39Case{"SinglePercentWithCheckDigit", TSymbology::Code39, "%", true, true, false, "%"},
        TCode39Case{"SingleDigitWithCheckDigit", TSymbology::Code39, "7", true, true, false, "7"},
        TCode39Case{"WrongCheckDigitRejected", TSymbology::Code39, "ABC", false, true, false,
                    "<none>"},
        TCode39Case{"ExtendedLowerCase", TSymbology::Code39Extended, "Hello world", false, false,
                    true, "Hello world"},
        TCode39Case{"ExtendedPunctuation", TSymbology::Code39Extended, kAsciiPunctuation, false,
                    false, true, kAsciiPunctuation},
        TCode39Case{"ExtendedControls", TSymbology::Code39Extended, "\x01\x1b\x1f\t\x7f", false,
                    false, true, "\x01\x1b\x1f\t\x7f"},
        TCode39Case{"ExtendedWithCheckDigit", TSymbology::Code39Extended, "a1b2", true, true, true,
                    "a1b2"},
        TCode39Case{"ShiftPairsStayWithoutExtendedMode", TSymbology::Code39Extended, "ab", false,
                    false, false, "+A+B"}),
    [](const auto &info) { return info.param.name; });

TEST(Code39Lengths, OneToFortyCharacters) {
  for (const std::size_t length : {1U, 2U, 3U, 10U, 25U, 40U}) {
    std::string text;
    // Steps by 11 through the 43 characters from index 5, giving "5GR" first. As 43 is prime, no
    // character comes twice within 40, so the longest text meets nearly the whole set.
    for (std::size_t i = 0; i < length; ++i)
      text.push_back(kAllCharacters[(i * 11 + 5) % kAllCharacters.size()]);
    TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Code39, text, CleanRender(2.0));
    EXPECT_EQ(TextOf(ScanWith(std::move(bitmap), MakeHints({}))), text) << "length " << length;
  }
}

// ---- full-ASCII expansion ---------------------------------------------------

struct TExpandCase {
  std::string name;
  std::string encoded;
  // Compared directly with the function's return value, so failure and an empty string are the
  // same thing here.
  std::string expanded; // empty: the expansion fails
};

void PrintTo(const TExpandCase &c, std::ostream *os) {
  *os << c.name;
}

class Code39Expand : public ::testing::TestWithParam<TExpandCase> {};

TEST_P(Code39Expand, MapsShiftPairs) {
  EXPECT_EQ(TCode39Reader::expandFullAscii(GetParam().encoded), GetParam().expanded);
}

// The letter's offset depends on the shift: "+A" is 65 + 32 = 97, "$A" is 65 - 64 = 1 and "/A" is
// 65 - 32 = 33. "/P" would land on the digit 0, which has its own character, and fails. "%U" needs
// the counted string constructor, since a plain literal "\0" would give an empty string, the mark
// of failure.
INSTANTIATE_TEST_SUITE_P(Pairs, Code39Expand,
                         ::testing::Values(TExpandCase{"PlusAIsLowerA", "+A", "a"},
                                           TExpandCase{"PlusZIsLowerZ", "X+Z", "Xz"},
                                           TExpandCase{"DollarAIsControl1", "$A", "\x01"},
                                           TExpandCase{"DollarZIsControl26", "$Z", "\x1a"},
                                           TExpandCase{"PercentAIsEscape", "%A", "\x1b"},
                                           TExpandCase{"PercentEIsUnitSeparator", "%E", "\x1f"},
                                           TExpandCase{"PercentFIsSemicolon", "%F", ";"},
                                           TExpandCase{"PercentJIsQuestionMark", "%J", "?"},
                                           TExpandCase{"PercentKIsOpeningBracket", "%K", "["},
                                           TExpandCase{"PercentOIsUnderscore", "%O", "_"},
                                           TExpandCase{"PercentPIsOpeningBrace", "%P", "{"},
                                           TExpandCase{"PercentTIsDelete", "%T", "\x7f"},
                                           TExpandCase{"PercentUIsNul", "%U", std::string(1, '\0')},
                                           TExpandCase{"PercentVIsAtSign", "%V", "@"},
                                           TExpandCase{"PercentWIsBackquote", "%W", "`"},
                                           TExpandCase{"PercentXIsDelete", "%X", "\x7f"},
                                           TExpandCase{"SlashAIsExclamation", "/A", "!"},
                                           TExpandCase{"SlashOIsSlash", "/O", "/"},
                                           TExpandCase{"SlashZIsColon", "/Z", ":"},
                                           TExpandCase{"SlashPFails", "/P", ""},
                                           TExpandCase{"PlusDigitFails", "+1", ""},
                                           TExpandCase{"DollarAtEndFails", "AB$", ""},
                                           TExpandCase{"PlainTextUnchanged", "AB-12. ", "AB-12. "}),
                         [](const auto &info) { return info.param.name; });

// ---- narrow/wide classification ------------------------------------------

struct TClassifyCase {
  std::string name;
  // Widths in pixels of the five bars and four spaces of one character, in turn and starting with
  // a bar.
  std::array<int, 9> counters;
  // Nine bits, the first element highest and 1 for wide, or -1 when the widths fit no character.
  int pattern;
};

void PrintTo(const TClassifyCase &c, std::ostream *os) {
  *os << c.name;
}

class Code39Classify : public ::testing::TestWithParam<TClassifyCase> {};

TEST_P(Code39Classify, SplitsNarrowAndWide) {
  EXPECT_EQ(TCode39Reader::classifyElements(GetParam().counters), GetParam().pattern);
}

// A valid character has exactly three wide elements. In Asterisk they are at indexes 1, 4 and 6,
// so the bits are 010010100, or 0x094. In OneWideAsWideAsTheOtherTwo the count is right, but 8 is
// as much as 4 + 4, too uneven for one character. AllEqual has nothing that could be wide.
INSTANTIATE_TEST_SUITE_P(
    Elements, Code39Classify,
    ::testing::Values(TClassifyCase{"Asterisk", {2, 5, 2, 2, 5, 2, 5, 2, 2}, 0x094},
                      // The lowest threshold leaves four wide ones (3 > 2); raised to 3 it
                      // leaves exactly the three of the digit 0.
                      TClassifyCase{"FourWideRetriedHigher", {2, 2, 3, 6, 6, 2, 6, 2, 2}, 0x034},
                      TClassifyCase{"OneWideAsWideAsTheOtherTwo", {2, 2, 2, 4, 8, 2, 4, 2, 2}, -1},
                      TClassifyCase{"TwoWide", {2, 2, 2, 5, 5, 2, 2, 2, 2}, -1},
                      TClassifyCase{"AllEqual", {3, 3, 3, 3, 3, 3, 3, 3, 3}, -1}),
    [](const auto &info) { return info.param.name; });

// ---- hand-built rows ---------------------------------------------------------

// `text` between asterisks, narrow 2 px, wide 5 px, narrow gaps; `before` and
// `after` are module strings ('#' black, '.' white, 2 px each) around it.
IBitArray BuildCode39Row(const std::string &text, const std::string &before = "..........",
                         const std::string &after = "..........") {
  // Collected as pixels and not as modules, because a wide element of 5 px is no whole multiple of
  // a narrow one of 2 px.
  std::vector<bool> pixels;
  const auto modules = [&pixels](const std::string &s) {
    for (const char ch : s)
      pixels.insert(pixels.end(), 2, ch == '#');
  };
  modules(before);
  const std::string full = "*" + text + "*";
  for (std::size_t k = 0; k < full.size(); ++k) {
    // `text` may hold only characters of the alphabet: the position found is used as an index
    // without a check.
    const int encoding =
        TCode39Reader::CODE39_ENCODINGS[TCode39Reader::CODE39_ALPHABET.find(full[k])];
    // Reads the bits from the highest down, as classifyElements writes them; even elements are
    // black. Three wide and six narrow elements make a character 3 * 5 + 6 * 2 = 27 px wide.
    for (int i = 0; i < 9; ++i)
      pixels.insert(pixels.end(), ((encoding >> (8 - i)) & 1) != 0 ? 5 : 2, i % 2 == 0);
    // A character starts and ends with a bar, so without this gap the bars of two neighbours would
    // merge. None is added after the last one, which leaves `after` directly next to the stop.
    if (k + 1 < full.size())
      pixels.insert(pixels.end(), 2, false);
  }
  modules(after);
  IBitArray row(static_cast<int>(pixels.size()));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    row.SetBit(static_cast<int>(i), pixels[i]);
  return row;
}

// The unnamed namespace is needed here: the Code 128 tests define another TRowCase in the same
// outer namespace, and the two would clash in one program.
struct TRowCase {
  std::string name;
  IBitArray row;
  std::string expected;
};

void PrintTo(const TRowCase &c, std::ostream *os) {
  *os << c.name;
}

class Code39Row : public ::testing::TestWithParam<TRowCase> {};

// Null hints leave check digit and full-ASCII handling off, so the expected text is just what
// stands between the asterisks.
TEST_P(Code39Row, ReadsOrRejects) {
  TCode39Reader reader;
  IBitArray row = GetParam().row;
  EXPECT_EQ(TextOf(reader.decodeRow(3, row, nullptr)), GetParam().expected);
}

// In TouchingMarksOnTheLeft the last mark joins the start's first bar, making it 4 px instead of
// 2, and the row must still be read. After the stop, a mark 12 px away rejects while one 16 px
// away doesn't, and the row may also end right there. Start and stop with nothing between them
// count as no symbol.
INSTANTIATE_TEST_SUITE_P(
    Rows, Code39Row,
    ::testing::Values(
        TRowCase{"Plain", BuildCode39Row("A1"), "A1"},
        TRowCase{"TouchingMarksOnTheLeft", BuildCode39Row("A1", "#.#.#"), "A1"},
        TRowCase{"StartAfterOtherRuns", BuildCode39Row("A1", "...##.#.###...."), "A1"},
        // The stop character is 31 px wide: marks closer than 15.5 px reject.
        TRowCase{"MarkCloseAfterStop", BuildCode39Row("A1", "..........", "......#..."), "<none>"},
        TRowCase{"MarkFarAfterStop", BuildCode39Row("A1", "..........", "........#."), "A1"},
        TRowCase{"StopAtRowEnd", BuildCode39Row("A1", "..........", ""), "A1"},
        TRowCase{"NoData", BuildCode39Row(""), "<none>"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
