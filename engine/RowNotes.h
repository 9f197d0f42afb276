#pragma once
// Numbers a linear reader works out from the bits of a row, kept for the
// other readers of the same bitmap that are given the same bits: the
// EAN-13, EAN-8 and UPC-E readers all look for the same start guards on the
// same rows and lines, and the first one to do it leaves what it found for
// the others. Entries are found by the bits themselves (compared in full),
// so a row, its reversed copy or a slanted line each have their own.

#include "Common/BitArray.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ruvqr {

class TRowNotes {
public:
  // The notes kept for `work` (a number of the reader's choosing) on the
  // bits of `row`; nullptr when none are kept yet.
  const std::vector<int> *find(int work, const IBitArray &row) const;
  // Keeps `notes` for `work` on the bits of `row` and returns the kept copy.
  const std::vector<int> &keep(int work, const IBitArray &row, std::vector<int> notes);

private:
  struct TEntry {
    int work;
    int size;
    std::vector<std::uint32_t> bits;
    std::vector<int> notes;
  };
  static std::uint64_t keyOf(int work, const IBitArray &row);
  static bool matches(const TEntry &entry, int work, const IBitArray &row);
  std::unordered_multimap<std::uint64_t, TEntry> FEntries;
};

} // namespace ruvqr
