// The GS1 element string parser on hand-made data: splitting (predefined and
// variable lengths, separators present or missing) and every kind of check.
#include "GS1/ApplicationIdentifiers.h"
#include "GS1/ElementStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvqr::GS1 {
namespace {

// Feeds hand-made element strings to the parser and compares each AI, value and error with the
// expected list. The parser both splits the data and checks it: an error stays on its own element,
// and the result as a whole is valid only if no element has one. Most rows join AI and value
// directly, since the length of a field decides where the next one starts. The later tests cover
// decimals, the readable form, empty data, the check digit and the AI table that tells the
// lengths.
const std::string GS(1, GROUP_SEPARATOR);

// One expected element: AI, value and error ("" when it passes).
struct TExpected {
  std::string ai;
  std::string value;
  std::string error;
};

struct TParseCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char *name;
  std::string data;
  // In the order the elements stand in the data; the comparison goes by position.
  std::vector<TExpected> expected;
};

class ElementStringParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ElementStringParse, SplitsAndChecks) {
  const TParseCase &c = GetParam();
  const TElementStrings parsed = ParseElementStrings(c.data);
  // Stops the test on a wrong count, because the loop indexes both lists by the same i. The
  // readable form shows how the data was split instead.
  ASSERT_EQ(parsed.elements.size(), c.expected.size()) << parsed.humanReadable();
  // Derived from the expected errors, so a row needs no flag of its own. This would call an empty
  // list valid, which the parser does not, so empty data has its own test below.
  bool allValid = true;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_EQ(parsed.elements[i].ai, c.expected[i].ai);
    EXPECT_EQ(parsed.elements[i].value, c.expected[i].value);
    EXPECT_EQ(parsed.elements[i].error, c.expected[i].error);
    allValid = allValid && c.expected[i].error.empty();
  }
  EXPECT_EQ(parsed.valid(), allValid);
}

// AI 01 takes 14 digits and 17 takes six, so the next AI follows at once; batch 10 runs to a
// separator or the end. With its separator missing, the batch of 19 letters also takes in 2112345
// and reaches 26 characters, over its limit of 20. An unknown AI has no known length, so splitting
// stops there and the rest becomes its value. Checks between elements can mark both partners, as
// with 01 and 02, or only the later one, as with a repeated 10 or with 3102 and 3103.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementStringParse,
    ::testing::Values(
        // Splitting.
        TParseCase{"VariableFieldLastWithoutSeparator",
                   "0109521234543213"
                   "17251231"
                   "10ABC",
                   {{"01", "09521234543213", ""}, {"17", "251231", ""}, {"10", "ABC", ""}}},
        TParseCase{"SeparatorEndsVariableField",
                   "0109521234543213"
                   "10ABC" +
                       GS + "17251231",
                   {{"01", "09521234543213", ""}, {"10", "ABC", ""}, {"17", "251231", ""}}},
        TParseCase{"LeadingAndTrailingSeparatorIgnored",
                   GS +
                       "0109521234543213"
                       "21S/N-1" +
                       GS,
                   {{"01", "09521234543213", ""}, {"21", "S/N-1", ""}}},
        TParseCase{"MissingSeparatorOverrunsMaximum",
                   "0109521234543213"
                   "10ABCDEFGHIJKLMNOPQRS"
                   "2112345",
                   {{"01", "09521234543213", ""},
                    {"10", "ABCDEFGHIJKLMNOPQRS2112345", "too long (missing group separator?)"}}},
        TParseCase{"FixedLengthFieldCutShort", "010952123454", {{"01", "0952123454", "too short"}}},
        TParseCase{
            "UnknownAiStopsTheSplit",
            "0109521234543213"
            "2312345",
            {{"01", "09521234543213", ""}, {"2312", "345", "unknown application identifier"}}},
        TParseCase{"DecimalFamilyBeyondItsLastDigit",
                   "3106001250",
                   {{"3106", "001250", "unknown application identifier"}}},
        // Check digits.
        TParseCase{"GtinCheckDigit", "0109521234543214", {{"01", "09521234543214", "check digit"}}},
        TParseCase{"SsccCheckDigit",
                   "00"
                   "09521234567890123"
                   "0",
                   {{"00", "095212345678901230", "check digit"}}},
        TParseCase{"SsccValid", "00106141411234567897", {{"00", "106141411234567897", ""}}},
        TParseCase{
            "GlnCheckDigit",
            "4140952123456781"
            "4109521234567891",
            {{"414", "0952123456781", "check digit"}, {"410", "9521234567891", "check digit"}}},
        TParseCase{"ItipComponents",
                   "8006"
                   "09521234543213"
                   "0102",
                   {{"8006", "095212345432130102", ""}}},
        TParseCase{"ItipBadCheckDigit",
                   "8006"
                   "09521234543212"
                   "0102",
                   {{"8006", "095212345432120102", "check digit"}}},
        // Dates and times.
        TParseCase{"DayZeroAllowedForExpiry",
                   "0109521234543213"
                   "17251200",
                   {{"01", "09521234543213", ""}, {"17", "251200", ""}}},
        TParseCase{
            "DayZeroNotAllowedForFreezeDate", "7006251200", {{"7006", "251200", "invalid date"}}},
        TParseCase{"MonthThirteen",
                   "0109521234543213"
                   "11251301",
                   {{"01", "09521234543213", ""}, {"11", "251301", "invalid date"}}},
        TParseCase{
            "LeapDay",
            "0109521234543213"
            "11240229"
            "15250229",
            {{"01", "09521234543213", ""}, {"11", "240229", ""}, {"15", "250229", "invalid date"}}},
        TParseCase{"ExpiryTimeHour24",
                   "7003"
                   "2512312400",
                   {{"7003", "2512312400", "invalid time"}}},
        TParseCase{"HarvestDateRange",
                   "7007"
                   "250101250131",
                   {{"7007", "250101250131", ""}}},
        // Character sets.
        TParseCase{"Cset82RejectsTilde",
                   "0109521234543213"
                   "10AB~C",
                   {{"01", "09521234543213", ""}, {"10", "AB~C", "invalid character"}}},
        TParseCase{"Cset39RejectsSmallLetters",
                   "8010"
                   "abc",
                   {{"8010", "abc", "invalid character"}}},
        TParseCase{"NumericRejectsLetters",
                   "0109521234543213"
                   "30"
                   "12A",
                   {{"01", "09521234543213", ""}, {"30", "12A", "invalid character"}}},
        // Associations.
        TParseCase{"GtinExcludesContent",
                   "0109521234543213"
                   "0209521234543213"
                   "3712",
                   {{"01", "09521234543213", "not allowed with (02)"},
                    {"02", "09521234543213", "not allowed with (01)"},
                    {"37", "12", ""}}},
        TParseCase{
            "ContentWithCount",
            "00106141411234567897"
            "0209521234543213"
            "3712",
            {{"00", "106141411234567897", ""}, {"02", "09521234543213", ""}, {"37", "12", ""}}},
        TParseCase{"ContentAloneRequiresCount",
                   "0209521234543213",
                   {{"02", "09521234543213", "requires (00) or (37)"}}},
        TParseCase{"SerialWithoutGtin", "21ABC", {{"21", "ABC", "requires (01) or (8006)"}}},
        TParseCase{"SameAiDifferentValues",
                   "0109521234543213"
                   "10A" +
                       GS + "10B",
                   {{"01", "09521234543213", ""},
                    {"10", "A", ""},
                    {"10", "B", "repeated with a different value"}}},
        TParseCase{"SameAiSameValue",
                   "0109521234543213"
                   "10A" +
                       GS + "10A",
                   {{"01", "09521234543213", ""}, {"10", "A", ""}, {"10", "A", ""}}},
        TParseCase{"TwoMembersOfOneDecimalFamily",
                   "0109521234543213"
                   "3102000125"
                   "3103001250",
                   {{"01", "09521234543213", ""},
                    {"3102", "000125", ""},
                    {"3103", "001250", "not allowed with (3102)"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ElementStrings, DecimalPlacesAndTitles) {
  // In these families the last digit of the AI gives the decimal places: 3103 with 001250 means
  // 1.250 kg, and 3922 with 1999 means 19.99.
  const TElementStrings parsed = ParseElementStrings("0109521234543213"
                                                     "3103001250"
                                                     "3922"
                                                     "1999");
  ASSERT_EQ(parsed.elements.size(), 3U);
  EXPECT_EQ(parsed.elements[0].title, "GTIN");
  // Minus one marks an AI without implied decimals, which keeps it apart from zero places.
  EXPECT_EQ(parsed.elements[0].decimals, -1);
  EXPECT_EQ(parsed.elements[1].title, "NET WEIGHT (kg)");
  EXPECT_EQ(parsed.elements[1].decimals, 3);
  // The AI keeps its decimal digit and is not shortened to its family.
  EXPECT_EQ(parsed.elements[2].ai, "3922");
  EXPECT_EQ(parsed.elements[2].decimals, 2);
  EXPECT_TRUE(parsed.valid());
}

TEST(ElementStrings, HumanReadableForm) {
  const TElementStrings parsed = ParseElementStrings("0109521234543213"
                                                     "17251231"
                                                     "10ABC" +
                                                     GS + "21X1");
  // The separator that ends the batch is left out, as the brackets already show where each element
  // starts.
  EXPECT_EQ(parsed.humanReadable(), "(01)09521234543213(17)251231(10)ABC(21)X1");
}

TEST(ElementStrings, NothingIsNotValid) {
  // No element has an error here, yet the result must not count as valid. A lone separator is
  // skipped and leaves the same empty list.
  EXPECT_FALSE(ParseElementStrings("").valid());
  EXPECT_FALSE(ParseElementStrings(GS).valid());
}

TEST(ElementStrings, CheckDigitOfKnownNumbers) {
  // GTIN-13 5901234123457, SSCC 106141411234567897, GLN 0614141000005.
  EXPECT_EQ(CheckDigit("590123412345"), 7);
  // Seventeen digits sum to 143, which needs 7 to reach 150. Counting the weights from the right
  // lets one function serve numbers of different lengths.
  EXPECT_EQ(CheckDigit("10614141123456789"), 7);
  EXPECT_EQ(CheckDigit("061414100000"), 5);
}

TEST(ApplicationIdentifiers, PredefinedLengthsFollowTheirPrefix) {
  struct TCase {
    const char *ai;
    // Predefined means that the field may be followed directly by the next AI. It is not the same
    // as having a fixed length: 422 takes three digits and 8006 takes 18, but neither is
    // predefined.
    bool predefined;
    int maxLength;
  };
  for (const TCase c :
       {TCase{"00", true, 18}, TCase{"01", true, 14}, TCase{"17", true, 6}, TCase{"20", true, 2},
        TCase{"3103", true, 6}, TCase{"414", true, 13}, TCase{"10", false, 20},
        TCase{"422", false, 3}, TCase{"8006", false, 18}, TCase{"91", false, 90}}) {
    SCOPED_TRACE(c.ai);
    const TApplicationIdentifier *entry = FindApplicationIdentifier(c.ai);
    // Ends the test on a missing entry, because the next lines read through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ai, c.ai);
    EXPECT_EQ(entry->predefinedLength, c.predefined);
    // The length counts the data alone, without the AI: 18 for 00 and 14 for 01.
    EXPECT_EQ(entry->maxDataLength(), c.maxLength);
  }
  // The lookup needs a complete AI. A first digit such as 9 finds nothing, although 91 is in the
  // table.
  EXPECT_EQ(FindApplicationIdentifier("23"), nullptr);
  EXPECT_EQ(FindApplicationIdentifier("9"), nullptr);
}

} // namespace
} // namespace ruvqr::GS1
