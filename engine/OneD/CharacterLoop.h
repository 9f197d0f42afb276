#pragma once
// The character loop of the symbologies whose characters have a fixed
// number of runs and end at a stop character (Code 39, Code 93): run after
// run a character is measured, classified and looked up, until the stop
// character is read.

#include "Common/RowRuns.h"
#include "OneD/OneDReader.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ruvqr::OneD {

// Where the stop character lies: its first run and the position after its
// runs (the next bar, or the row's end).
struct TStopCharacter {
  int start = 0;
  int width = 0;
  int next = 0;
};

// Reads characters from bar `start` of a row with runs `runs` into `text` (the stop character
// `stop` included): the runs of each one go into `counters`, `classify()`
// gives its pattern (negative: none), entry i of `encodings` is the pattern
// of character i of `alphabet`. Nothing when a character is cut off by the
// row's end or matches no pattern.
template <class TClassify>
std::optional<TStopCharacter>
readCharacters(const TRowRuns &runs, int start, std::span<int> counters,
               std::span<const int> encodings, std::string_view alphabet, char stop,
               TClassify &&classify, std::string &text) {
  int nextStart = start;
  TStopCharacter last;
  char decodedChar = 0;
  do {
    if (!TOneDReader::recordPattern(runs, nextStart, counters))
      return std::nullopt;
    const int pattern = classify();
    if (pattern < 0)
      return std::nullopt;
    std::size_t index = 0;
    while (index < encodings.size() && encodings[index] != pattern)
      ++index;
    if (index == encodings.size() || index >= alphabet.size())
      return std::nullopt;
    decodedChar = alphabet[index];
    text.push_back(decodedChar);
    last.start = nextStart;
    last.width = 0;
    for (const int counter : counters)
      last.width += counter;
    nextStart = runs.NextSet(nextStart + last.width);
  } while (decodedChar != stop);
  last.next = nextStart;
  return last;
}

} // namespace ruvqr::OneD
