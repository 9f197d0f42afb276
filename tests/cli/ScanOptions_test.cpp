// Command-line parsing: which spellings are accepted, what hints they give,
// and which mistakes are refused with what message.

#include "ScanOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvqr::cli {
namespace {

using testing::HasSubstr;

// Feeds argument lists, without a program name, to ParseCommandLine and compares the resulting
// Action, Error and Options with fixed expectations. Refused command lines are rows of a table,
// run one by one through a parameterized test that looks for a fragment of the message. Accepted
// ones are checked for their Action first; two of the tests then hand the parsed Options to
// BuildHints to see which decode hints come out. The help text from UsageText is compared as a
// whole. The tests share no state, so they can run in any order.
struct TUsageErrorCase {
  // Becomes the last part of the test name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char *name;
  // One element per argument, already split as a shell would do it: "UTF-8 " keeps its trailing
  // space.
  std::vector<std::string> args;
  // Matched as a substring, so a row pins the telling part of the message and leaves the rest free
  // to change. An empty string would match any message.
  std::string messagePart;
};

class UsageErrorTest : public testing::TestWithParam<TUsageErrorCase> {};

// Both checks are EXPECT, so a row with the wrong Action still shows the message it got.
TEST_P(UsageErrorTest, IsRefusedWithAMessage) {
  const TParsedCommandLine parsed = ParseCommandLine(GetParam().args);
  EXPECT_EQ(parsed.Action, TParsedCommandLine::TAction::UsageError);
  EXPECT_THAT(parsed.Error, HasSubstr(GetParam().messagePart));
}

// Some rows fix finer rules. "QR_CODE," splits into "QR_CODE" and an empty name, so a trailing
// comma is a mistake. "-jx" is read as -j with the value "x", whereas "-qx" is reported whole
// because -q takes no value. "--bogus=1" gets the message about the value, not the one about an
// unknown option.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, UsageErrorTest,
    testing::Values(
        TUsageErrorCase{"NoFiles", {"--json"}, "no input files"},
        TUsageErrorCase{"UnknownOption", {"--bogus", "a.png"}, "unknown option --bogus"},
        TUsageErrorCase{
            "UnknownFormat", {"--formats", "QR_CODE,AZTEC", "a.png"}, "unknown format 'AZTEC'"},
        TUsageErrorCase{"ExtensionIsNoReaderFormat",
                        {"--formats=UPC_EAN_EXTENSION", "a.png"},
                        "unknown format"},
        TUsageErrorCase{"EmptyFormat", {"--formats", "QR_CODE,", "a.png"}, "unknown format ''"},
        TUsageErrorCase{"MissingValue", {"a.png", "--formats"}, "--formats needs a value"},
        TUsageErrorCase{"ValueOnSwitch", {"--pure=yes", "a.png"}, "--pure takes no value"},
        TUsageErrorCase{"BadJobs", {"-j", "0", "a.png"}, "not a number of jobs"},
        TUsageErrorCase{"JobsNotANumber", {"-jx", "a.png"}, "not a number of jobs"},
        TUsageErrorCase{"BadItfLength", {"--itf-lengths", "6,x", "a.png"}, "'x' is not"},
        TUsageErrorCase{
            "BadEanExtension", {"--ean-extensions", "2,3", "a.png"}, "'3' is not 2 or 5"},
        TUsageErrorCase{
            "UnknownCharset", {"--charset", "NO-SUCH-CHARSET", "a.png"}, "unknown character set"},
        // iconv itself accepts these, but they name no encoding the engine resolves.
        TUsageErrorCase{"CharsetWithTrailingSpace",
                        {"--charset", "UTF-8 ", "a.png"},
                        "unknown character set 'UTF-8 '"},
        TUsageErrorCase{
            "NonAsciiCharset", {"--charset", "\xC3\xA9", "a.png"}, "unknown character set"},
        TUsageErrorCase{"CharsetWithOptionSuffix",
                        {"--charset", "UTF-8//IGNORE", "a.png"},
                        "unknown character set"},
        TUsageErrorCase{"RawAndJson", {"--raw", "--json", "a.png"}, "cannot be used together"},
        TUsageErrorCase{"ValueOnUnknownOption", {"--bogus=1", "a.png"}, "--bogus takes no value"},
        TUsageErrorCase{"ShortFormGluedToASwitch", {"-qx", "a.png"}, "unknown option -qx"}),
    [](const testing::TestParamInfo<TUsageErrorCase> &info) {
      // A failing row shows up as, for example,
      // Mistakes/UsageErrorTest.IsRefusedWithAMessage/BadJobs instead of under an index.
      return std::string(info.param.name);
    });

// "QR" also shows that a shortened name is not taken for QR_CODE. The expected names are written
// out by hand, so a format added to the parser is not covered until it is added here too.
TEST(ScanOptionsTest, UnknownFormatMessageListsEveryValidName) {
  const TParsedCommandLine parsed = ParseCommandLine({"--formats", "QR", "a.png"});
  for (const char *name : {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF",
                           "EAN_13", "EAN_8", "UPC_A", "UPC_E"})
    EXPECT_THAT(parsed.Error, HasSubstr(name));
}

// Counterpart of the refused charsets in the table above: lower case and aliases such as SJIS
// beside Shift_JIS must pass. Only acceptance is checked, not which encoding a name leads to.
TEST(ScanOptionsTest, CharsetNamesTheEngineResolvesAreAccepted) {
  for (const char *name : {"UTF-8", "utf-8", "ISO-8859-1", "Shift_JIS", "SJIS", "cp1252", "CP437",
                           "GB18030", "EUC-KR"}) {
    const TParsedCommandLine parsed = ParseCommandLine({"--charset", name, "a.png"});
    // EXPECT lets the loop go on to the remaining names, and the output tells which one failed and
    // why.
    EXPECT_EQ(parsed.Action, TParsedCommandLine::TAction::Scan) << name << ": " << parsed.Error;
  }
}

TEST(ScanOptionsTest, DefaultsGiveTryHarderOnly) {
  const TParsedCommandLine parsed = ParseCommandLine({"a.png"});
  ASSERT_EQ(parsed.Action, TParsedCommandLine::TAction::Scan);
  const auto hints = BuildHints(parsed.Options);
  // Together with the next check this proves that TRY_HARDER is the sole default hint. An option
  // that starts to add a hint by default fails here.
  ASSERT_EQ(hints->size(), 1u);
  EXPECT_TRUE(HasHint(hints.get(), TDecodeHintType::TRY_HARDER));
  EXPECT_EQ(parsed.Options.Output, TOutputMode::Text);
  EXPECT_EQ(parsed.Options.Files, std::vector<std::string>{"a.png"});
}

TEST(ScanOptionsTest, EveryOptionReachesItsHint) {
  // Mixes "--name=value" with "--name value" and varies the list spelling: lower case, a hyphen
  // for the underscore, a repeated format, and a blank after the comma in "6, 14".
  const TParsedCommandLine parsed = ParseCommandLine(
      {"--formats=ean-8,qr_code,EAN_8", "--fast", "--no-rotate", "--pure", "--invert", "--charset",
       "Shift_JIS", "--gs1", "--code39-check", "--code39-extended", "--itf-lengths", "6, 14",
       "--ean-extensions=5", "a.png"});
  ASSERT_EQ(parsed.Action, TParsedCommandLine::TAction::Scan) << parsed.Error;
  const auto hints = BuildHints(parsed.Options);
  // Borrowed from hints, which has to stay alive for as long as h is used.
  const TDecodeHints *h = hints.get();
  // --fast takes away the hint that is present by default.
  EXPECT_FALSE(HasHint(h, TDecodeHintType::TRY_HARDER));
  // ASSERT ends the test on a null result; the next line would otherwise dereference it. The same
  // pairing guards the string and integer hints below.
  ASSERT_NE(HintFormats(h), nullptr);
  // "ean-8,qr_code,EAN_8" gives two entries: the order of first mention is kept and the second
  // EAN_8 is dropped.
  EXPECT_EQ(*HintFormats(h),
            (std::vector<TBarcodeFormat>{TBarcodeFormat::EAN_8, TBarcodeFormat::QR_CODE}));
  // These hints carry no value to compare, so presence is enough. The cast to int gives the
  // failure message a number to print.
  for (const TDecodeHintType presence :
       {TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION, TDecodeHintType::PURE_BARCODE,
        TDecodeHintType::ENABLE_INVERSION, TDecodeHintType::ASSUME_GS1,
        TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT, TDecodeHintType::USE_CODE_39_EXTENDED_MODE})
    EXPECT_TRUE(HasHint(h, presence)) << static_cast<int>(presence);
  ASSERT_NE(HintString(h, TDecodeHintType::CHARACTER_SET), nullptr);
  EXPECT_EQ(*HintString(h, TDecodeHintType::CHARACTER_SET), "Shift_JIS");
  ASSERT_NE(HintInts(h, TDecodeHintType::ALLOWED_LENGTHS), nullptr);
  EXPECT_EQ(*HintInts(h, TDecodeHintType::ALLOWED_LENGTHS), (std::vector<std::int32_t>{6, 14}));
  ASSERT_NE(HintInts(h, TDecodeHintType::ALLOWED_EAN_EXTENSIONS), nullptr);
  EXPECT_EQ(*HintInts(h, TDecodeHintType::ALLOWED_EAN_EXTENSIONS), std::vector<std::int32_t>{5});
}

// The four spellings cover short and long names, each with the value attached or as the next
// argument.
TEST(ScanOptionsTest, JobSpellingsAndFileMarkers) {
  for (const auto &args : std::vector<std::vector<std::string>>{{"-j", "3", "a.png"},
                                                                {"-j3", "a.png"},
                                                                {"--jobs=3", "a.png"},
                                                                {"--jobs", "3", "a.png"}}) {
    const TParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_EQ(parsed.Action, TParsedCommandLine::TAction::Scan) << parsed.Error;
    // The first argument differs in all four lists, so printing it identifies the failing
    // spelling.
    EXPECT_EQ(parsed.Options.Jobs, 3u) << args[0];
  }
  // "-" is standard input; after "--" everything is a file, also "-q".
  const TParsedCommandLine parsed = ParseCommandLine({"-", "-q", "--", "-q", "--json"});
  ASSERT_EQ(parsed.Action, TParsedCommandLine::TAction::Scan);
  // Set by the "-q" before "--"; the one after it must turn up among the files.
  EXPECT_TRUE(parsed.Options.Quiet);
  // Still Text, which shows that "--json" after "--" did not switch the output mode.
  EXPECT_EQ(parsed.Options.Output, TOutputMode::Text);
  // The files keep their order, and the "--" marker itself is not one of them.
  EXPECT_EQ(parsed.Options.Files, (std::vector<std::string>{"-", "-q", "--json"}));
}

// Neither command line names a file, so help and version also take precedence over the "no input
// files" mistake. A mistake placed before -h is not covered here.
TEST(ScanOptionsTest, HelpAndVersionWinOverMistakesAfterThem) {
  EXPECT_EQ(ParseCommandLine({"-h", "--bogus"}).Action, TParsedCommandLine::TAction::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).Action, TParsedCommandLine::TAction::Version);
}

// The whole help text, as users see it: the option table must lay it out
// exactly so.
TEST(ScanOptionsTest, UsageTextLaysOutEveryOption) {
  // Compared character by character, including the final newline, so any change to an option or
  // its description has to be repeated here. Descriptions start after 25 characters: two of
  // indent, 21 for "--ean-extensions LIST", the longest spelling, and two of gap. Continuation
  // lines are indented by the same 25. The format list is split over two literals in the source
  // but is one line of output.
  EXPECT_EQ(UsageText(),
            "Usage: ruvqr-scan [OPTIONS] FILE...\n"
            "Decodes the QR Code, Data Matrix or linear barcode in each image file\n"
            "(PNG, JPEG, BMP, GIF, PBM/PGM/PPM). FILE '-' reads standard input.\n"
            "\n"
            "Decoding:\n"
            "  --formats LIST         only these formats, comma-separated:\n"
            "                         QR_CODE, DATA_MATRIX, CODE_128, CODE_39, CODE_93, ITF, "
            "EAN_13, EAN_8, UPC_A, UPC_E\n"
            "  --try-harder           spend more time looking for a symbol (default)\n"
            "  --fast                 do not try harder\n"
            "  --no-rotate            do not retry linear codes rotated\n"
            "  --pure                 the image holds nothing but one unrotated symbol\n"
            "  --invert               also try light symbols on a dark ground\n"
            "  --charset NAME         encoding of byte data without a declared one\n"
            "  --gs1                  read Code 128 as GS1\n"
            "  --code39-check         Code 39 carries a check digit\n"
            "  --code39-extended      decode Code 39 in full ASCII mode\n"
            "  --itf-lengths LIST     allowed Interleaved 2 of 5 lengths, e.g. 6,14\n"
            "  --ean-extensions LIST  allowed EAN/UPC add-on lengths: 2, 5 or 2,5\n"
            "  --crop-center          scan only the centre square the camera window scans\n"
            "\n"
            "Output (standard output):\n"
            "  (default)              FORMAT:TEXT for each decoded file\n"
            "  --raw                  the text only\n"
            "  --gs1-hri              print GS1 data as (01)09521234543213(10)ABC instead\n"
            "                         of the raw text (GS1-128, GS1 DataMatrix and QR Code,\n"
            "                         EAN/UPC as (01) GTIN, GS1 Digital Link URIs)\n"
            "  --json                 one JSON object per line: file, format, text, aim\n"
            "                         (symbology identifier, e.g. ]Q1), gs1 (GS1 data: ai,\n"
            "                         name, value, valid, error), bytes, points, metadata,\n"
            "                         ms; and {file, error} for files that could not be read\n"
            "  -q, --quiet            no per-file messages on standard error\n"
            "\n"
            "  -j, --jobs N           decode N files at once (default: number of cores);\n"
            "                         results are reported in the order given\n"
            "  -h, --help             show this help\n"
            "      --version          show the version\n"
            "\n"
            "Exit status: 0 every file gave a result, 1 some file gave none,\n"
            "2 some file could not be read or the arguments are wrong.\n");
}

} // namespace
} // namespace ruvqr::cli
