// End-to-end: ruvqr-scan --multi on rendered frames holding several
// symbols: every symbol in every output form, in reading order, and the
// output without --multi left as it was.

#include "ImageFile.h"
#include "JsonValue.h"
#include "ProcessRunner.h"
#include "SymbolRenderer.h"
#include "TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef RUVQR_SCAN_EXECUTABLE
#error "RUVQR_SCAN_EXECUTABLE must name the ruvqr-scan executable"
#endif

namespace ruvqr::clitest {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::Lines;
using testsupport::TSymbology;

// Draws several symbols into one frame, runs ruvqr-scan on the saved PNG and checks what --multi
// prints as text, raw text and JSON. Frame builds and saves a picture, Label is the standard
// three-symbol picture on top of it, and Scan starts the program with empty standard input. The
// tests compare whole outputs, so they fix the order of the symbols as well as their content.
// SetUp must succeed before Frame can write, since the pictures go into the folder it creates.
class ScanMultiTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ruvqr-scan-multi-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so FDir is taken from pattern
    // only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override {
    // Errors are dropped so that a failed removal cannot throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }

  // A white 640 x 480 frame with the symbols drawn at their centres.
  std::string Frame(const std::string &name,
                    const std::vector<std::tuple<TSymbology, std::string, double, double>> &items) {
    TBitmap bitmap(640, 480);
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        bitmap.SetPixel(x, y, 0xF0F0F0);
    for (const auto &[symbology, text, x, y] : items) {
      testsupport::TRenderOptions options;
      // Linear symbols are much wider in modules than matrix ones, so they get half the module
      // size to fit beside the others in 640 pixels.
      options.moduleSize = testsupport::IsLinear(symbology) ? 2.0 : 4.0;
      options.centre = testsupport::TPointF{x, y};
      testsupport::TEncodeOptions encode;
      encode.linearHeight = 30;
      testsupport::DrawGrid(bitmap, testsupport::EncodeSymbol(symbology, text, encode), options);
    }
    const std::string path = (FDir / name).string();
    testsupport::WritePng(bitmap, path);
    return path;
  }

  // QR top right, Code 128 top left, Data Matrix below: read in the order
  // Code 128, QR, Data Matrix.
  std::string Label() {
    // The QR code is drawn first but has to be printed second, so output in drawing order would
    // fail the tests.
    return Frame("label.png", {{TSymbology::QrCode, "QR ON THE RIGHT", 480, 110},
                               {TSymbology::Code128, "LEFT-128", 170, 100},
                               {TSymbology::DataMatrix, "DM BELOW", 320, 340}});
  }

  static TProcessResult Scan(const std::vector<std::string> &args) {
    return RunProcess(RUVQR_SCAN_EXECUTABLE, args, {});
  }

  fs::path FDir;
};

TEST_F(ScanMultiTest, TextAndRawGiveOneLinePerSymbolInReadingOrder) {
  const std::string path = Label();
  const TProcessResult text = Scan({"--multi", path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, "CODE_128:LEFT-128\nQR_CODE:QR ON THE RIGHT\nDATA_MATRIX:DM BELOW\n");
  EXPECT_EQ(text.Err, "");

  // The options are also given in the other order here, with --raw ahead of --multi.
  const TProcessResult raw = Scan({"--raw", "--multi", path});
  EXPECT_EQ(raw.ExitCode, 0) << raw.Err;
  EXPECT_EQ(raw.Out, "LEFT-128\nQR ON THE RIGHT\nDM BELOW\n");
}

TEST_F(ScanMultiTest, WithoutMultiTheFirstSymbolAloneAsBefore) {
  const std::string path = Label();
  const TProcessResult text = Scan({path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  // Only the number of lines is checked, not which of the three symbols is reported.
  EXPECT_EQ(Lines(text.Out).size(), 1U) << text.Out;
  const TProcessResult json = Scan({"--json", path});
  // at(0) throws on empty output, which fails the test, where operator[] would be undefined
  // behaviour.
  const TJsonValue line = ParseJson(Lines(json.Out).at(0));
  EXPECT_TRUE(line.Has("text"));
  EXPECT_FALSE(line.Has("symbols"));
}

// Each symbol of the --multi line holds the fields of a single-symbol line
// (without "file" and "ms"), with the same values where the single scan
// finds that symbol alone.
TEST_F(ScanMultiTest, JsonHoldsOneLinePerFileWithEverySymbol) {
  const std::string path = Label();
  const TProcessResult json = Scan({"--json", "--multi", path});
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  ASSERT_EQ(Lines(json.Out).size(), 1U) << json.Out;
  const TJsonValue line = ParseJson(Lines(json.Out).at(0));
  EXPECT_EQ(line["file"].String(), path);
  EXPECT_TRUE(line["ms"].IsNumber());
  const auto &symbols = line["symbols"].Array();
  // Has to stop the test on another count, because the loop uses the same index for the three
  // entries of formats.
  ASSERT_EQ(symbols.size(), 3U) << json.Out;

  const char *formats[] = {"CODE_128", "QR_CODE", "DATA_MATRIX"};
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const TJsonValue &symbol = symbols[i];
    EXPECT_EQ(symbol["format"].String(), formats[i]);
    // The three symbols have different formats, so limiting the scan to one format singles out
    // exactly one of them for comparison.
    const TProcessResult alone = Scan({"--json", "--formats", formats[i], path});
    const TJsonValue single = ParseJson(Lines(alone.Out).at(0));
    std::vector<std::string> singleKeys;
    for (const auto &[key, value] : single.Object())
      if (key != "file" && key != "ms")
        singleKeys.push_back(key);
    std::vector<std::string> symbolKeys;
    for (const auto &[key, value] : symbol.Object())
      symbolKeys.push_back(key);
    // Compares the field names in the order Object() yields them, so a field missing from or added
    // to either form shows up here.
    EXPECT_EQ(symbolKeys, singleKeys) << formats[i];
    EXPECT_EQ(symbol["text"].String(), single["text"].String());
    EXPECT_EQ(symbol["bytes"].String(), single["bytes"].String());
    // Positions are not compared with the single scan; two points are the least a symbol may have.
    EXPECT_GE(symbol["points"].Array().size(), 2U);
  }
}

TEST_F(ScanMultiTest, TwoIdenticalSymbolsAreTwoLines) {
  // Same format and same text at two places 320 pixels apart: results must not be merged by
  // content.
  const std::string path = Frame("twins.png", {{TSymbology::QrCode, "TWIN", 160, 240},
                                               {TSymbology::QrCode, "TWIN", 480, 240}});
  const TProcessResult text = Scan({"--multi", path});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out, "QR_CODE:TWIN\nQR_CODE:TWIN\n");
}

TEST_F(ScanMultiTest, FileWithoutSymbolHasAnEmptyListAndStatusOne) {
  const std::string blank = Frame("blank.png", {});
  const std::string label = Label();
  const TProcessResult json = Scan({"--json", "--multi", blank, label});
  // One file without a symbol is enough for status 1, although the second file yields three
  // symbols.
  EXPECT_EQ(json.ExitCode, 1);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 2U) << json.Out;
  const TJsonValue first = ParseJson(lines[0]);
  EXPECT_EQ(first["file"].String(), blank);
  EXPECT_TRUE(first["symbols"].Array().empty());
  EXPECT_EQ(ParseJson(lines[1])["symbols"].Array().size(), 3U);
  EXPECT_THAT(json.Err, HasSubstr(blank + ": no barcode found"));

  // With -q the message disappears, and only the exit status still tells that nothing was found.
  const TProcessResult text = Scan({"--multi", "-q", blank});
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_EQ(text.Out, "");
  EXPECT_EQ(text.Err, "");
}

TEST_F(ScanMultiTest, HelpNamesTheOption) {
  const TProcessResult help = Scan({"--help"});
  EXPECT_THAT(help.Out, HasSubstr("--multi"));
}

} // namespace
} // namespace ruvqr::clitest
