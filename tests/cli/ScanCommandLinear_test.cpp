// ruvqr-scan on linear symbols: the options that steer the linear readers
// (--gs1, --code39-check, --code39-extended, --itf-lengths, --no-rotate) and
// the metadata --json shows for them.

#include "ImageFile.h"
#include "JsonValue.h"
#include "ProcessRunner.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ruvqr::clitest {
namespace {

namespace fs = std::filesystem;
using testsupport::TEncodeOptions;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

// Runs ruvqr-scan on rendered linear symbols and checks its exact output and exit status. A table
// row supplies the symbol, its rotation, the options and the expected line; OptionsTakeEffect
// renders the row with the fixture, appends the image path to the options and runs the scanner. A
// separate test reads the JSON line of a turned symbol. Each test works in its own temporary
// folder, made in SetUp and removed in TearDown.
struct TLinearCase {
  std::string name;
  TSymbology symbology;
  std::string text;
  double rotation; // degrees clockwise
  std::vector<std::string> args;
  std::string expected; // standard output; empty: no result (exit status 1)
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const TLinearCase &c, std::ostream *os) {
  *os << c.name;
}

// Serves TEST_P and TEST_F alike. A TEST_F has no parameter, so it must pass its own case to
// Render and not call GetParam.
class ScanCommandLinear : public testing::TestWithParam<TLinearCase> {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ruvqr-linear-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer; pattern holds the real
    // folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }
  std::string Render(const TLinearCase &c) const {
    TRenderOptions options;
    options.frameWidth = 640;
    options.frameHeight = 480;
    options.moduleSize = 2.0;
    options.rotation = c.rotation;
    const auto rendered = testsupport::RenderSymbol(c.symbology, c.text, options);
    const std::string path = (FDir / (c.name + ".png")).string();
    testsupport::WritePng(rendered.image, path);
    return path;
  }
  fs::path FDir;
};

TEST_P(ScanCommandLinear, OptionsTakeEffect) {
  const auto &c = GetParam();
  std::vector<std::string> args = c.args;
  args.push_back(Render(c));
  const TProcessResult run = RunProcess(RUVQR_SCAN_EXECUTABLE, args);
  EXPECT_EQ(run.Out, c.expected);
  EXPECT_EQ(run.ExitCode, c.expected.empty() ? 1 : 0) << run.Err;
}

// Rows mostly come in pairs that differ only in their options, so the option alone explains the
// change. For Code 39, A is 10 and B is 11; their sum 21 is the value of L, so --code39-check
// accepts "ABL" and prints "AB". Extended Code 39 writes "a" as the pair "+A". Row names also
// serve as test names and file names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Options, ScanCommandLinear,
    testing::Values(
        TLinearCase{
            "Code128", TSymbology::Code128, "RuvWebCam-128", 0, {}, "CODE_128:RuvWebCam-128\n"},
        TLinearCase{"Gs1WithoutOption",
                    TSymbology::Gs1_128,
                    "[01]09501101530008",
                    0,
                    {},
                    "CODE_128:0109501101530008\n"},
        TLinearCase{"Gs1WithOption",
                    TSymbology::Gs1_128,
                    "[01]09501101530008",
                    0,
                    {"--gs1"},
                    "CODE_128:]C10109501101530008\n"},
        TLinearCase{"Code39", TSymbology::Code39, "ABL", 0, {}, "CODE_39:ABL\n"},
        TLinearCase{
            "Code39Check", TSymbology::Code39, "ABL", 0, {"--code39-check"}, "CODE_39:AB\n"},
        TLinearCase{"Code39ShiftPairs", TSymbology::Code39Extended, "ab", 0, {}, "CODE_39:+A+B\n"},
        TLinearCase{"Code39Extended",
                    TSymbology::Code39Extended,
                    "ab",
                    0,
                    {"--code39-extended"},
                    "CODE_39:ab\n"},
        TLinearCase{"Code93", TSymbology::Code93, "Code 93!", 0, {}, "CODE_93:Code 93!\n"},
        TLinearCase{"ItfFourDigitsRejected", TSymbology::Itf, "1234", 0, {}, ""},
        TLinearCase{"ItfFourDigitsAllowed",
                    TSymbology::Itf,
                    "1234",
                    0,
                    {"--itf-lengths", "4"},
                    "ITF:1234\n"},
        TLinearCase{"VerticalRead", TSymbology::Code128, "vertical", 90, {}, "CODE_128:vertical\n"},
        TLinearCase{"VerticalNotReadWithNoRotate",
                    TSymbology::Code128,
                    "vertical",
                    90,
                    {"--no-rotate"},
                    ""}),
    [](const auto &info) { return info.param.name; });

TEST_F(ScanCommandLinear, JsonShowsTheOrientationOfAVerticalSymbol) {
  const TLinearCase c{"json", TSymbology::Code93, "TURNED", 90, {}, ""};
  const TProcessResult run = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--json", Render(c)});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TJsonValue result = ParseJson(run.Out.substr(0, run.Out.find('\n')));
  EXPECT_EQ(result["format"].String(), "CODE_93");
  EXPECT_EQ(result["text"].String(), "TURNED");
  // A symbol rendered 90 degrees clockwise is reported as 270.
  EXPECT_EQ(result["metadata"]["ORIENTATION"].Number(), 270);
  ASSERT_EQ(result["points"].Array().size(), 2U);
  // A vertical symbol: both points share (about) one x in the upright image.
  const double x0 = result["points"].Array()[0].Array()[0].Number();
  const double x1 = result["points"].Array()[1].Array()[0].Number();
  EXPECT_NEAR(x0, x1, 1.0);
  // The middle of the 480 pixel high frame is 240, so y may lie between 120 and 360.
  EXPECT_NEAR(result["points"].Array()[0].Array()[1].Number(), 240, 120);
}

} // namespace
} // namespace ruvqr::clitest
