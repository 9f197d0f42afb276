#include "OneD/Code39Reader.h"

#include "OneD/CharacterLoop.h"

#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <climits>

namespace ruvqr::OneD {

const std::array<int, 44> TCode39Reader::CODE39_ENCODINGS{
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                             // U-Z
    0x085, 0x184, 0x0C4, 0x094, 0x0A8, 0x0A2, 0x08A, 0x02A};              // - . sp * $ / + %

namespace {

// The values of the check-character sum: the data characters in the order of
// the standard's table (the asterisk has no value).
constexpr std::string_view CHECK_DIGIT_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

} // namespace

int TCode39Reader::classifyElements(const std::array<int, 9> &counters) {
  int maxNarrowCounter = 0;
  int wideCounters = 0;
  do {
    int minCounter = INT_MAX;
    for (const int counter : counters)
      if (counter < minCounter && counter > maxNarrowCounter)
        minCounter = counter;
    maxNarrowCounter = minCounter;
    wideCounters = 0;
    int totalWideCountersWidth = 0;
    int pattern = 0;
    for (std::size_t i = 0; i < counters.size(); ++i) {
      if (counters[i] > maxNarrowCounter) {
        pattern |= 1 << (8 - i);
        ++wideCounters;
        totalWideCountersWidth += counters[i];
      }
    }
    if (wideCounters == 3) {
      // No wide element may be as wide as the other two together.
      for (std::size_t i = 0; i < counters.size() && wideCounters > 0; ++i) {
        if (counters[i] > maxNarrowCounter) {
          --wideCounters;
          if (counters[i] * 2 >= totalWideCountersWidth)
            return -1;
        }
      }
      return pattern;
    }
  } while (wideCounters > 3);
  return -1;
}

std::optional<std::pair<int, int>> TCode39Reader::findStartCharacter(const TRowRuns &runs) {
  const int patternStart = runs.NextSet(0);
  if (patternStart >= runs.Size())
    return std::nullopt;
  // No quiet zone is asked for before the start character.
  const auto range = findGuard(runs, patternStart, FCounters, [this](auto, int, int) {
    // The asterisk's wide elements are the 2nd, 5th and 7th: when any other
    // is as wide as one of them, the window cannot classify as the
    // asterisk, and the full classification is skipped.
    const auto &c = FCounters;
    const int narrowest = std::min({c[1], c[4], c[6]});
    const int widest = std::max({c[0], c[2], c[3], c[5], c[7], c[8]});
    return narrowest > widest && classifyElements(FCounters) == CODE39_ASTERISK;
  });
  if (!range)
    return std::nullopt;
  return std::make_pair((*range)[0], (*range)[1]);
}

std::string TCode39Reader::expandFullAscii(std::string_view encoded, std::string_view shifts) {
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    const std::size_t shift = shifts.find(c);
    if (shift == std::string_view::npos) {
      decoded.push_back(c);
      continue;
    }
    if (i + 1 >= encoded.size())
      return {};
    const char next = encoded[++i];
    int decodedChar = -1;
    switch (shift) {
    case 0: // $: control characters 1 to 26
      if (next >= 'A' && next <= 'Z')
        decodedChar = next - 64;
      break;
    case 1: // %: the remaining controls and punctuation
      if (next >= 'A' && next <= 'E')
        decodedChar = next - 38; // ESC FS GS RS US
      else if (next >= 'F' && next <= 'J')
        decodedChar = next - 11; // ; < = > ?
      else if (next >= 'K' && next <= 'O')
        decodedChar = next + 16; // [ \ ] ^ _
      else if (next >= 'P' && next <= 'T')
        decodedChar = next + 43; // { | } ~ DEL
      else if (next == 'U')
        decodedChar = 0;
      else if (next == 'V')
        decodedChar = '@';
      else if (next == 'W')
        decodedChar = '`';
      else if (next >= 'X' && next <= 'Z')
        decodedChar = 127;
      break;
    case 2: // /: punctuation
      if (next >= 'A' && next <= 'O')
        decodedChar = next - 32; // ! to /
      else if (next == 'Z')
        decodedChar = ':';
      break;
    default: // +: lower case
      if (next >= 'A' && next <= 'Z')
        decodedChar = next + 32;
      break;
    }
    if (decodedChar < 0)
      return {};
    decoded.push_back(static_cast<char>(decodedChar));
  }
  return decoded;
}

std::unique_ptr<TReadResult> TCode39Reader::decodeRow(int rowNumber, const IBitArray &,
                                                      const TRowRuns &runs, const TDecodeHints *) {
  FText.clear();
  // The start character, at least one character and the stop character
  // are nine runs each.
  if (runsFromFirstBar(runs) < 3 * 9)
    return nullptr;
  const auto start = findStartCharacter(runs);
  if (!start)
    return nullptr;
  int nextStart = runs.NextSet(start->second);
  const int end = runs.Size();

  const auto stopCharacter = readCharacters(
      runs, nextStart, FCounters, CODE39_ENCODINGS, CODE39_ALPHABET, '*',
      [this] { return classifyElements(FCounters); }, FText);
  if (!stopCharacter)
    return nullptr;
  FText.pop_back();
  const int lastStart = stopCharacter->start;
  const int lastPatternSize = stopCharacter->width;
  nextStart = stopCharacter->next;

  // White after the stop character: at least half its width, or the row's end.
  const int whiteSpaceAfterEnd = nextStart - lastStart - lastPatternSize;
  if (nextStart != end && whiteSpaceAfterEnd * 2 < lastPatternSize)
    return nullptr;

  if (checkDigitOn) {
    if (FText.empty())
      return nullptr;
    const std::size_t max = FText.size() - 1;
    int total = 0;
    for (std::size_t i = 0; i < max; ++i) {
      const std::size_t value = CHECK_DIGIT_ALPHABET.find(FText[i]);
      if (value == std::string_view::npos)
        return nullptr;
      total += static_cast<int>(value);
    }
    if (FText[max] != CHECK_DIGIT_ALPHABET[static_cast<std::size_t>(total % 43)])
      return nullptr;
    FText.resize(max);
  }

  if (FText.empty())
    return nullptr;
  // Characters are 12 to 15 modules wide (wide elements two to three
  // narrow ones).
  FLastSpan = TReadSpan{start->first, lastStart + lastPatternSize,
                        static_cast<float>(start->second - start->first) / 13.5f};

  std::string resultString;
  if (fullAsciiOn) {
    resultString = expandFullAscii(FText);
    if (resultString.empty())
      return nullptr;
  } else {
    resultString = FText;
  }

  const float left = static_cast<float>(start->first + start->second) / 2.0f;
  const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
  const float y = static_cast<float>(rowNumber);
  TResultPointArray points{TResultPointHelpers::CreateResultPoint(left, y),
                           TResultPointHelpers::CreateResultPoint(right, y)};
  return Identified(std::make_unique<TReadResult>(std::move(resultString), TBytes{},
                                                  std::move(points), TBarcodeFormat::CODE_39),
                    TSymbologyIdentifier::code39(checkDigitOn, false, fullAsciiOn));
}

} // namespace ruvqr::OneD
