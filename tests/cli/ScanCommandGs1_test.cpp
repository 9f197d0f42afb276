// ruvqr-scan on GS1 symbols: the "aim" and "gs1" fields of --json and the
// human-readable form that --gs1-hri prints in place of the text.

#include "ImageFile.h"
#include "JsonValue.h"
#include "ProcessRunner.h"
#include "SymbolRenderer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ruvqr::clitest {
namespace {

using testsupport::TSymbology;

// Renders symbols to PNG files in a temporary folder, runs the ruvqr-scan executable on them and
// compares its standard output with fixed expectations. Each test gets a path from Render and
// hands it to RunProcess; the JSON tests then parse the first output line. The folder belongs to
// the fixture object, so each test starts with an empty one, which QTemporaryDir deletes along
// with the fixture.
class ScanCommandGs1 : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  std::string Render(const std::string &name, TSymbology symbology, const std::string &text,
                     bool gs1, bool noCheck = false) const {
    testsupport::TRenderOptions options;
    options.moduleSize = 3.0;
    testsupport::TEncodeOptions encode;
    encode.gs1 = gs1;
    encode.gs1NoCheck = noCheck;
    const auto rendered = testsupport::RenderSymbol(symbology, text, options, encode);
    // The name becomes the file name, so a test that renders several symbols must give each its
    // own, or the later one overwrites the earlier.
    const std::string path =
        (std::filesystem::path(FDir.path().toStdString()) / (name + ".png")).string();
    testsupport::WritePng(rendered.image, path);
    return path;
  }
  QTemporaryDir FDir;
};

TEST_F(ScanCommandGs1, JsonCarriesIdentifierAndCheckedAis) {
  // The digits 0952123454321 call for check digit 3 (weighted sum 77), but the text ends in 4. The
  // last argument therefore sets gs1NoCheck, and the scanner has to report the error itself.
  const std::string file = Render("dm", TSymbology::DataMatrix,
                                  "[01]09521234543214[17]251231[10]ABC[3103]001250", true, true);
  const TProcessResult run = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--json", file});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TJsonValue line = ParseJson(run.Out.substr(0, run.Out.find('\n')));
  EXPECT_EQ(line["aim"].String(), "]d2");
  EXPECT_FALSE(line["metadata"].Has("GS1_ELEMENT_STRINGS"));
  EXPECT_FALSE(line["metadata"].Has("SYMBOLOGY_IDENTIFIER"));
  const TJsonArray &gs1 = line["gs1"].Array();
  // Stops here on a wrong count, because the lines below index four elements.
  ASSERT_EQ(gs1.size(), 4U);
  EXPECT_EQ(gs1[0]["ai"].String(), "01");
  EXPECT_EQ(gs1[0]["name"].String(), "GTIN");
  EXPECT_EQ(gs1[0]["value"].String(), "09521234543214");
  EXPECT_FALSE(gs1[0]["valid"].Bool());
  EXPECT_EQ(gs1[0]["error"].String(), "check digit");
  EXPECT_EQ(gs1[1]["ai"].String(), "17");
  EXPECT_TRUE(gs1[1]["valid"].Bool());
  EXPECT_FALSE(gs1[1].Has("error"));
  EXPECT_EQ(gs1[2]["value"].String(), "ABC");
  EXPECT_EQ(gs1[3]["ai"].String(), "3103");
  // The last digit of AI 3103 gives the number of decimals: 001250 means 1.250.
  EXPECT_EQ(gs1[3]["decimals"].Number(), 3);
  EXPECT_FALSE(gs1[2].Has("decimals"));
}

TEST_F(ScanCommandGs1, PlainSymbolHasIdentifierButNoGs1) {
  const std::string file = Render("qr", TSymbology::QrCode, "hello", false);
  const TProcessResult run = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--json", file});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TJsonValue line = ParseJson(run.Out.substr(0, run.Out.find('\n')));
  EXPECT_EQ(line["aim"].String(), "]Q1");
  EXPECT_FALSE(line.Has("gs1"));
}

TEST_F(ScanCommandGs1, HumanReadableFormReplacesTheText) {
  const std::string qr =
      Render("gs1qr", TSymbology::QrCode, "[01]09521234543213[17]251231[10]ABC", true);
  const std::string link = Render("link", TSymbology::QrCode,
                                  "https://example.com/01/09521234543213/10/ABC?17=251231", false);
  const std::string plain = Render("plain", TSymbology::QrCode, "hello", false);
  const TProcessResult raw = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--gs1-hri", "--raw", qr, plain});
  EXPECT_EQ(raw.ExitCode, 0) << raw.Err;
  EXPECT_EQ(raw.Out, "(01)09521234543213(17)251231(10)ABC\nhello\n");
  // The link carries AI 10 in its path and AI 17 in its query, so 10 is printed before 17, unlike
  // in the element string above.
  const TProcessResult text = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--gs1-hri", link});
  EXPECT_EQ(text.Out, "QR_CODE:(01)09521234543213(10)ABC(17)251231\n");
  const TProcessResult without = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--raw", qr});
  EXPECT_EQ(without.Out, "0109521234543213172512311"
                         "0ABC\n");
}

TEST_F(ScanCommandGs1, HelpNamesTheNewOptionAndFields) {
  const TProcessResult help = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--help"});
  EXPECT_NE(help.Out.find("--gs1-hri"), std::string::npos);
  EXPECT_NE(help.Out.find("aim"), std::string::npos);
  // Matches the description of the JSON field; a plain "gs1" would already be found in
  // "--gs1-hri".
  EXPECT_NE(help.Out.find("gs1 (GS1 data"), std::string::npos);
}

} // namespace
} // namespace ruvqr::clitest
