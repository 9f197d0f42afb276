#include "Common/RowRuns.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace ruvqr::Common {

TRowRuns::TRowRuns(const IBitArray &row) {
  const int size = row.Size();
  if (size <= 0)
    return;
  const std::vector<std::uint32_t> &words = row.Bits();
  // A change of colour is a bit that differs from the one before it: the
  // word xor'ed with itself shifted by one bit, the previous word's top bit
  // carried in (white before the row, so that a dark first bit is a change).
  const int lastWord = (size - 1) >> 5;
  const auto changesIn = [&](int w, std::uint32_t &carry) {
    std::uint32_t bits = words[static_cast<std::size_t>(w)];
    if (w == lastWord && (size & 31) != 0)
      bits &= (1U << (size & 31)) - 1U;
    std::uint32_t changes = bits ^ ((bits << 1) | carry);
    if (w == lastWord && (size & 31) != 0)
      changes &= (1U << (size & 31)) - 1U;
    carry = bits >> 31;
    return changes;
  };
  // Counted first, so that the edges are stored without growing.
  std::size_t count = 0;
  std::uint32_t carry = 0;
  for (int w = 0; w <= lastWord; ++w)
    count += static_cast<std::size_t>(std::popcount(changesIn(w, carry)));
  FEdges.reserve(count + 2);
  carry = 0;
  for (int w = 0; w <= lastWord; ++w) {
    for (std::uint32_t changes = changesIn(w, carry); changes != 0; changes &= changes - 1U)
      FEdges.push_back(w * 32 + std::countr_zero(changes));
  }
  // A row that begins dark has an empty white run 0: its first change is at
  // bit 0, after the edge 0 already there.
  FEdges.push_back(size);
}

int TRowRuns::RunAt(int position) const {
  // The last edge at or before `position`.
  const auto edge = std::upper_bound(FEdges.begin(), FEdges.end() - 1, position);
  return static_cast<int>(edge - FEdges.begin()) - 1;
}

int TRowRuns::NextDarkRun(int position) const {
  if (position >= Size())
    return Count();
  int run = RunAt(std::max(position, 0));
  if (!IsDark(run))
    ++run;
  return std::min(run, Count());
}

int TRowRuns::NextSet(int from) const {
  const int run = NextDarkRun(from);
  return run < Count() ? std::max(Start(run), std::max(from, 0)) : Size();
}

int TRowRuns::NextUnset(int from) const {
  from = std::max(from, 0);
  if (from >= Size())
    return Size();
  const int run = RunAt(from);
  return IsDark(run) ? End(run) : from;
}

bool TRowRuns::IsWhite(int start, int ending) const {
  if (ending <= start)
    return true;
  if (start < 0 || ending > Size())
    return false;
  const int run = RunAt(start);
  return !IsDark(run) && End(run) >= ending;
}

TRowRuns TRowRuns::Reversed() const {
  TRowRuns reversed;
  const int size = Size();
  if (size <= 0)
    return reversed;
  reversed.FEdges.clear();
  reversed.FEdges.reserve(FEdges.size() + 1);
  // The last run becomes the first: when it is dark, an empty white run
  // goes before it.
  reversed.FEdges.push_back(0);
  if (IsDark(Count() - 1))
    reversed.FEdges.push_back(0);
  // Edges in between, mirrored; the empty white run 0 of a row that begins
  // dark leaves no edge of its own.
  for (int i = Count() - 1; i >= 1; --i)
    if (FEdges[static_cast<std::size_t>(i)] > 0)
      reversed.FEdges.push_back(size - FEdges[static_cast<std::size_t>(i)]);
  reversed.FEdges.push_back(size);
  return reversed;
}

const std::vector<int> *TRowRuns::Notes(int work) const {
  for (const TNotes &notes : FNotes)
    if (notes.work == work)
      return &notes.numbers;
  return nullptr;
}

const std::vector<int> &TRowRuns::KeepNotes(int work, std::vector<int> notes) const {
  FNotes.push_front(TNotes{work, std::move(notes)});
  return FNotes.front().numbers;
}

} // namespace ruvqr::Common
