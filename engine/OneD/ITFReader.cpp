#include "OneD/ITFReader.h"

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
// The end pattern as seen on the reversed row.
constexpr std::array<int, 3> ITF_END_MIRRORED{N, N, W};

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

// The first window of runs, first run black, that matches `pattern`: its
// start and the end of its last run.
std::optional<std::array<int, 2>> scanItfGuard(const TRowRuns &runs, int rowOffset,
                                               std::span<const int> pattern) {
  std::array<int, 4> storage{};
  return TOneDReader::findGuard(runs, rowOffset, std::span<int>(storage.data(), pattern.size()),
                                [pattern](std::span<const int> runs, int, int) {
                                  return TOneDReader::patternVariance(runs, pattern,
                                                                      MAX_INDIVIDUAL_VARIANCE) <
                                         MAX_AVG_VARIANCE;
                                });
}

// White before `startPattern` for the quiet zone, or up to the row's left edge
// when it is closer than that. Printed symbols have ten narrow widths; nine
// are asked for, since blur and the binarizer's threshold eat into the edge of
// a quiet zone printed at exactly its minimum.
constexpr int kQuietZoneNarrowWidths = 9;

bool quietZoneValid(const TRowRuns &runs, int startPattern, int narrowWidth) {
  const int quietCount = std::min(narrowWidth * kQuietZoneNarrowWidths, startPattern);
  if (quietCount <= 0)
    return quietCount == 0;
  // The white run that ends right before the pattern.
  const int before = runs.RunAt(startPattern - 1);
  return !TRowRuns::IsDark(before) && startPattern - runs.Start(before) >= quietCount;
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

} // namespace

std::optional<TITFReader::TRange> TITFReader::findStartRange(const TRowRuns &runs,
                                                             int &narrowWidth) const {
  const int first = runs.NextSet(0);
  if (first >= runs.Size())
    return std::nullopt;
  const auto range = scanItfGuard(runs, first, ITF_START);
  if (!range)
    return std::nullopt;
  narrowWidth = ((*range)[1] - (*range)[0]) >> 2;
  if (!quietZoneValid(runs, (*range)[0], narrowWidth))
    return std::nullopt;
  return range;
}

std::optional<TITFReader::TRange> TITFReader::findEndRange(const TRowRuns &runs,
                                                           int narrowWidth) const {
  const TRowRuns backwards = runs.Reversed();
  const int first = backwards.NextSet(0);
  if (first >= backwards.Size())
    return std::nullopt;
  const auto range = scanItfGuard(backwards, first, ITF_END_MIRRORED);
  if (!range || !quietZoneValid(backwards, (*range)[0], narrowWidth))
    return std::nullopt;
  return TRange{backwards.Size() - (*range)[1], backwards.Size() - (*range)[0]};
}

bool TITFReader::decodePairs(const TRowRuns &runs, int payloadStart, int payloadEnd,
                             std::string &text, TElementWidths &widths) {
  std::array<int, 10> counterDigitPair{};
  std::array<int, 5> counterBlack{};
  std::array<int, 5> counterWhite{};
  std::array<int, 2> sums{};   // narrow, wide
  std::array<int, 2> counts{}; // narrow, wide
  const auto addWidths = [&](int digit, std::span<const int> counters) {
    for (std::size_t k = 0; k < 5; ++k) {
      const std::size_t kind = ITF_DIGITS[static_cast<std::size_t>(digit)][k] == W ? 1 : 0;
      sums[kind] += counters[k];
      ++counts[kind];
    }
  };
  while (payloadStart < payloadEnd) {
    if (!recordPattern(runs, payloadStart, counterDigitPair))
      return false;
    for (std::size_t k = 0; k < 5; ++k) {
      counterBlack[k] = counterDigitPair[2 * k];
      counterWhite[k] = counterDigitPair[2 * k + 1];
    }
    const int first = matchItfDigit(counterBlack);
    if (first < 0)
      return false;
    text.push_back(static_cast<char>('0' + first));
    const int second = matchItfDigit(counterWhite);
    if (second < 0)
      return false;
    text.push_back(static_cast<char>('0' + second));
    addWidths(first, counterBlack);
    addWidths(second, counterWhite);
    for (const int counter : counterDigitPair)
      payloadStart += counter;
  }
  if (counts[0] == 0 || counts[1] == 0)
    return false;
  widths.narrow = static_cast<float>(sums[0]) / static_cast<float>(counts[0]);
  widths.wide = static_cast<float>(sums[1]) / static_cast<float>(counts[1]);
  return true;
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int rowNumber, const IBitArray &,
                                                   const TRowRuns &runs,
                                                   const TDecodeHints *hints) {
  // The start pattern and the ten runs of a digit pair at least.
  if (runsFromFirstBar(runs) < 4 + 10)
    return nullptr;
  int narrowWidth = 0;
  const auto startRange = findStartRange(runs, narrowWidth);
  if (!startRange)
    return nullptr;
  const auto endRange = findEndRange(runs, narrowWidth);
  if (!endRange)
    return nullptr;

  std::string text;
  text.reserve(20);
  TElementWidths widths;
  if (!decodePairs(runs, (*startRange)[1], (*endRange)[0], text, widths))
    return nullptr;
  // The start and end patterns must be drawn with the digits' element widths:
  // where a row enters a tilted symbol through its top or bottom edge, a few
  // bars of the data look like a start pattern after white, and the digits
  // after them are the tail of the number.
  const auto fits = [](int width, float expected) {
    return std::abs(static_cast<float>(width) - expected) <= 0.4f * expected + 1.0f;
  };
  if (!fits((*startRange)[1] - (*startRange)[0], 4.0f * widths.narrow) ||
      !fits((*endRange)[1] - (*endRange)[0], 2.0f * widths.narrow + widths.wide))
    return nullptr;

  const std::vector<std::int32_t> *listed = HintInts(hints, TDecodeHintType::ALLOWED_LENGTHS);
  std::span<const int> allowedLengths = STANDARD_LENGTHS;
  int maxAllowedLength = LONGEST_STANDARD_LENGTH;
  if (listed) {
    allowedLengths = *listed;
    maxAllowedLength = 0;
  }
  const int length = static_cast<int>(text.size());
  bool lengthOK = length > LONGEST_STANDARD_LENGTH;
  if (!lengthOK) {
    for (const int allowedLength : allowedLengths) {
      if (length == allowedLength) {
        lengthOK = true;
        break;
      }
      maxAllowedLength = std::max(maxAllowedLength, allowedLength);
    }
    if (!lengthOK && length > maxAllowedLength)
      lengthOK = true;
  }
  if (!lengthOK)
    return nullptr;

  const float y = static_cast<float>(rowNumber);
  TResultPointArray points{
      TResultPointHelpers::CreateResultPoint(static_cast<float>((*startRange)[1]), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>((*endRange)[0]), y)};
  if (const TResultPointCallback callback = HintCallback(hints)) {
    callback(points[0]);
    callback(points[1]);
  }
  // No check digit is validated: every digit read is data.
  return Identified(std::make_unique<TReadResult>(std::move(text), TBytes{}, std::move(points),
                                                  TBarcodeFormat::ITF),
                    TSymbologyIdentifier::itf(false, false));
}

} // namespace ruvqr::OneD
