// Code 39 "1" has three characters of nine elements: the edge of a blurred
// Data Matrix (its solid L next to a row of modules) or the remains of a
// symbol cut off by the frame form one now and then. A read of one to three
// characters counts only with white on both sides and on a second row; a
// longer read, or a short one that is really printed, is read as before.
// Frames are rendered with libzint, blurred and noised like a camera frame,
// and scanned as the window scans them, for one symbol and for every
// symbol of the frame (the same rule holds in both).

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

struct TShortCase {
  std::string name;
  TSymbology symbology;
  std::string text;
  float barHeight;      // modules (the symbol's height)
  bool darkBlockBefore; // a solid dark area two modules before the start
  std::string expected; // "" for no result
};

void PrintTo(const TShortCase &c, std::ostream *os) {
  *os << c.name;
}

constexpr int kWidth = 400;
constexpr int kHeight = 240;
constexpr double kModule = 2.2;

TBitmap RenderShort(const TShortCase &c) {
  TRenderOptions o;
  o.moduleSize = kModule;
  o.antiAlias = true;
  o.frameWidth = kWidth;
  o.frameHeight = kHeight;
  // The symbol's middle on the middle row's pixel centre.
  o.centre = testsupport::TPointF{kWidth / 2.0 + 0.3, kHeight / 2.0 + 0.5};
  o.background = testsupport::Grey(210);
  o.dark = testsupport::Grey(45);
  o.light = testsupport::Grey(210);
  TEncodeOptions e;
  e.linearHeight = c.barHeight;
  testsupport::TRenderedSymbol r = testsupport::RenderSymbol(c.symbology, c.text, o, e);
  if (c.darkBlockBefore) {
    // Like the solid side of a Data Matrix next to the bars: as tall as the
    // symbol, ending two modules before its first bar.
    const testsupport::TPointF topLeft = r.placement.corners[0];
    const testsupport::TPointF bottomLeft = r.placement.corners[3];
    const int right = static_cast<int>(topLeft.x - 2 * kModule);
    for (int y = static_cast<int>(topLeft.y); y < static_cast<int>(bottomLeft.y); ++y)
      for (int x = std::max(0, right - 12); x < right; ++x)
        r.image.SetPixel(x, y, o.dark);
  }
  testsupport::BlurBitmap(r.image, 0.7);
  testsupport::AddNoise(r.image, 3.0, 11);
  return std::move(r.image);
}

class ShortReadTest : public testing::TestWithParam<TShortCase> {};

TEST_P(ShortReadTest, CountsOnlyWhenPrinted) {
  const TShortCase &c = GetParam();
  const std::unique_ptr<TReadResult> result = ScanWith(RenderShort(c), WindowHints());
  EXPECT_EQ(result ? result->text() : std::string(), c.expected) << c.name;
}

TEST_P(ShortReadTest, CountsOnlyWhenPrintedAmongEverySymbol) {
  const TShortCase &c = GetParam();
  TBitmap bitmap = RenderShort(c);
  TScanManager manager(TBarcodeFormat::NONE, WindowHints());
  const std::vector<std::unique_ptr<TReadResult>> results = manager.ScanAll(bitmap);
  std::vector<std::string> texts;
  for (const auto &result : results)
    texts.push_back(result->text());
  const std::vector<std::string> expected =
      c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
  EXPECT_EQ(texts, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortReadTest,
    testing::Values(
        // A real short symbol, white around it, bars as tall as usual.
        TShortCase{"Code39OneCharacter", TSymbology::Code39, "1", 40.0f, false, "1"},
        TShortCase{"Code128TwoCharacters", TSymbology::Code128, "G7", 40.0f, false, "G7"},
        // Dark right before the start character: no quiet zone.
        TShortCase{"Code39AgainstDarkEdge", TSymbology::Code39, "1", 40.0f, true, ""},
        TShortCase{"Code93AgainstDarkEdge", TSymbology::Code93, "I", 40.0f, true, ""},
        TShortCase{"Code128AgainstDarkEdge", TSymbology::Code128, "G", 40.0f, true, ""},
        // Bars one module tall: the middle row crosses them, no row two
        // pixels above or below reads them again.
        TShortCase{"Code39OnOneRow", TSymbology::Code39, "G", 1.0f, false, ""},
        TShortCase{"Code93OnOneRow", TSymbology::Code93, "1", 1.0f, false, ""},
        // The same on one row with more characters is read as before.
        TShortCase{"LongerCode39OnOneRow", TSymbology::Code39, "G1234", 1.0f, false, "G1234"}),
    [](const testing::TestParamInfo<TShortCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
