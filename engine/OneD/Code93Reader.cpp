#include "OneD/Code93Reader.h"

#include "OneD/Code39Reader.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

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

std::string TCode93Reader::expandFullAscii(std::string_view encoded) {
  return TCode39Reader::expandFullAscii(encoded, "abcd");
}

std::optional<std::pair<int, int>> TCode93Reader::findStartCharacter(const IBitArray &row) {
  const int patternStart = row.getNextSet(0);
  if (patternStart >= row.Size())
    return std::nullopt;
  const auto range = findGuard(row, patternStart, FCounters, [this](auto, int, int) {
    return measureModules(FCounters) == CODE93_ASTERISK;
  });
  if (!range)
    return std::nullopt;
  return std::make_pair((*range)[0], (*range)[1]);
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int rowNumber, IBitArray &row,
                                                      const TDecodeHints *hints) {
  FText.clear();
  const auto start = findStartCharacter(row);
  if (!start)
    return nullptr;
  int nextStart = row.getNextSet(start->second);
  const int end = row.Size();

  char decodedChar = 0;
  int lastStart = 0;
  do {
    if (!recordPattern(row, nextStart, FCounters))
      return nullptr;
    const int pattern = measureModules(FCounters);
    if (pattern < 0)
      return nullptr;
    std::size_t index = 0;
    while (index < CODE93_ENCODINGS.size() && CODE93_ENCODINGS[index] != pattern)
      ++index;
    if (index == CODE93_ENCODINGS.size())
      return nullptr;
    decodedChar = CODE93_ALPHABET[index];
    FText.push_back(decodedChar);
    lastStart = nextStart;
    for (const int counter : FCounters)
      nextStart += counter;
    nextStart = row.getNextSet(nextStart);
  } while (decodedChar != '*');
  FText.pop_back();

  int lastPatternSize = 0;
  for (const int counter : FCounters)
    lastPatternSize += counter;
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
