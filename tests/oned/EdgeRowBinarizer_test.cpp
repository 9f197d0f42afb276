// The second row binarization: grey-level profiles that a single threshold
// per row gets wrong, and rows that must stay blank.

#include "OneD/EdgeRowBinarizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using ruvqr::IBitArray;
using ruvqr::OneD::TEdgeRowBinarizer;

// Run lengths of a row, first run white ("w3 B2 w5").
std::string Runs(const IBitArray &row) {
  std::string text;
  bool black = false;
  int run = 0;
  for (int x = 0; x < row.Size(); ++x) {
    if (row.GetBit(x) == black) {
      ++run;
      continue;
    }
    text += (black ? "B" : "w") + std::to_string(run) + " ";
    black = !black;
    run = 1;
  }
  return text + (black ? "B" : "w") + std::to_string(run);
}

// A profile from (width, level) pieces.
std::vector<std::uint8_t> Profile(const std::vector<std::pair<int, int>> &pieces) {
  std::vector<std::uint8_t> levels;
  for (const auto &[width, level] : pieces)
    levels.insert(levels.end(), static_cast<std::size_t>(width), static_cast<std::uint8_t>(level));
  return levels;
}

struct TEdgeCase {
  std::string name;
  std::vector<std::uint8_t> levels;
  int scale;
  bool read;
  std::string runs;
};

void PrintTo(const TEdgeCase &c, std::ostream *os) {
  *os << c.name;
}

class EdgeRowBinarizer : public ::testing::TestWithParam<TEdgeCase> {};

TEST_P(EdgeRowBinarizer, FindsTheBars) {
  const auto &c = GetParam();
  IBitArray row(static_cast<int>(c.levels.size()) * c.scale);
  TEdgeRowBinarizer binarizer;
  EXPECT_EQ(binarizer.binarize(c.levels.data(), static_cast<int>(c.levels.size()), c.scale, row),
            c.read);
  EXPECT_EQ(Runs(row), c.runs);
}

// Light falling from 250 to 90 across the row: the bars on the right are
// lighter than the spaces on the left.
std::vector<std::uint8_t> Shaded() {
  std::vector<std::uint8_t> levels;
  const std::string bars = "....##..##....##..##....";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double light = 250.0 - 160.0 * static_cast<double>(i) / bars.size();
    for (int p = 0; p < 3; ++p)
      levels.push_back(static_cast<std::uint8_t>(bars[i] == '#' ? light * 0.35 : light));
  }
  return levels;
}

std::vector<std::uint8_t> Noise(int width, double sigma, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(180.0, sigma);
  std::vector<std::uint8_t> levels;
  for (int i = 0; i < width; ++i)
    levels.push_back(static_cast<std::uint8_t>(std::clamp(noise(random), 0.0, 255.0)));
  return levels;
}

// Levels that swing by 20 from pixel to pixel, around a bar as deep as the
// swings are wide: the row's typical step, not its spread, decides, and
// nothing in it is a bar.
std::vector<std::uint8_t> Zigzag() {
  std::vector<std::uint8_t> levels;
  for (int i = 0; i < 60; ++i)
    levels.push_back(i >= 30 && i < 33 ? 0 : i % 2 == 0 ? 100 : 120);
  return levels;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, EdgeRowBinarizer,
    ::testing::Values(TEdgeCase{"Sharp", Profile({{5, 240}, {3, 20}, {2, 240}, {4, 20}, {5, 240}}),
                                1, true, "w5 B3 w2 B4 w5"},
                      TEdgeCase{"UnevenLight", Shaded(), 1, true, "w12 B6 w6 B6 w12 B6 w6 B6 w12"},
                      // A narrow space between wide bars, blurred to a shallow peak.
                      TEdgeCase{"BlurredNarrowSpace",
                                {230, 230, 230, 180, 80, 30, 30, 30, 70, 120, 70, 30, 30, 30, 80,
                                 180, 230, 230},
                                1,
                                true,
                                "w4 B5 w1 B5 w3"},
                      // Bars one and a half pixels wide: the half-covered pixels (128)
                      // split between bar and space at two bits per pixel.
                      TEdgeCase{"HalfPixelEdges",
                                Profile({{10, 255},
                                         {1, 0},
                                         {1, 128},
                                         {1, 255},
                                         {1, 0},
                                         {1, 128},
                                         {1, 255},
                                         {1, 0},
                                         {1, 128},
                                         {10, 255}}),
                                2, true, "w20 B3 w3 B3 w3 B3 w21"},
                      TEdgeCase{"FlatRow", Profile({{40, 200}}), 1, false, "w40"},
                      TEdgeCase{"FaintRipple", Profile({{5, 200}, {5, 190}, {5, 200}, {5, 185}}), 1,
                                false, "w20"},
                      TEdgeCase{"NoiseOnly", Noise(200, 4.0, 7), 1, false, "w200"},
                      TEdgeCase{"ZigzagSteps", Zigzag(), 1, false, "w60"},
                      // Rows are measured in blocks of 32 levels: the only bar
                      // lies in the short block at the row's end.
                      TEdgeCase{"BarAtTheEndAfterFullBlocks",
                                Profile({{70, 240}, {3, 20}, {3, 240}}), 1, true, "w70 B3 w3"}),
    [](const auto &info) { return info.param.name; });

// Run lengths of a row, white first.
std::vector<int> RunLengths(const IBitArray &row) {
  std::vector<int> runs{0};
  bool black = false;
  for (int x = 0; x < row.Size(); ++x) {
    if (row.GetBit(x) != black) {
      black = !black;
      runs.push_back(0);
    }
    ++runs.back();
  }
  return runs;
}

TEST(EdgeRowBinarizerNoise, NoisyBarsKeepTheirWidths) {
  // Bars and spaces of 3 and 6 pixels at levels 40 and 220, noise of 12
  // grey levels: every bar and space comes out, each within a pixel.
  const std::vector<int> widths{20, 3, 3, 6, 3, 3, 6, 6, 3, 3, 3, 6, 20};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 12.0);
    std::vector<std::uint8_t> levels;
    for (std::size_t i = 0; i < widths.size(); ++i)
      for (int p = 0; p < widths[i]; ++p)
        levels.push_back(static_cast<std::uint8_t>(
            std::clamp((i % 2 == 0 ? 220.0 : 40.0) + noise(random), 0.0, 255.0)));
    IBitArray row(static_cast<int>(levels.size()));
    TEdgeRowBinarizer binarizer;
    ASSERT_TRUE(binarizer.binarize(levels.data(), static_cast<int>(levels.size()), 1, row));
    const std::vector<int> runs = RunLengths(row);
    ASSERT_EQ(runs.size(), widths.size()) << "seed " << seed << ": " << Runs(row);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
      EXPECT_NEAR(runs[i], widths[i], 1) << "seed " << seed << " run " << i << ": " << Runs(row);
  }
}

} // namespace
