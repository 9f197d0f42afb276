#include "OneD/Code93Reader.h"

#include "OneD/CharacterLoop.h"

#include "OneD/Code39Reader.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <cstdint>

namespace ruvqr::OneD {

const std::array<int, 48> TCode93Reader::CODE93_ENCODINGS{
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, // 0-9
    0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, // A-J
    0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, // K-T
    0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                             // U-Z
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                      // - . sp $ / + %
    0x126, 0x1DA, 0x1D6, 0x132, 0x15E};                                   // ($) (%) (/) (+) *

namespace {

// True when the character at `checkPosition` is the weighted modulo-47 sum of
// the characters before it, weights 1, 2, ... maxWeight from the right.
bool verifyCheckCharacter(std::string_view text, std::size_t checkPosition, int maxWeight) {
  int weight = 1;
  int total = 0;
  for (std::size_t i = checkPosition; i-- > 0;) {
    total += weight * static_cast<int>(TCode93Reader::CODE93_ALPHABET.find(text[i]));
    if (++weight > maxWeight)
      weight = 1;
  }
  return text[checkPosition] ==
         TCode93Reader::CODE93_ALPHABET[static_cast<std::size_t>(total % 47)];
}

} // namespace

int TCode93Reader::measureModules(const std::array<int, 6> &counters) {
  int sum = 0;
  for (const int counter : counters)
    sum += counter;
  if (sum <= 0)
    return -1;
  int pattern = 0;
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const int scaled = static_cast<int>((static_cast<std::int64_t>(counters[i]) << 8) * 9 / sum);
    int scaledUnshifted = scaled >> 8;
    if ((scaled & 0xFF) > 0x7F)
      ++scaledUnshifted;
    if (scaledUnshifted < 1 || scaledUnshifted > 4)
      return -1;
    for (int j = 0; j < scaledUnshifted; ++j)
      pattern = (pattern << 1) | ((i & 1) == 0 ? 1 : 0);
  }
  return pattern;
}

int TCode93Reader::measureEdges(const std::array<int, 6> &counters) {
  // Distances 2 to 8 modules; index = the four distances in base 8.
  static const std::array<std::int8_t, 4096> byDistances = [] {
    std::array<std::int8_t, 4096> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < CODE93_ENCODINGS.size(); ++i) {
      std::array<int, 6> widths{};
      std::size_t run = 0;
      for (int bit = 8; bit >= 0; --bit) {
        ++widths[run];
        if (bit > 0 &&
            ((CODE93_ENCODINGS[i] >> bit) & 1) != ((CODE93_ENCODINGS[i] >> (bit - 1)) & 1))
          ++run;
      }
      int index = 0;
      for (std::size_t j = 0; j < 4; ++j)
        index = index * 8 + widths[j] + widths[j + 1] - 1;
      table[static_cast<std::size_t>(index)] = static_cast<std::int8_t>(i);
    }
    return table;
  }();
  int sum = 0;
  for (const int counter : counters)
    sum += counter;
  if (sum <= 0)
    return -1;
  int index = 0;
  for (std::size_t j = 0; j < 4; ++j) {
    const std::int64_t pair = counters[j] + counters[j + 1];
    // Rounded to whole modules of the character's nine.
    const int modules = static_cast<int>((pair * 18 + sum) / (2 * sum));
    if (modules < 2 || modules > 8)
      return -1;
    index = index * 8 + modules - 1;
  }
  const int entry = byDistances[static_cast<std::size_t>(index)];
  return entry < 0 ? -1 : CODE93_ENCODINGS[static_cast<std::size_t>(entry)];
}

bool TCode93Reader::mayBeAsterisk(const std::array<int, 6> &counters) {
  // measureModules gives the fifth run 4 modules from 3.5 of the nine on,
  // and the first two 1 module each below 1.5; measureEdges needs the last
  // two distances (fourth and fifth runs; third and fourth) to round to 5
  // and 2 modules, which leaves the fifth run over 2 of the nine, and the
  // first distance to round to 2, below 2.5.
  const std::int64_t sum = static_cast<std::int64_t>(counters[0]) + counters[1] + counters[2] +
                           counters[3] + counters[4] + counters[5];
  return 9 * static_cast<std::int64_t>(counters[4]) > 2 * sum &&
         18 * (static_cast<std::int64_t>(counters[0]) + counters[1]) < 6 * sum;
}

int TCode93Reader::classify() const {
  // Every character is nine modules: its pattern has nine bits.
  static const std::array<bool, 512> isEncoding = [] {
    std::array<bool, 512> table{};
    for (const int encoding : CODE93_ENCODINGS)
      table[static_cast<std::size_t>(encoding)] = true;
    return table;
  }();
  const auto known = [](int pattern) {
    return pattern >= 0 && pattern < 512 && isEncoding[static_cast<std::size_t>(pattern)];
  };
  if (FEdgesFirst) {
    const int pattern = measureEdges(FCounters);
    return pattern >= 0 ? pattern : measureModules(FCounters);
  }
  const int pattern = measureModules(FCounters);
  return known(pattern) ? pattern : measureEdges(FCounters);
}

std::string TCode93Reader::expandFullAscii(std::string_view encoded) {
  return TCode39Reader::expandFullAscii(encoded, "abcd");
}

std::optional<std::pair<int, int>> TCode93Reader::findStartCharacter(const TRowRuns &runs) {
  const int patternStart = runs.NextSet(0);
  if (patternStart >= runs.Size())
    return std::nullopt;
  const auto range = findGuard(runs, patternStart, FCounters, [this](auto, int, int) {
    return mayBeAsterisk(FCounters) && classify() == CODE93_ASTERISK;
  });
  if (!range)
    return std::nullopt;
  return std::make_pair((*range)[0], (*range)[1]);
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int rowNumber, const IBitArray &,
                                                      const TRowRuns &runs,
                                                      const TDecodeHints *hints) {
  FEdgesFirst = false;
  FText.clear();
  FReachedStop = false;
  // The start character, at least one character, the two check characters
  // and the stop character are six runs each.
  if (runsFromFirstBar(runs) < 5 * 6)
    return nullptr;
  if (auto result = decodeRowOnce(rowNumber, runs, hints))
    return result;
  // A row whose characters all classified, but into a text the check
  // characters refuse, is read once more by the edge distances: narrow
  // bars blurred by a pixel turn runs of one module into two while the
  // edge distances hold.
  if (!FReachedStop)
    return nullptr;
  FEdgesFirst = true;
  auto result = decodeRowOnce(rowNumber, runs, hints);
  FEdgesFirst = false;
  return result;
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRowOnce(int rowNumber, const TRowRuns &runs,
                                                          const TDecodeHints *hints) {
  FText.clear();
  FReachedStop = false;
  const auto start = findStartCharacter(runs);
  if (!start)
    return nullptr;
  int nextStart = runs.NextSet(start->second);
  const int end = runs.Size();

  const auto stopCharacter = readCharacters(
      runs, nextStart, FCounters, CODE93_ENCODINGS, CODE93_ALPHABET, '*',
      [this] { return classify(); }, FText);
  if (!stopCharacter)
    return nullptr;
  FText.pop_back();
  FReachedStop = true;
  const int lastStart = stopCharacter->start;
  const int lastPatternSize = stopCharacter->width;
  nextStart = stopCharacter->next;

  // The termination bar must follow the stop character.
  if (nextStart == end)
    return nullptr;

  if (FText.size() < 2)
    return nullptr;
  if (!verifyCheckCharacter(FText, FText.size() - 2, 20) ||
      !verifyCheckCharacter(FText, FText.size() - 1, 15))
    return nullptr;
  FText.resize(FText.size() - 2);

  std::string resultString = expandFullAscii(FText);
  if (resultString.empty())
    return nullptr;
  // Characters are 9 modules wide; the symbol ends after its termination
  // bar.
  FLastSpan = TReadSpan{start->first, runs.NextUnset(nextStart),
                        static_cast<float>(start->second - start->first) / 9.0f};

  const float left = static_cast<float>((start->first + start->second) / 2);
  const float right = static_cast<float>(lastStart + lastPatternSize / 2);
  const float y = static_cast<float>(rowNumber);
  TResultPointArray points{TResultPointHelpers::CreateResultPoint(left, y),
                           TResultPointHelpers::CreateResultPoint(right, y)};
  if (const TResultPointCallback callback = HintCallback(hints)) {
    callback(points[0]);
    callback(points[1]);
  }
  return Identified(std::make_unique<TReadResult>(std::move(resultString), TBytes{},
                                                  std::move(points), TBarcodeFormat::CODE_93),
                    TSymbologyIdentifier::code93());
}

} // namespace ruvqr::OneD
