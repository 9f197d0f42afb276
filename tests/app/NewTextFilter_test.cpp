// The several-symbols mode's repeat rule: which texts of each scan become rows.

#include "NewTextFilter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using ruvqr::app::TNewTextFilter;

struct TScansCase {
  const char *name;
  QStringList rowsBefore;            // the list when the scans start
  std::vector<QStringList> scans;    // what each scan read, in reading order
  std::vector<QStringList> expected; // the rows each scan adds
};

void PrintTo(const TScansCase &c, std::ostream *os) {
  *os << c.name;
}

// Feeds the scans to a filter as the window does, the list growing by what
// each adds.
std::vector<QStringList> RowsAdded(TNewTextFilter &filter, QStringList &rows,
                                   const std::vector<QStringList> &scans) {
  std::vector<QStringList> added;
  for (const QStringList &scan : scans) {
    added.push_back(filter.NewTexts(scan, rows.isEmpty() ? QString() : rows.back()));
    rows.append(added.back());
  }
  return added;
}

class NewTextFilterScans : public testing::TestWithParam<TScansCase> {};

TEST_P(NewTextFilterScans, AddsEachTextOnceWhileItIsHeld) {
  const TScansCase &c = GetParam();
  TNewTextFilter filter;
  QStringList rows = c.rowsBefore;
  EXPECT_EQ(RowsAdded(filter, rows, c.scans), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewTextFilterScans,
    testing::Values(
        TScansCase{
            "TwoCodesHeldSteady", {}, {{"A", "B"}, {"A", "B"}, {"A", "B"}}, {{"A", "B"}, {}, {}}},
        TScansCase{
            "ReadingOrderChanges", {}, {{"A", "B"}, {"B", "A"}, {"A", "B"}}, {{"A", "B"}, {}, {}}},
        // A scan that misses one of two held codes must not make them alternate.
        TScansCase{"OneCodeMissedNowAndThen",
                   {},
                   {{"A", "B"}, {"B"}, {"A", "B"}, {"A"}, {"A", "B"}},
                   {{"A", "B"}, {}, {}, {}, {}}},
        TScansCase{"ThirdCodeJoins",
                   {},
                   {{"A", "B"}, {"A", "B", "C"}, {"C", "A", "B"}},
                   {{"A", "B"}, {"C"}, {}}},
        TScansCase{"SameTextTwiceInOneScan", {}, {{"A", "B", "A"}}, {{"A", "B"}}},
        TScansCase{"LastRowIsARepeat", {"X", "A"}, {{"A", "B"}}, {{"B"}}},
        TScansCase{"EarlierRowIsNotARepeat", {"A", "X"}, {{"A", "B"}}, {{"A", "B"}}},
        TScansCase{"EmptyTextsAreNeverRows", {}, {{"", "A"}, {""}}, {{"A"}, {}}},
        // One code at a time behaves as in the one-symbol mode: A, B, A gives three rows.
        TScansCase{"CodesInTurn", {}, {{"A"}, {"B"}, {"A"}}, {{"A"}, {"B"}, {"A"}}},
        TScansCase{"NewSetThenTheOldOneAgain",
                   {},
                   {{"A", "B"}, {"C", "D"}, {"A", "B"}},
                   {{"A", "B"}, {"C", "D"}, {"A", "B"}}},
        TScansCase{"OnlyRepeats", {"A"}, {{"A"}, {"A"}}, {{}, {}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NewTextFilter, AfterForgetHeldCodesAreNewAgain) {
  TNewTextFilter filter;
  QStringList rows;
  RowsAdded(filter, rows, {{"A", "B"}});
  // The list is cleared while both codes stay in the square.
  rows.clear();
  filter.Forget();
  EXPECT_EQ(RowsAdded(filter, rows, {{"A", "B"}, {"B", "A"}}),
            (std::vector<QStringList>{{"A", "B"}, {}}));
}

TEST(NewTextFilter, AOneSymbolScanCountsAsThePreviousScan) {
  // The box is ticked while code A (already a row) and code B are held.
  TNewTextFilter filter;
  filter.Remember({"A"}, {"A"});
  QStringList rows{"A"};
  EXPECT_EQ(RowsAdded(filter, rows, {{"B", "A"}, {"A", "B"}}),
            (std::vector<QStringList>{{"B"}, {}}));
}

} // namespace
