#pragma once
// The runs of a row of bits: where each stretch of one colour begins. The
// linear readers look for their patterns run by run; a row's runs are
// worked out once and read by all of them, in both reading directions.
//
// Run 0 is white and empty when the row begins dark, so that even runs are
// white and odd runs dark; the last run ends at the row's end.

#include "Common/BitArray.h"

#include <forward_list>
#include <vector>

namespace ruvqr::Common {

class TRowRuns {
public:
  // The runs of an empty row: none.
  TRowRuns() = default;
  explicit TRowRuns(const IBitArray &row);

  // The row's length in bits.
  int Size() const { return FEdges.back(); }
  // How many runs there are (0 for an empty row).
  int Count() const { return static_cast<int>(FEdges.size()) - 1; }
  // Run i (0 <= i < Count()) covers Start(i) .. End(i) - 1.
  int Start(int i) const { return FEdges[static_cast<std::size_t>(i)]; }
  int End(int i) const { return FEdges[static_cast<std::size_t>(i) + 1]; }
  int Length(int i) const { return End(i) - Start(i); }
  static bool IsDark(int i) { return (i & 1) != 0; }
  // The run that holds bit `position` (0 <= position < Size()).
  int RunAt(int position) const;
  // The first dark run at or after bit `position` (Count() when none is).
  int NextDarkRun(int position) const;
  // As IBitArray::getNextSet and getNextUnset: the first dark (white) bit
  // at or after `from`, or Size() when there is none.
  int NextSet(int from) const;
  int NextUnset(int from) const;
  // As IBitArray::isRange(start, ending, false): true when bits start ..
  // ending - 1 are all white (an empty or backwards range is); false for a
  // range reaching outside 0 .. Size().
  bool IsWhite(int start, int ending) const;
  // The runs of the same row read backwards (without notes).
  TRowRuns Reversed() const;

  // Numbers a reader worked out from these runs alone, kept with them for
  // the other readers given the same runs (the UPC/EAN readers all look for
  // the same start guards). `work` names the work, a number of the
  // reader's choosing. Notes: those kept for `work`, or nullptr; KeepNotes
  // keeps them (they stay where they are as long as the runs do).
  const std::vector<int> *Notes(int work) const;
  const std::vector<int> &KeepNotes(int work, std::vector<int> notes) const;

private:
  // Run i begins at FEdges[i]; the last entry is the row's length.
  std::vector<int> FEdges{0};
  struct TNotes {
    int work;
    std::vector<int> numbers;
  };
  // A cache of what the runs give: kept on runs passed as const.
  mutable std::forward_list<TNotes> FNotes;
};

} // namespace ruvqr::Common

namespace ruvqr {
using Common::TRowRuns;
} // namespace ruvqr
