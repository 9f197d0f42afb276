// Rows of blurred bars binarized against the middle of the levels around
// each pixel: a one-module element between wide ones keeps about its own
// width (the middle of its own smaller swing would widen it), flat rows
// hold no bars.

#include "OneD/EnvelopeRowBinarizer.h"

#include "Common/BitArray.h"
#include "Common/RowRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::onedtest {
namespace {

using OneD::TEnvelopeRowBinarizer;

constexpr int SCALE = 4;
constexpr int QUIET = 12; // modules of white on either side

struct TEnvelopeCase {
  std::string name;
  std::vector<int> modules; // element widths, a bar first
  double module;            // pixels
  double blur;              // Gaussian sigma, pixels
};

void PrintTo(const TEnvelopeCase &c, std::ostream *os) {
  *os << c.name;
}

// The grey levels of the elements printed 80 on 170 and blurred, sampled
// at pixel centres.
std::vector<std::uint8_t> BlurredRow(const TEnvelopeCase &c) {
  int total = 2 * QUIET;
  for (const int m : c.modules)
    total += m;
  const int width = static_cast<int>(std::ceil(total * c.module));
  const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    const double x = i + 0.5;
    double ink = 0.0;
    double edge = QUIET * c.module;
    for (std::size_t k = 0; k < c.modules.size(); ++k) {
      const double end = edge + c.modules[k] * c.module;
      if (k % 2 == 0)
        ink += phi((x - edge) / c.blur) - phi((x - end) / c.blur);
      edge = end;
    }
    row[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(170.0 - 90.0 * ink));
  }
  return row;
}

class EnvelopeRowTest : public testing::TestWithParam<TEnvelopeCase> {};

TEST_P(EnvelopeRowTest, KeepsEveryElementNearItsWidth) {
  const TEnvelopeCase &c = GetParam();
  const std::vector<std::uint8_t> levels = BlurredRow(c);
  const int width = static_cast<int>(levels.size());
  auto bits = TBitArrayHelpers::CreateBitArray(width * SCALE);
  TEnvelopeRowBinarizer binarizer;
  ASSERT_TRUE(binarizer.binarize(levels.data(), width, SCALE, *bits));
  const TRowRuns runs(*bits);
  // White, the elements, white.
  ASSERT_EQ(runs.Count(), static_cast<int>(c.modules.size()) + 2);
  for (std::size_t k = 0; k < c.modules.size(); ++k) {
    const double measured = runs.Length(static_cast<int>(k) + 1) / static_cast<double>(SCALE);
    EXPECT_NEAR(measured, c.modules[k] * c.module, 0.35 * c.module) << "element " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blurred, EnvelopeRowTest,
    testing::Values(
        // A space and a bar one module wide between four-module neighbours.
        TEnvelopeCase{"NarrowBetweenWide", {4, 1, 4, 4, 1, 4, 4}, 3.0, 1.3},
        TEnvelopeCase{"NarrowBetweenWideSmall", {4, 1, 4, 4, 1, 4, 4}, 1.6, 0.85},
        // Code 128's start character B and the bars of the next.
        TEnvelopeCase{"Code128Start", {2, 1, 1, 2, 1, 4, 1, 1, 3, 2, 2}, 2.8, 1.3}),
    [](const testing::TestParamInfo<TEnvelopeCase> &info) { return info.param.name; });

TEST(EnvelopeRowBinarizer, FlatRowHoldsNoBars) {
  std::vector<std::uint8_t> levels(200, 140);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = static_cast<std::uint8_t>(140 + (i * 7 % 11) - 5); // noise of +-5 levels
  auto bits = TBitArrayHelpers::CreateBitArray(200 * SCALE);
  TEnvelopeRowBinarizer binarizer;
  EXPECT_FALSE(binarizer.binarize(levels.data(), 200, SCALE, *bits));
  EXPECT_EQ(TRowRuns(*bits).Count(), 1);
}

} // namespace
} // namespace ruvqr::onedtest
