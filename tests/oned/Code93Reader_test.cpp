// Code 93 through the whole pipeline (libzint symbols, TScanManager) and on
// hand-built rows for damaged check characters and a missing termination bar.

#include "OneD/Code93Reader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace ruvqr::onedtest {
namespace {

using OneD::TCode93Reader;

struct TCode93Case {
  std::string name;
  std::string text;
};

void PrintTo(const TCode93Case &c, std::ostream *os) {
  *os << c.name;
}

class Code93RoundTrip : public ::testing::TestWithParam<TCode93Case> {};

TEST_P(Code93RoundTrip, DecodesWhatZintEncoded) {
  TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::Code93, GetParam().text, CleanRender());
  const auto result = ScanWith(std::move(bitmap), MakeHints({}));
  EXPECT_EQ(TextOf(result), GetParam().text);
  if (result) {
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_93);
  }
}

std::string PrintableAscii(char first, char last) {
  std::string text;
  for (char ch = first; ch <= last; ++ch)
    text.push_back(ch);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Code93RoundTrip,
    ::testing::Values(TCode93Case{"SingleCharacter", "X"}, TCode93Case{"AB", "AB"},
                      TCode93Case{"AllValueCharacters",
                                  "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
                      TCode93Case{"LowerCaseAndPunctuation", "Code 93: lower case, punctuation!"},
                      TCode93Case{"AsciiSpaceToAt", PrintableAscii(' ', '@')},
                      TCode93Case{"AsciiBracketToTilde", PrintableAscii('[', '~')},
                      TCode93Case{"Controls", "\x01\x1b\x7f\tA"},
                      TCode93Case{"Long", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123"}),
    [](const auto &info) { return info.param.name; });

// `values` (alphabet positions) between start and stop, module 2 px, check
// characters as given (or computed when empty), termination bar if `bar`.
IBitArray BuildCode93Row(std::vector<int> values, const std::vector<int> &checks = {},
                         bool bar = true) {
  const auto weighted = [](const std::vector<int> &v, int maxWeight) {
    int total = 0;
    int weight = 1;
    for (std::size_t i = v.size(); i-- > 0;) {
      total += weight * v[i];
      if (++weight > maxWeight)
        weight = 1;
    }
    return total % 47;
  };
  if (checks.empty()) {
    values.push_back(weighted(values, 20));
    values.push_back(weighted(values, 15));
  } else {
    values.insert(values.end(), checks.begin(), checks.end());
  }
  values.insert(values.begin(), 47);
  values.push_back(47);
  std::vector<bool> modules(10, false);
  for (const int v : values) {
    const int encoding = TCode93Reader::CODE93_ENCODINGS[static_cast<std::size_t>(v)];
    for (int i = 8; i >= 0; --i)
      modules.push_back(((encoding >> i) & 1) != 0);
  }
  if (bar)
    modules.push_back(true);
  modules.insert(modules.end(), 10, false);
  IBitArray row(static_cast<int>(modules.size()) * 2);
  for (std::size_t i = 0; i < modules.size(); ++i)
    for (int p = 0; p < 2; ++p)
      row.SetBit(static_cast<int>(i) * 2 + p, modules[i]);
  return row;
}

constexpr int kA = 10, kB = 11, kV = 31, kHyphen = 36, kShiftPercent = 44, kF = 15, kX = 33;

struct TRowCase {
  std::string name;
  IBitArray row;
  std::string expected;
};

void PrintTo(const TRowCase &c, std::ostream *os) {
  *os << c.name;
}

class Code93Row : public ::testing::TestWithParam<TRowCase> {};

TEST_P(Code93Row, ReadsOrRejects) {
  TCode93Reader reader;
  IBitArray row = GetParam().row;
  EXPECT_EQ(TextOf(reader.decodeRow(0, row, nullptr)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Code93Row,
    ::testing::Values(TRowCase{"ABWithCheckVHyphen", BuildCode93Row({kA, kB}, {kV, kHyphen}), "AB"},
                      TRowCase{"AlteredC", BuildCode93Row({kA, kB}, {kV + 1, kHyphen}), "<none>"},
                      TRowCase{"AlteredK", BuildCode93Row({kA, kB}, {kV, kHyphen + 1}), "<none>"},
                      TRowCase{"NoTerminationBar", BuildCode93Row({kA, kB}, {kV, kHyphen}, false),
                               "<none>"},
                      TRowCase{"ShiftPercentF", BuildCode93Row({kShiftPercent, kF}), ";"},
                      TRowCase{"ShiftPercentX", BuildCode93Row({kShiftPercent, kX}), "\x7f"},
                      TRowCase{"ShiftAtEnd", BuildCode93Row({kA, kShiftPercent}), "<none>"}),
    [](const auto &info) { return info.param.name; });

TEST(Code93Modules, RoundsEachRunToWholeModules) {
  EXPECT_EQ(TCode93Reader::measureModules({2, 6, 2, 2, 2, 4}), 0x114); // digit 0
  EXPECT_EQ(TCode93Reader::measureModules({3, 6, 2, 2, 2, 4}), 0x114); // 1.4 2.8 .9 .9 .9 1.9
  EXPECT_EQ(TCode93Reader::measureModules({1, 1, 1, 1, 1, 13}), -1);   // a run of 6.5 modules
}

// Every character keeps its edge distances when blur or the threshold widens
// each bar and narrows each space by the same amount: at four units per
// module, one unit (a quarter module) and two (half a module, where the runs
// themselves no longer round to the character).
TEST(Code93Edges, EveryCharacterSurvivesAnEvenSpread) {
  for (const int encoding : TCode93Reader::CODE93_ENCODINGS) {
    std::array<int, 6> widths{};
    std::size_t run = 0;
    for (int bit = 8; bit >= 0; --bit) {
      ++widths[run];
      if (bit > 0 && ((encoding >> bit) & 1) != ((encoding >> (bit - 1)) & 1))
        ++run;
    }
    for (const int spread : {0, 1, 2, -1}) {
      std::array<int, 6> counters{};
      for (std::size_t i = 0; i < 6; ++i)
        counters[i] = 4 * widths[i] + (i % 2 == 0 ? spread : -spread);
      EXPECT_EQ(TCode93Reader::measureEdges(counters), encoding)
          << std::hex << encoding << " spread " << spread;
    }
  }
}

TEST(Code93Edges, HalfAModuleOfSpreadDefeatsTheRunsButNotTheEdges) {
  // "A": bar 2, space 1, bar 1, space 1, bar 1, space 3 at four units per
  // module, every bar two units wider.
  const std::array<int, 6> spread{10, 2, 6, 2, 6, 10};
  EXPECT_NE(TCode93Reader::measureModules(spread), 0x1A8);
  EXPECT_EQ(TCode93Reader::measureEdges(spread), 0x1A8);
  // Runs of no character give nothing.
  EXPECT_EQ(TCode93Reader::measureEdges({6, 1, 1, 1, 1, 8}), -1);
  EXPECT_EQ(TCode93Reader::measureEdges({0, 0, 0, 0, 0, 0}), -1);
}

// The quick look before the start character is measured passes every six
// runs (1 to 10 pixels each) that either measure reads as the start
// character, and turns most others away.
TEST(Code93Start, QuickLookPassesEveryAsterisk) {
  int asterisks = 0;
  int passed = 0;
  int all = 0;
  std::array<int, 6> c{};
  for (c[0] = 1; c[0] <= 10; ++c[0])
    for (c[1] = 1; c[1] <= 10; ++c[1])
      for (c[2] = 1; c[2] <= 10; ++c[2])
        for (c[3] = 1; c[3] <= 10; ++c[3])
          for (c[4] = 1; c[4] <= 10; ++c[4])
            for (c[5] = 1; c[5] <= 10; ++c[5]) {
              const bool asterisk =
                  TCode93Reader::measureModules(c) == TCode93Reader::CODE93_ASTERISK ||
                  TCode93Reader::measureEdges(c) == TCode93Reader::CODE93_ASTERISK;
              const bool mayBe = TCode93Reader::mayBeAsterisk(c);
              ++all;
              asterisks += asterisk ? 1 : 0;
              passed += mayBe ? 1 : 0;
              if (asterisk && !mayBe)
                ADD_FAILURE() << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4]
                              << " " << c[5];
            }
  EXPECT_GT(asterisks, 0);
  EXPECT_LT(passed, all / 4);
}

} // namespace
} // namespace ruvqr::onedtest
