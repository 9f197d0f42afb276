/*
 * Stores numbers worked out from a row under a hash of the work number, the row's size and its
 * bits. The hash only narrows the search: find compares each candidate in full, so two rows that
 * share a key are still told apart. Each entry holds its own copy of the bits, so the row may
 * change or go away after keep.
 */
#include "RowNotes.h"

#include <algorithm>

namespace ruvqr {

namespace {

// The words of `row` that hold its bits (the vector may hold more).
std::size_t usedWords(const IBitArray &row) {
  // Rounds up: 32 bits need one word, 33 need two.
  return (static_cast<std::size_t>(row.Size()) + 31) / 32;
}

} // namespace

std::uint64_t TRowNotes::keyOf(int work, const IBitArray &row) {
  // FNV-1a over the work, the size and the used words.
  constexpr std::uint64_t PRIME = 1099511628211ULL;
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&](std::uint64_t value) {
    hash ^= value;
    hash *= PRIME;
  };
  mix(static_cast<std::uint32_t>(work));
  mix(static_cast<std::uint32_t>(row.Size()));
  const std::vector<std::uint32_t> &bits = row.Bits();
  const std::size_t words = std::min(usedWords(row), bits.size());
  for (std::size_t i = 0; i < words; ++i)
    mix(bits[i]);
  return hash;
}

bool TRowNotes::matches(const TEntry &entry, int work, const IBitArray &row) {
  // The cheap comparisons come first; the words are compared only when work and size agree.
  if (entry.work != work || entry.size != row.Size())
    return false;
  const std::vector<std::uint32_t> &bits = row.Bits();
  const std::size_t words = std::min(usedWords(row), bits.size());
  return entry.bits.size() == words &&
         std::equal(entry.bits.begin(), entry.bits.end(), bits.begin());
}

const std::vector<int> *TRowNotes::find(int work, const IBitArray &row) const {
  const auto [first, last] = FEntries.equal_range(keyOf(work, row));
  for (auto it = first; it != last; ++it)
    if (matches(it->second, work, row))
      return &it->second.notes;
  return nullptr;
}

// Adds an entry without looking for an equal one, so call find first. The returned reference
// survives later insertions, since rehashing an unordered_multimap does not move its elements.
const std::vector<int> &TRowNotes::keep(int work, const IBitArray &row, std::vector<int> notes) {
  const std::vector<std::uint32_t> &bits = row.Bits();
  const std::size_t words = std::min(usedWords(row), bits.size());
  TEntry entry{
      work, row.Size(),
      std::vector<std::uint32_t>(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(words)),
      std::move(notes)};
  return FEntries.emplace(keyOf(work, row), std::move(entry))->second.notes;
}

} // namespace ruvqr
