#include "OneD/ITFReader.h"

#include "OneD/WidestElements.h"

#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace ruvqr::OneD {

namespace {

constexpr int MAX_AVG_VARIANCE = 107;        // 0.42 of a module
constexpr int MAX_INDIVIDUAL_VARIANCE = 199; // 0.78 of a module

constexpr int N = 1; // narrow
constexpr int W = 3; // wide

constexpr std::array<int, 4> ITF_START{N, N, N, N};
constexpr std::array<int, 3> ITF_END{W, N, N};

constexpr std::array<std::array<int, 5>, 10> ITF_DIGITS{{
    {N, N, W, W, N}, // 0
    {W, N, N, N, W}, // 1
    {N, W, N, N, W}, // 2
    {W, W, N, N, N}, // 3
    {N, N, W, N, W}, // 4
    {W, N, W, N, N}, // 5
    {N, W, W, N, N}, // 6
    {N, N, N, W, W}, // 7
    {W, N, N, W, N}, // 8
    {N, W, N, W, N}, // 9
}};

// White beside a guard for the quiet zone, or up to the row's edge when it is
// closer than that. Printed symbols have ten narrow widths; nine are asked
// for, since blur and the binarizer's threshold eat into the edge of a quiet
// zone printed at exactly its minimum.
constexpr int kQuietZoneNarrowWidths = 9;

// Before dark run `firstBar`, `narrowWidths` narrow widths wide.
bool quietZoneBefore(const TRowRuns &runs, int firstBar, int narrowWidth, int narrowWidths) {
  const int guardStart = runs.Start(firstBar);
  const int quietCount = std::min(narrowWidth * narrowWidths, guardStart);
  if (quietCount <= 0)
    return quietCount == 0;
  return guardStart - runs.Start(firstBar - 1) >= quietCount;
}

// After dark run `lastBar`; with `toRowEnd` the row's end may close it early.
bool quietZoneAfter(const TRowRuns &runs, int lastBar, int narrowWidth, int narrowWidths,
                    bool toRowEnd) {
  const int guardEnd = runs.End(lastBar);
  const int fullWidth = narrowWidth * narrowWidths;
  const int quietCount = toRowEnd ? std::min(fullWidth, runs.Size() - guardEnd) : fullWidth;
  if (quietCount <= 0)
    return quietCount == 0;
  return lastBar + 1 < runs.Count() && runs.End(lastBar + 1) - guardEnd >= quietCount;
}

// The digit whose pattern best matches five widths, or -1.
int matchItfDigit(std::span<const int> counters) {
  int bestVariance = MAX_AVG_VARIANCE;
  int bestMatch = -1;
  for (std::size_t d = 0; d < ITF_DIGITS.size(); ++d) {
    const int variance =
        TOneDReader::patternVariance(counters, ITF_DIGITS[d], MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = static_cast<int>(d);
    }
  }
  return bestMatch;
}

// The digit whose two wide elements are the two widest of its five
// widths, clearly apart from the other three, or -1.
int widestItfDigit(std::span<const int> counters) {
  const int mask = widestElements(counters, 1, 5, 2);
  if (mask < 0)
    return -1;
  for (std::size_t d = 0; d < ITF_DIGITS.size(); ++d) {
    int digitMask = 0;
    for (std::size_t k = 0; k < 5; ++k)
      if (ITF_DIGITS[d][k] == W)
        digitMask |= 1 << (4 - k);
    if (digitMask == mask)
      return static_cast<int>(d);
  }
  return -1;
}

// The end pattern by rank: a bar, then a space and a bar both clearly
// narrower than it.
bool widestEnd(std::span<const int> counters) {
  const float limit = WIDEST_ELEMENTS_MARGIN * static_cast<float>(counters[0]);
  return static_cast<float>(counters[1]) <= limit && static_cast<float>(counters[2]) <= limit;
}

// The shortest and longest digit pair by the Widest rule, in narrow widths
// of the start pattern: six narrow and four wide elements are 14 (wide
// twice narrow) to 18 (three times) narrow widths, less and more by what
// blur and the binarizer's edges make of a start pattern of four narrow
// elements.
constexpr int SHORTEST_PAIR_NARROW_WIDTHS = 12;
constexpr int LONGEST_PAIR_NARROW_WIDTHS = 24;

// Whether a text of `length` digits is accepted: one of ALLOWED_LENGTHS
// (default STANDARD_LENGTHS) or longer than all of them and than
// LONGEST_STANDARD_LENGTH.
bool lengthAllowed(int length, const TDecodeHints *hints) {
  const std::vector<std::int32_t> *listed = HintInts(hints, TDecodeHintType::ALLOWED_LENGTHS);
  const std::span<const int> allowedLengths =
      listed ? std::span<const int>(*listed) : std::span<const int>(TITFReader::STANDARD_LENGTHS);
  if (length > TITFReader::LONGEST_STANDARD_LENGTH)
    return true;
  int maxAllowedLength = listed ? 0 : TITFReader::LONGEST_STANDARD_LENGTH;
  for (const int allowedLength : allowedLengths) {
    if (length == allowedLength)
      return true;
    maxAllowedLength = std::max(maxAllowedLength, allowedLength);
  }
  return length > maxAllowedLength;
}

} // namespace

bool TITFReader::decodePairs(const TRowRuns &runs, int firstRun, int narrowWidth,
                             bool quietToRowEnd, TWidthRule rule, std::string &text,
                             TElementWidths &widths, TRange &endRange) {
  const bool byPattern = rule == TWidthRule::Pattern;
  const int quietWidths = byPattern ? kQuietZoneNarrowWidths : QUIET_ZONE_WIDEST_RULE;
  std::array<int, 10> counterDigitPair{};
  std::array<int, 5> counterBlack{};
  std::array<int, 5> counterWhite{};
  std::array<int, 3> counterEnd{};
  std::array<int, 2> sums{};   // narrow, wide
  std::array<int, 2> counts{}; // narrow, wide
  const auto addWidths = [&](int digit, std::span<const int> counters) {
    for (std::size_t k = 0; k < 5; ++k) {
      const std::size_t kind = ITF_DIGITS[static_cast<std::size_t>(digit)][k] == W ? 1 : 0;
      sums[kind] += counters[k];
      ++counts[kind];
    }
  };
  int run = firstRun;
  for (;;) {
    // The end pattern, then white to the quiet zone's width or the row's end.
    if (recordRuns(runs, run, counterEnd) &&
        (byPattern ? TOneDReader::patternVariance(counterEnd, ITF_END, MAX_INDIVIDUAL_VARIANCE) <
                         MAX_AVG_VARIANCE
                   : widestEnd(counterEnd)) &&
        quietZoneAfter(runs, run + 2, narrowWidth, quietWidths, quietToRowEnd)) {
      endRange = {runs.Start(run), runs.End(run + 2)};
      break;
    }
    if (!recordRuns(runs, run, counterDigitPair) || run + 10 >= runs.Count())
      return false;
    for (std::size_t k = 0; k < 5; ++k) {
      counterBlack[k] = counterDigitPair[2 * k];
      counterWhite[k] = counterDigitPair[2 * k + 1];
    }
    if (!byPattern) {
      int pairWidth = 0;
      for (const int counter : counterDigitPair)
        pairWidth += counter;
      if (pairWidth < SHORTEST_PAIR_NARROW_WIDTHS * narrowWidth ||
          pairWidth > LONGEST_PAIR_NARROW_WIDTHS * narrowWidth)
        return false;
    }
    const int first = byPattern ? matchItfDigit(counterBlack) : widestItfDigit(counterBlack);
    if (first < 0)
      return false;
    const int second = byPattern ? matchItfDigit(counterWhite) : widestItfDigit(counterWhite);
    if (second < 0)
      return false;
    text.push_back(static_cast<char>('0' + first));
    text.push_back(static_cast<char>('0' + second));
    addWidths(first, counterBlack);
    addWidths(second, counterWhite);
    run += 10;
  }
  if (counts[0] == 0 || counts[1] == 0)
    return false;
  widths.narrow = static_cast<float>(sums[0]) / static_cast<float>(counts[0]);
  widths.wide = static_cast<float>(sums[1]) / static_cast<float>(counts[1]);
  return true;
}

bool TITFReader::readFromStart(const TRowRuns &runs, int firstBar, bool quietToRowEnd,
                               TWidthRule rule, const TDecodeHints *hints, TSymbolRead &read) {
  read.start = {runs.Start(firstBar), runs.End(firstBar + 3)};
  const int narrowWidth = (read.start[1] - read.start[0]) >> 2;
  const int quietWidths =
      rule == TWidthRule::Pattern ? kQuietZoneNarrowWidths : QUIET_ZONE_WIDEST_RULE;
  if (!quietZoneBefore(runs, firstBar, narrowWidth, quietWidths))
    return false;
  read.text.clear();
  TElementWidths widths;
  if (!decodePairs(runs, firstBar + 4, narrowWidth, quietToRowEnd, rule, read.text, widths,
                   read.end))
    return false;
  // The start and end patterns must be drawn with the digits' element widths:
  // where a row enters a tilted symbol through its top or bottom edge, a few
  // bars of the data look like a start pattern after white, and the digits
  // after them are the tail of the number.
  const auto fits = [](int width, float expected) {
    return std::abs(static_cast<float>(width) - expected) <= 0.4f * expected + 1.0f;
  };
  return fits(read.start[1] - read.start[0], 4.0f * widths.narrow) &&
         fits(read.end[1] - read.end[0], 2.0f * widths.narrow + widths.wide) &&
         lengthAllowed(static_cast<int>(read.text.size()), hints);
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int rowNumber, const IBitArray &,
                                                   const TRowRuns &runs,
                                                   const TDecodeHints *hints) {
  return readRow(rowNumber, runs, TWidthRule::Pattern, hints);
}

std::unique_ptr<TReadResult> TITFReader::decodeAveragedRow(int rowNumber, const IBitArray &row,
                                                           const TRowRuns &runs,
                                                           const TDecodeHints *hints) {
  if (auto result = decodeRow(rowNumber, row, runs, hints))
    return result;
  return readRow(rowNumber, runs, TWidthRule::Widest, hints);
}

std::unique_ptr<TReadResult> TITFReader::readRow(int rowNumber, const TRowRuns &runs,
                                                 TWidthRule rule, const TDecodeHints *hints) {
  // The start pattern, the ten runs of a digit pair and the end pattern at
  // least.
  if (runsFromFirstBar(runs) < 4 + 10 + 3)
    return nullptr;
  // Every start pattern with its quiet zone is tried in turn, from the left:
  // printed text or other marks beside the symbol hold look-alikes of both
  // guards, and the digits are read from each up to the first end pattern
  // with its quiet zone. The row's end may close that quiet zone early (a
  // symbol cut off by the frame) only after the row's first start pattern;
  // past other marks the whole quiet zone is asked for. A line that crosses
  // a symbol at a slant leaves it through the ends of its bars: the last bar,
  // space and bar before the white can pass for the end pattern, and the
  // white can reach the frame's edge sooner than the quiet zone would end.
  const int lastStartBar = runs.Count() - 4 - 10 - 3;
  std::array<int, 4> counterStart{};
  TSymbolRead read;
  bool firstStart = true;
  bool found = false;
  for (int bar = runs.NextDarkRun(0); bar <= lastStartBar && !found; bar += 2) {
    recordRuns(runs, bar, counterStart);
    if (TOneDReader::patternVariance(counterStart, ITF_START, MAX_INDIVIDUAL_VARIANCE) >=
        MAX_AVG_VARIANCE)
      continue;
    found = readFromStart(runs, bar, firstStart, rule, hints, read);
    firstStart = false;
  }
  if (!found)
    return nullptr;

  const float y = static_cast<float>(rowNumber);
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(static_cast<float>(read.start[1]), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>(read.end[0]), y)};
  if (const TResultPointCallback callback = HintCallback(hints)) {
    callback(points[0]);
    callback(points[1]);
  }
  // No check digit is validated: every digit read is data.
  return Identified(std::make_unique<TReadResult>(std::move(read.text), TBytes{}, std::move(points),
                                                  TBarcodeFormat::ITF),
                    TSymbologyIdentifier::itf(false, false));
}

} // namespace ruvqr::OneD
