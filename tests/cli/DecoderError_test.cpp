// End-to-end: a decoding error that the engine raises ("Format exception")
// is reported for its file, and the files after it are still scanned.

#include "BitMatrixConversion.h"
#include "ImageFile.h"
#include "JsonValue.h"
#include "ProcessRunner.h"
#include "QrCode/Internal/BitMatrixParser.h"
#include "SymbolRenderer.h"
#include "TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ruvqr::clitest {
namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::TModuleGrid;

// Reed-Solomon check codewords over GF(256), polynomial 0x11D, as QR uses.
TBytes CheckCodewords(const TBytes &data, int count) {
  // exp holds its 255 powers twice, so mul can index it with a sum of two logs (at most 508)
  // without a modulo. Zero has no log, which is why mul handles it first.
  std::array<int, 512> exp{};
  std::array<int, 256> log{};
  for (int i = 0, v = 1; i < 255; ++i, v = (v << 1) ^ ((v & 0x80) ? 0x11D : 0)) {
    exp[static_cast<std::size_t>(i)] = exp[static_cast<std::size_t>(i + 255)] = v;
    log[static_cast<std::size_t>(v)] = i;
  }
  const auto mul = [&](int a, int b) {
    return a == 0 || b == 0 ? 0 : exp[static_cast<std::size_t>(log[a] + log[b])];
  };
  // Multiplies (x + 2^i) for i from 0 to count - 1, highest power first. For count 2 it goes from
  // {1} to {1, 1} and then {1, 3, 2}.
  std::vector<int> generator{1};
  for (int i = 0; i < count; ++i) {
    std::vector<int> next(generator.size() + 1, 0);
    for (std::size_t j = 0; j < generator.size(); ++j) {
      next[j] ^= generator[j];
      next[j + 1] ^= mul(generator[j], exp[static_cast<std::size_t>(i)]);
    }
    generator = next;
  }
  // Polynomial division one byte at a time. The leading 1 of the generator is skipped (j + 1),
  // because the term it would cancel has just been shifted out. count must be at least 1, since
  // remainder[0] is read.
  std::vector<int> remainder(static_cast<std::size_t>(count), 0);
  for (const std::uint8_t byte : data) {
    const int factor = byte ^ remainder[0];
    remainder.erase(remainder.begin());
    remainder.push_back(0);
    for (std::size_t j = 0; j < remainder.size(); ++j)
      remainder[j] ^= mul(generator[j + 1], factor);
  }
  return TBytes(remainder.begin(), remainder.end());
}

// Takes the matrix by value, so the parser works on a copy. The result is empty when no parser can
// be made for the matrix, and HandMadeVersion1L skips such a flip by its differing size.
TBytes ReadCodewords(Common::TBitMatrix matrix) {
  const auto parser = QrCode::Internal::TBitMatrixParser::createBitMatrixParser(matrix);
  return parser ? parser->readCodewords() : TBytes{};
}

// A version 1-L symbol carrying exactly `data` (padded to 19 codewords): a
// symbol from zint whose data modules are flipped where its codewords differ
// (module positions found by flipping each module once and reading back).
TModuleGrid HandMadeVersion1L(TBytes data) {
  // Fills up with 0xEC and 0x11 in turn: 4 data bytes get 15 pad bytes. Data longer than 19 bytes
  // is not shortened, so callers must keep within that.
  for (std::uint8_t pad = 0xEC; data.size() < 19; pad ^= 0xEC ^ 0x11)
    data.push_back(pad);
  TBytes wanted = data;
  const TBytes check = CheckCodewords(data, 7);
  wanted.insert(wanted.end(), check.begin(), check.end());

  // Version and level must stay 1 and L, which give 19 data and 7 check codewords, the 26 that
  // wanted holds. The text "TEMPLATE" does not matter, since its codewords are replaced.
  testsupport::TEncodeOptions encode;
  encode.qrVersion = 1;
  encode.qrEcc = testsupport::TQrEcc::L;
  TModuleGrid grid = testsupport::EncodeSymbol(testsupport::TSymbology::QrCode, "TEMPLATE", encode);
  const Common::TBitMatrix clean = testsupport::ToBitMatrix(grid);
  const TBytes current = ReadCodewords(clean);
  for (int y = 0; y < clean.height(); ++y)
    for (int x = 0; x < clean.width(); ++x) {
      // Each probe starts from the clean matrix and not from the grid being changed, so earlier
      // corrections do not affect what a later flip shows.
      Common::TBitMatrix flipped = clean.Clone();
      flipped.flip(x, y);
      const TBytes changed = ReadCodewords(flipped);
      if (changed.size() != current.size())
        continue; // format information, not data
      // current ^ changed is the bit this module carries, current ^ wanted the bits that must
      // change; the module is flipped where they overlap. With current 0x40 and wanted 0x20 the
      // difference is 0x60, so the module for bit 0x40 is flipped and the one for 0x10 is left
      // alone. The mask needs no handling, because flipping a module flips its codeword bit either
      // way.
      for (std::size_t i = 0; i < current.size(); ++i)
        if (changed[i] != current[i] && ((current[i] ^ wanted[i]) & (current[i] ^ changed[i])))
          grid.Set(x, y, !grid.Get(x, y));
    }
  return grid;
}

// Alphanumeric mode, count 2, pair value 2025 (first character value 45):
// 0010 000000010 11111101001 0000.
const TBytes FormatExceptionData{0x20, 0x17, 0xE9, 0x00};
// Numeric "42": 0001 0000000010 0101010 0000.
const TBytes NumericFortyTwoData{0x10, 0x09, 0x50, 0x00};

// The pair value 2025 is 45 * 45 + 0, but alphanumeric character values end at 44. The check
// codewords match the data, so the error comes from decoding the content and not from error
// correction.
TEST(DecoderErrorTest, FormatExceptionIsReportedForItsFileAndTheRunGoesOn) {
  const fs::path dir =
      fs::temp_directory_path() / ("ruvqr-decoder-error-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  testsupport::TRenderOptions options;
  options.moduleSize = 4;
  const std::string bad = (dir / "bad.png").string();
  testsupport::WritePng(
      testsupport::RenderGrid(HandMadeVersion1L(FormatExceptionData), options).image, bad);
  const std::string good = (dir / "good.png").string();
  testsupport::WritePng(
      testsupport::RenderGrid(HandMadeVersion1L(NumericFortyTwoData), options).image, good);

  // The faulty file goes first, so the 42 from the second one shows that the run carried on. One
  // file without a result is enough for exit code 1.
  const TProcessResult text = RunProcess(RUVQR_SCAN_EXECUTABLE, {bad, good});
  EXPECT_EQ(text.ExitCode, 1) << "the image was read; it gave no result";
  EXPECT_EQ(text.Out, "QR_CODE:42\n");
  EXPECT_EQ(text.Err, "ruvqr-scan: " + bad + ": decoder error: Format exception\n");

  // With --json the error is part of the file's own line on standard output, and the lines follow
  // the order of the arguments.
  const TProcessResult json = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--json", bad, good});
  const std::vector<std::string> lines = Lines(json.Out);
  // Must be an ASSERT, as both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u) << json.Out;
  EXPECT_EQ(ParseJson(lines[0])["error"].String(), "decoder error: Format exception");
  EXPECT_EQ(ParseJson(lines[1])["text"].String(), "42");
  fs::remove_all(dir);
}

// Looking for every code, one symbol whose data raise the error neither hides
// the good symbol beside it nor, alone, passes for an empty picture.
TEST(DecoderErrorTest, SeveralCodesGoOnPastAFormatExceptionAndReportItWhenNothingElseIsFound) {
  const fs::path dir =
      fs::temp_directory_path() / ("ruvqr-decoder-error-multi-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  testsupport::TRenderOptions options;
  options.moduleSize = 4;
  const TModuleGrid badGrid = HandMadeVersion1L(FormatExceptionData);
  const TModuleGrid goodGrid = HandMadeVersion1L(NumericFortyTwoData);
  struct TCase {
    const char *Name;
    bool BadFirst; // reading order: the faulty symbol left of the good one
  };
  for (const TCase c : {TCase{"bad-left.png", true}, TCase{"bad-right.png", false}}) {
    TBitmap frame(480, 200);
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        frame.SetPixel(x, y, 0xFFFFFF);
    // The centres 120 and 360 are the middles of the two 240-pixel halves. A version 1 symbol has
    // 21 modules a side, 84 pixels at this module size, which leaves wide white margins round
    // both.
    options.centre = testsupport::TPointF{120, 100};
    testsupport::DrawGrid(frame, c.BadFirst ? badGrid : goodGrid, options);
    options.centre = testsupport::TPointF{360, 100};
    testsupport::DrawGrid(frame, c.BadFirst ? goodGrid : badGrid, options);
    const std::string both = (dir / c.Name).string();
    testsupport::WritePng(frame, both);
    const TProcessResult text = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--multi", both});
    // Once a code has been found, the other symbol's error affects neither the exit code nor
    // standard error.
    EXPECT_EQ(text.ExitCode, 0) << c.Name << ": " << text.Err;
    EXPECT_EQ(text.Out, "QR_CODE:42\n") << c.Name;
    EXPECT_EQ(text.Err, "") << c.Name;
  }

  // The last loop pass left the centre at (360, 100), which would otherwise carry over into
  // RenderGrid.
  options.centre.reset();
  const std::string bad = (dir / "bad.png").string();
  testsupport::WritePng(testsupport::RenderGrid(badGrid, options).image, bad);
  const TProcessResult alone = RunProcess(RUVQR_SCAN_EXECUTABLE, {"--multi", bad});
  EXPECT_EQ(alone.ExitCode, 1);
  EXPECT_EQ(alone.Out, "");
  EXPECT_EQ(alone.Err, "ruvqr-scan: " + bad + ": decoder error: Format exception\n");
  fs::remove_all(dir);
}

} // namespace
} // namespace ruvqr::clitest
