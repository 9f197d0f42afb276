// Runs of a row: where each run begins, in both reading directions, for
// rows that begin or end dark, cross word boundaries or hold one run.
#include "Common/RowRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvqr {
namespace {

// A row from a picture of it: '#' dark, '.' white.
IBitArray rowOf(const std::string &picture) {
  IBitArray row(static_cast<int>(picture.size()));
  for (std::size_t i = 0; i < picture.size(); ++i)
    row.SetBit(static_cast<int>(i), picture[i] == '#');
  return row;
}

std::vector<int> lengths(const TRowRuns &runs) {
  std::vector<int> result;
  for (int i = 0; i < runs.Count(); ++i)
    result.push_back(runs.Length(i));
  return result;
}

struct TRunsCase {
  std::string name;
  std::string picture;
  // Run lengths, white first (0 when the row begins dark).
  std::vector<int> runs;
};

void PrintTo(const TRunsCase &c, std::ostream *os) {
  *os << c.name;
}

class RowRuns : public ::testing::TestWithParam<TRunsCase> {};

TEST_P(RowRuns, MeasuresEachRunAndReversesThem) {
  const TRunsCase &c = GetParam();
  const IBitArray row = rowOf(c.picture);
  const TRowRuns runs(row);
  EXPECT_EQ(runs.Size(), static_cast<int>(c.picture.size()));
  EXPECT_EQ(lengths(runs), c.runs);
  // Every bit lies in the run RunAt names, of its own colour.
  for (int x = 0; x < row.Size(); ++x) {
    const int run = runs.RunAt(x);
    ASSERT_GE(x, runs.Start(run)) << x;
    ASSERT_LT(x, runs.End(run)) << x;
    ASSERT_EQ(TRowRuns::IsDark(run), row.GetBit(x)) << x;
  }
  // The searches answer as the bit array's own.
  for (int x = -1; x <= row.Size() + 1; ++x) {
    ASSERT_EQ(runs.NextSet(x), row.getNextSet(x)) << x;
    ASSERT_EQ(runs.NextUnset(x), row.getNextUnset(x)) << x;
    for (int end = x - 1; end <= row.Size() + 1; ++end)
      ASSERT_EQ(runs.IsWhite(x, end), row.isRange(x, end, false)) << x << ".." << end;
  }
  // Backwards: the runs of the reversed row.
  IBitArray reversedRow = row;
  reversedRow.Reverse();
  EXPECT_EQ(lengths(runs.Reversed()), lengths(TRowRuns(reversedRow)));
  EXPECT_EQ(lengths(runs.Reversed().Reversed()), c.runs);
}

const std::string LONG_ROW =
    std::string(31, '.') + "##" + std::string(31, '.') + "#" + std::string(32, '#') + "..";

INSTANTIATE_TEST_SUITE_P(
    Rows, RowRuns,
    ::testing::Values(
        TRunsCase{"WhiteAtBothEnds", "..##.###..", {2, 2, 1, 3, 2}},
        TRunsCase{"DarkAtBothEnds", "#..##", {0, 1, 2, 2}},
        TRunsCase{"DarkFirstWhiteLast", "##.", {0, 2, 1}}, TRunsCase{"AllWhite", "......", {6}},
        TRunsCase{"AllDark", "####", {0, 4}}, TRunsCase{"OneBitDark", "#", {0, 1}},
        TRunsCase{"OneBitWhite", ".", {1}},
        TRunsCase{"AcrossWordEdges", LONG_ROW, {31, 2, 31, 33, 2}},
        TRunsCase{"DarkAcrossTheLastWord", std::string(32, '.') + std::string(33, '#'), {32, 33}}),
    [](const auto &info) { return info.param.name; });

TEST(RowRuns, EmptyRowHasNoRuns) {
  const TRowRuns runs;
  EXPECT_EQ(runs.Count(), 0);
  EXPECT_EQ(runs.Size(), 0);
  EXPECT_EQ(runs.Reversed().Count(), 0);
  EXPECT_EQ(TRowRuns(IBitArray()).Count(), 0);
  EXPECT_EQ(runs.NextDarkRun(0), 0);
}

TEST(RowRuns, NextDarkRunFromAnyBit) {
  // Runs: w2 B2 w1 B3 w2.
  const TRowRuns runs(rowOf("..##.###.."));
  const std::vector<int> expected{1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5};
  for (int x = 0; x <= runs.Size(); ++x)
    EXPECT_EQ(runs.NextDarkRun(x), expected[static_cast<std::size_t>(x)]) << x;
  EXPECT_EQ(runs.NextDarkRun(-3), 1);
}

// Notes belong to the runs they were kept with and to their work: another
// work, or the same row's runs read backwards, have none; notes kept later
// for another work leave the earlier ones where they are.
TEST(RowRuns, KeepsNotesPerWork) {
  const TRowRuns runs(rowOf("..##.###.."));
  EXPECT_EQ(runs.Notes(1), nullptr);
  const std::vector<int> &first = runs.KeepNotes(1, {3, 9, 6});
  ASSERT_NE(runs.Notes(1), nullptr);
  EXPECT_EQ(runs.Notes(1), &first);
  EXPECT_EQ(*runs.Notes(1), (std::vector<int>{3, 9, 6}));
  EXPECT_EQ(runs.Notes(2), nullptr);
  EXPECT_EQ(runs.Reversed().Notes(1), nullptr);
  EXPECT_EQ(TRowRuns(rowOf("..##.###..")).Notes(1), nullptr);

  runs.KeepNotes(2, {});
  ASSERT_NE(runs.Notes(2), nullptr);
  EXPECT_TRUE(runs.Notes(2)->empty());
  EXPECT_EQ(runs.Notes(1), &first);
  EXPECT_EQ(first, (std::vector<int>{3, 9, 6}));
}

} // namespace
} // namespace ruvqr
