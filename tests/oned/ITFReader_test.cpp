// Interleaved 2 of 5 through the whole pipeline (libzint symbols,
// TScanManager): lengths accepted by default and under ALLOWED_LENGTHS,
// narrow symbols on a label among printed text, and hand-built rows for the
// quiet zones and the marks beside a symbol.

#include "OneD/ITFReader.h"

#include "ImageEffects.h"
#include "SymbolEncoder.h"
#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

using OneD::TITFReader;

std::string Digits(int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
  return text;
}

struct TLengthCase {
  std::string name;
  int length;
  std::optional<std::vector<int>> allowed;
  bool accepted;
};

void PrintTo(const TLengthCase &c, std::ostream *os) {
  *os << c.name;
}

class ITFLengths : public ::testing::TestWithParam<TLengthCase> {};

TEST_P(ITFLengths, AcceptsOnlyAllowedLengths) {
  const auto &c = GetParam();
  const std::string text = Digits(c.length);
  TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Itf, text, CleanRender());
  const auto result = ScanWith(std::move(bitmap), MakeHints({}, c.allowed ? &*c.allowed : nullptr));
  EXPECT_EQ(TextOf(result), c.accepted ? text : "<none>");
  if (result) {
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ITFLengths,
    ::testing::Values(TLengthCase{"Default2", 2, std::nullopt, false},
                      TLengthCase{"Default4", 4, std::nullopt, false},
                      TLengthCase{"Default6", 6, std::nullopt, true},
                      TLengthCase{"Default8", 8, std::nullopt, true},
                      TLengthCase{"Default10", 10, std::nullopt, true},
                      TLengthCase{"Default12", 12, std::nullopt, true},
                      TLengthCase{"Default14", 14, std::nullopt, true},
                      TLengthCase{"Default16", 16, std::nullopt, true},
                      TLengthCase{"Default30", 30, std::nullopt, true},
                      TLengthCase{"Only4Accepts4", 4, std::vector<int>{4}, true},
                      TLengthCase{"Only4Rejects2", 2, std::vector<int>{4}, false},
                      TLengthCase{"Only4Accepts6LongerThanListed", 6, std::vector<int>{4}, true},
                      TLengthCase{"Only20Accepts16LongerThan14", 16, std::vector<int>{20}, true},
                      TLengthCase{"Only20Rejects10", 10, std::vector<int>{20}, false},
                      TLengthCase{"List2And8Accepts2", 2, std::vector<int>{2, 8}, true},
                      TLengthCase{"List2And8Rejects4", 4, std::vector<int>{2, 8}, false}),
    [](const auto &info) { return info.param.name; });

TEST(ITFDigits, EveryDigitInBarsAndSpaces) {
  const std::string text = "0123456789"
                           "9876543210";
  TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Itf, text, CleanRender());
  EXPECT_EQ(TextOf(ScanWith(std::move(bitmap), MakeHints({}))), text);
}

TEST(ITFDigits, Itf14WithCheckDigit) {
  const std::string text = "1234567890123";
  TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Itf14, text, CleanRender());
  EXPECT_EQ(TextOf(ScanWith(std::move(bitmap), MakeHints({}))),
            testsupport::HumanReadableText(TSymbology::Itf14, text));
}

// A page of printed text, dark strokes on light paper: lines of words whose
// letters are upright strokes two pixels wide with two-pixel gaps ("lll",
// "III", "|||"), words a few pixels apart, ascenders of one line reaching
// the line above, so that every row crosses words. Four such strokes and
// gaps look like the start pattern, without its quiet zone.
TBitmap TextPage(int width, int height, std::uint32_t seed) {
  TBitmap page(width, height);
  const auto fill = [&page](int left, int top, int w, int h, std::uint32_t rgb) {
    for (int y = std::max(0, top); y < std::min(page.Height(), top + h); ++y)
      for (int x = std::max(0, left); x < std::min(page.Width(), left + w); ++x)
        page.SetPixel(x, y, rgb);
  };
  fill(0, 0, width, height, testsupport::Grey(220));
  std::mt19937 random(seed);
  constexpr int kLinePitch = 12;
  constexpr int kStrokeHeight = 14;
  for (int top = 0; top < height; top += kLinePitch) {
    int x = 3 + static_cast<int>(random() % 6);
    while (x < width) {
      const int strokes = 2 + static_cast<int>(random() % 5);
      for (int k = 0; k < strokes; ++k, x += 4)
        fill(x, top, 2, kStrokeHeight, testsupport::Grey(35));
      x += 3 + static_cast<int>(random() % 6);
    }
  }
  return page;
}

struct TBesideTextCase {
  std::string name;
  std::string text;
  double module;   // pixels per narrow module
  double rotation; // degrees
};

void PrintTo(const TBesideTextCase &c, std::ostream *os) {
  *os << c.name;
}

// The symbol on a white label pasted on the page, its quiet zone of twelve
// modules the label's margin, lens blur and sensor noise on the whole frame.
TBitmap SymbolBesideText(const TBesideTextCase &c) {
  TBitmap frame = TextPage(640, 480, 11);
  TRenderOptions o;
  o.moduleSize = c.module;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.quietZone = 12;
  // Off the pixel grid: no edge falls on a pixel boundary by chance.
  o.centre = testsupport::TPointF{301.37, 236.61};
  o.dark = testsupport::Grey(40);
  o.light = testsupport::Grey(215);
  testsupport::DrawGrid(frame, testsupport::EncodeSymbol(TSymbology::Itf, c.text), o);
  testsupport::BlurBitmap(frame, 0.5);
  testsupport::AddNoise(frame, 2.0, 7);
  return frame;
}

class ITFBesideText : public ::testing::TestWithParam<TBesideTextCase> {};

// Every row through the symbol crosses words on both sides of the label.
TEST_P(ITFBesideText, IsReadAndIsTheOnlySymbol) {
  const TBesideTextCase &c = GetParam();
  TBitmap bitmap = SymbolBesideText(c);
  EXPECT_EQ(TextOf(TScanManager(TBarcodeFormat::NONE, WindowHints()).Scan(bitmap)), c.text);
  std::vector<std::string> texts;
  for (const auto &result : TScanManager(TBarcodeFormat::NONE, WindowHints()).ScanAll(bitmap))
    texts.push_back(result->text());
  EXPECT_EQ(texts, std::vector<std::string>{c.text});
}

INSTANTIATE_TEST_SUITE_P(
    NarrowBars, ITFBesideText,
    ::testing::Values(TBesideTextCase{"SixDigitsAt1_2", "065955", 1.2, 0.0},
                      TBesideTextCase{"TenDigitsAt1_3", "8353703110", 1.3, 0.0},
                      TBesideTextCase{"FourteenDigitsAt1_3", "41035571118978", 1.3, 0.0},
                      TBesideTextCase{"EightDigitsAt1_4Turned", "72146576", 1.4, 1.2}),
    [](const auto &info) { return info.param.name; });

// 6 digits "123456", narrow 2 px, wide 6 px; `before` and `after` in narrow
// modules ('#' black, '.' white).
IBitArray ItfRow(const std::string &before, const std::string &after = "..........") {
  static constexpr std::array<const char *, 10> kDigits{
      "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
  std::vector<bool> px;
  const auto put = [&px](int width, bool black) { px.insert(px.end(), width * 2, black); };
  for (const char ch : before)
    put(1, ch == '#');
  for (int i = 0; i < 4; ++i)
    put(1, i % 2 == 0);
  const std::string text = "123456";
  for (std::size_t k = 0; k < text.size(); k += 2) {
    const char *bars = kDigits[static_cast<std::size_t>(text[k] - '0')];
    const char *spaces = kDigits[static_cast<std::size_t>(text[k + 1] - '0')];
    for (int i = 0; i < 5; ++i) {
      put(bars[i] == 'w' ? 3 : 1, true);
      put(spaces[i] == 'w' ? 3 : 1, false);
    }
  }
  put(3, true);
  put(1, false);
  put(1, true);
  for (const char ch : after)
    put(1, ch == '#');
  IBitArray row(static_cast<int>(px.size()));
  for (std::size_t i = 0; i < px.size(); ++i)
    row.SetBit(static_cast<int>(i), px[i]);
  return row;
}

struct TRowCase {
  std::string name;
  IBitArray row;
  bool found;
};

void PrintTo(const TRowCase &c, std::ostream *os) {
  *os << c.name;
}

class ITFRow : public ::testing::TestWithParam<TRowCase> {};

TEST_P(ITFRow, ChecksQuietZonesAndGivesTheRowBack) {
  TITFReader reader;
  IBitArray row = GetParam().row;
  EXPECT_EQ(TextOf(reader.decodeRow(0, row, nullptr)), GetParam().found ? "123456" : "<none>");
  EXPECT_EQ(row.Bits(), GetParam().row.Bits());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ITFRow,
    ::testing::Values(
        TRowCase{"TenNarrowEachSide", ItfRow(".........."), true},
        TRowCase{"FiveNarrowToTheLeftEdge", ItfRow("....."), true},
        TRowCase{"BlackEightNarrowBeforeStart", ItfRow("#........"), false},
        TRowCase{"BlackNineNarrowBeforeStart", ItfRow("#........."), true},
        TRowCase{"BlackElevenNarrowBeforeStart", ItfRow("#.........."), true},
        TRowCase{"EndAtRightEdge", ItfRow("..........", ""), true},
        TRowCase{"BlackCloseAfterEnd", ItfRow("..........", ".....#...."), false},
        // Marks beside the quiet zones that look like the guards: a start
        // pattern at the row's start, an end pattern at its end.
        TRowCase{"StartLookAlikeBefore", ItfRow("#.#.#.#..........."), true},
        TRowCase{"EndLookAlikeAfter", ItfRow("..........", "..........#.###.#"), true},
        // Past a start look-alike the row's end does not stand in for the
        // end pattern's quiet zone.
        TRowCase{"StartLookAlikeBeforeEndAtRightEdge", ItfRow("#.#.#.#...........", ""), false}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
