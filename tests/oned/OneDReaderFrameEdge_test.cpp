// A label held close to the camera fills the frame: the frame's edges cut
// the quiet zones down to a few modules of white. What the frame shows of a
// quiet zone, when it reaches the frame's edge, is as good as the camera can
// tell: such a symbol is read. A sliver of white next to the edge (under
// three modules beside a short read, two beside a UPC/EAN guard) is not
// taken for a quiet zone (a symbol cut off there may go on beyond the
// frame).
// Frames are rendered with libzint at 6 px per module, blurred and noised
// like a camera frame, and scanned as the window scans them, for one symbol
// and for every symbol of the frame.

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

struct TEdgeCase {
  std::string name;
  TSymbology symbology;
  std::string text;
  double quietBefore;   // modules of white between the frame's left edge and the symbol
  double quietAfter;    // and between the symbol and the frame's right edge
  std::string expected; // "" for no result
};

void PrintTo(const TEdgeCase &c, std::ostream *os) {
  *os << c.name;
}

constexpr double kModule = 6.0;
constexpr int kRenderedQuiet = 12;

TBitmap RenderAtEdge(const TEdgeCase &c) {
  TRenderOptions o;
  o.moduleSize = kModule;
  o.antiAlias = true;
  // Rendered with a wide quiet zone, then cut to the white asked for.
  o.quietZone = kRenderedQuiet;
  o.dark = testsupport::Grey(50);
  o.light = testsupport::Grey(200);
  TEncodeOptions e;
  e.linearHeight = 20;
  testsupport::TRenderedSymbol r = testsupport::RenderSymbol(c.symbology, c.text, o, e);
  const int left = static_cast<int>((kRenderedQuiet - c.quietBefore) * kModule);
  const int right = static_cast<int>((kRenderedQuiet - c.quietAfter) * kModule);
  TBitmap frame = r.image.Copy(left, 0, r.image.Width() - left - right, r.image.Height());
  testsupport::BlurBitmap(frame, 2.0);
  testsupport::AddNoise(frame, 3.0, 5);
  return frame;
}

class FrameEdgeTest : public testing::TestWithParam<TEdgeCase> {};

TEST_P(FrameEdgeTest, ReadsWhenTheFrameCutsTheQuietZone) {
  const TEdgeCase &c = GetParam();
  const std::unique_ptr<TReadResult> result = ScanWith(RenderAtEdge(c), WindowHints());
  EXPECT_EQ(result ? result->text() : std::string(), c.expected) << c.name;
}

TEST_P(FrameEdgeTest, ReadsWhenTheFrameCutsTheQuietZoneAmongEverySymbol) {
  const TEdgeCase &c = GetParam();
  TBitmap bitmap = RenderAtEdge(c);
  TScanManager manager(TBarcodeFormat::NONE, WindowHints());
  std::vector<std::string> texts;
  for (const auto &result : manager.ScanAll(bitmap))
    texts.push_back(result->text());
  const std::vector<std::string> expected =
      c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
  EXPECT_EQ(texts, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameEdgeTest,
    testing::Values(
        // UPC-E's end guard is six modules wide: four modules of white to
        // the frame's edge after it. UPC/EAN keep their white before the
        // start guard; the short reads are cut on either side.
        TEdgeCase{"UpcEFourModules", TSymbology::UpcE, "01234565", 9, 4, "01234565"},
        TEdgeCase{"Ean8FourModules", TSymbology::Ean8, "96385074", 7, 4, "96385074"},
        TEdgeCase{"Ean13FourModules", TSymbology::Ean13, "5901234123457", 11, 4, "5901234123457"},
        // The start guard's three modules of white, cut to two and a half
        // by the frame's edge; a module and a half is too little.
        TEdgeCase{"Ean13StartTwoAndAHalfModules", TSymbology::Ean13, "5901234123457", 2.5, 9,
                  "5901234123457"},
        TEdgeCase{"UpcAStartTwoAndAHalfModules", TSymbology::UpcA, "01234567890", 2.5, 9,
                  "012345678905"},
        TEdgeCase{"Ean13StartOneAndAHalfModules", TSymbology::Ean13, "5901234123457", 1.5, 9, ""},
        // Short reads ask for white on both sides.
        TEdgeCase{"Code39ShortFourModules", TSymbology::Code39, "T+X", 4, 10, "T+X"},
        TEdgeCase{"Code93ShortFourModules", TSymbology::Code93, "I7", 10, 4, "I7"},
        TEdgeCase{"Code128ShortFourModules", TSymbology::Code128, "G7", 4, 4, "G7"},
        TEdgeCase{"Code39LongerFourModules", TSymbology::Code39, "T+X42", 4, 4, "T+X42"},
        // One module of white before the frame's edge: no quiet zone.
        TEdgeCase{"Code39ShortOneModule", TSymbology::Code39, "T+X", 1, 10, ""},
        TEdgeCase{"UpcEOneModule", TSymbology::UpcE, "01234565", 9, 1, ""}),
    [](const testing::TestParamInfo<TEdgeCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
