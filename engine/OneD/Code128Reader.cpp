#include "OneD/Code128Reader.h"

#include "GS1/ElementStrings.h"
#include "ResultIdentification.h"
#include "SymbologyIdentifier.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ruvqr::OneD {

namespace {

constexpr int MAX_AVG_VARIANCE = 64;         // 0.25 of a module
constexpr int MAX_INDIVIDUAL_VARIANCE = 179; // 0.7 of a module

constexpr int CODE_SHIFT = 98;
constexpr int CODE_CODE_C = 99;
constexpr int CODE_CODE_B = 100;
constexpr int CODE_CODE_A = 101;
constexpr int CODE_FNC_1 = 102;
constexpr int CODE_FNC_2 = 97;
constexpr int CODE_FNC_3 = 96;
constexpr int CODE_FNC_4_A = 101;
constexpr int CODE_FNC_4_B = 100;
constexpr int CODE_START_A = 103;
constexpr int CODE_START_B = 104;
constexpr int CODE_START_C = 105;
constexpr int CODE_STOP = 106;

// Widths as six (seven for the stop) digits, value 0 first.
constexpr std::array<const char *, 107> PATTERN_TEXT{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

void appendCodePoint(std::string &text, unsigned codePoint) {
  if (codePoint < 0x80) {
    text.push_back(static_cast<char>(codePoint));
  } else {
    text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// Removes the last character (one UTF-8 sequence) of `text`.
void removeLastCharacter(std::string &text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0) != 0x80)
      break;
  }
}

} // namespace

const std::array<std::array<int, 7>, 107> &TCode128Reader::SYMBOL_PATTERNS() {
  static const std::array<std::array<int, 7>, 107> patterns = [] {
    std::array<std::array<int, 7>, 107> table{};
    for (std::size_t v = 0; v < table.size(); ++v)
      for (std::size_t i = 0; PATTERN_TEXT[v][i] != '\0'; ++i)
        table[v][i] = PATTERN_TEXT[v][i] - '0';
    return table;
  }();
  return patterns;
}

std::optional<TCode128Reader::TStartCode> TCode128Reader::locateStartCode(const TRowRuns &runs) {
  const int patternStart = runs.NextSet(0);
  if (patternStart >= runs.Size())
    return std::nullopt;
  const auto &patterns = SYMBOL_PATTERNS();
  std::array<int, 6> counters{};
  int bestMatch = -1;
  // The window's first run: findGuard moves on by a bar and a space.
  int windowRun = runs.RunAt(patternStart) - 2;
  const auto range =
      findGuard(runs, patternStart, counters, [&](std::span<const int> window, int start, int end) {
        windowRun += 2;
        // The quiet zone before the start, half its width, is the cheaper
        // test and comes first: the white run before the window's bar
        // must hold it.
        if (std::max(0, start - (end - start) / 2) < runs.Start(windowRun - 1))
          return false;
        int bestVariance = MAX_AVG_VARIANCE;
        bestMatch = -1;
        for (int code = CODE_START_A; code <= CODE_START_C; ++code) {
          const int variance = patternVariance(window, patterns[static_cast<std::size_t>(code)],
                                               MAX_INDIVIDUAL_VARIANCE);
          if (variance < bestVariance) {
            bestVariance = variance;
            bestMatch = code;
          }
        }
        return bestMatch >= 0;
      });
  if (!range)
    return std::nullopt;
  return TStartCode{(*range)[0], (*range)[1], bestMatch};
}

int TCode128Reader::matchCharacter(const TRowRuns &runs, std::array<int, 6> &counters,
                                   int position) {
  if (!recordPattern(runs, position, counters))
    return -1;
  const auto &patterns = SYMBOL_PATTERNS();
  int bestVariance = MAX_AVG_VARIANCE;
  int bestMatch = -1;
  for (std::size_t d = 0; d < patterns.size(); ++d) {
    const int variance = patternVariance(counters, patterns[d], MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = static_cast<int>(d);
    }
  }
  return bestMatch;
}

std::unique_ptr<TReadResult> TCode128Reader::decodeRow(int rowNumber, const IBitArray &,
                                                       const TRowRuns &runs,
                                                       const TDecodeHints *hints) {
  // The start code, at least one character and the stop code (read by its
  // first six runs) are six runs each.
  if (runsFromFirstBar(runs) < 3 * 6)
    return nullptr;
  const bool convertFNC1 = HasHint(hints, TDecodeHintType::ASSUME_GS1);
  const auto startCode = locateStartCode(runs);
  if (!startCode)
    return nullptr;

  TBytes rawCodes;
  rawCodes.reserve(20);
  rawCodes.push_back(static_cast<std::uint8_t>(startCode->value));

  int codeSet = startCode->value == CODE_START_A   ? CODE_CODE_A
                : startCode->value == CODE_START_B ? CODE_CODE_B
                                                   : CODE_CODE_C;
  bool done = false;
  bool isNextShifted = false;
  std::string text;
  text.reserve(20);
  int lastStart = startCode->start;
  int nextStart = startCode->end;
  std::array<int, 6> counters{};
  int lastCode = 0;
  int code = 0;
  int checksumTotal = startCode->value;
  int multiplier = 0;
  bool lastCharacterWasPrintable = true;
  bool upperMode = false;
  bool shiftUpperMode = false;
  // Where FNC1 stood: its position among the symbol characters decides the
  // symbology identifier; where it fell in the text (when it left no trace
  // there) lets the GS1 data be split all the same.
  TFnc1Position fnc1Position = TFnc1Position::None;
  std::vector<std::size_t> droppedFnc1;

  while (!done) {
    const bool unshift = isNextShifted;
    isNextShifted = false;
    lastCode = code;
    code = matchCharacter(runs, counters, nextStart);
    if (code < 0)
      return nullptr;
    rawCodes.push_back(static_cast<std::uint8_t>(code));
    if (code != CODE_STOP) {
      lastCharacterWasPrintable = true;
      ++multiplier;
      checksumTotal += multiplier * code;
    }
    lastStart = nextStart;
    for (const int counter : counters)
      nextStart += counter;
    if (code == CODE_START_A || code == CODE_START_B || code == CODE_START_C)
      return nullptr;

    // One FNC4 shifts the next character into 128..255; a pair latches that.
    const bool extended = upperMode != shiftUpperMode;
    const auto handleFNC4 = [&] {
      if (!upperMode && shiftUpperMode) {
        upperMode = true;
        shiftUpperMode = false;
      } else if (upperMode && shiftUpperMode) {
        upperMode = false;
        shiftUpperMode = false;
      } else {
        shiftUpperMode = true;
      }
    };
    const auto handleFNC1 = [&] {
      // rawCodes holds the start code and the characters so far, this one
      // included: FNC1 is first after the start code, or second after one
      // letter or two digits.
      if (rawCodes.size() == 2 && fnc1Position == TFnc1Position::None)
        fnc1Position = TFnc1Position::First;
      else if (rawCodes.size() == 3 && fnc1Position == TFnc1Position::None &&
               ((text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                 std::isdigit(static_cast<unsigned char>(text[1]))) ||
                (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])))))
        fnc1Position = TFnc1Position::Second;
      if (!convertFNC1) {
        droppedFnc1.push_back(text.size());
        return;
      }
      if (text.empty())
        text += "]C1";
      else
        text.push_back(static_cast<char>(29));
    };

    if (codeSet == CODE_CODE_A && code < 96) {
      const int base = code < 64 ? code + 32 : code - 64;
      appendCodePoint(text, static_cast<unsigned>(extended ? base + 128 : base));
      shiftUpperMode = false;
    } else if (codeSet == CODE_CODE_B && code < 96) {
      appendCodePoint(text, static_cast<unsigned>(extended ? code + 160 : code + 32));
      shiftUpperMode = false;
    } else if (codeSet == CODE_CODE_C && code < 100) {
      if (code < 10)
        text.push_back('0');
      text += std::to_string(code);
    } else {
      if (code != CODE_STOP)
        lastCharacterWasPrintable = false;
      switch (code) {
      case CODE_FNC_1:
        handleFNC1();
        break;
      case CODE_FNC_2:
      case CODE_FNC_3:
        break;
      case CODE_SHIFT: // only reached in code sets A and B
        isNextShifted = true;
        codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
        break;
      case CODE_CODE_C:
        codeSet = CODE_CODE_C;
        break;
      case CODE_CODE_B: // FNC4 in code set B
        if (codeSet == CODE_CODE_B)
          handleFNC4();
        else
          codeSet = CODE_CODE_B;
        break;
      case CODE_CODE_A: // FNC4 in code set A
        if (codeSet == CODE_CODE_A)
          handleFNC4();
        else
          codeSet = CODE_CODE_A;
        break;
      case CODE_STOP:
        done = true;
        break;
      default:
        break;
      }
    }
    if (unshift)
      codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
  }

  // The stop pattern's final bar, then a quiet zone of half a character.
  const int lastPatternSize = nextStart - lastStart;
  nextStart = runs.NextUnset(nextStart);
  if (!runs.IsWhite(nextStart, std::min(runs.Size(), nextStart + (nextStart - lastStart) / 2)))
    return nullptr;

  checksumTotal -= multiplier * lastCode;
  if (checksumTotal % 103 != lastCode)
    return nullptr;

  // A check character of value 102 was taken for FNC1 on its way through
  // the loop: it leaves no separator (nor a split of the GS1 data) behind.
  if (lastCode == CODE_FNC_1) {
    if (!convertFNC1) {
      if (!droppedFnc1.empty())
        droppedFnc1.pop_back();
    } else if (text == "]C1") {
      text.clear();
    } else if (!text.empty() && text.back() == static_cast<char>(29)) {
      text.pop_back();
    }
  }
  if (text.empty())
    return nullptr;
  // The check character is not part of the text.
  if (lastCharacterWasPrintable) {
    if (codeSet == CODE_CODE_C) {
      text.resize(text.size() >= 2 ? text.size() - 2 : 0);
    } else {
      removeLastCharacter(text);
    }
  }

  // Characters are 11 modules wide.
  FLastSpan = TReadSpan{startCode->start, nextStart,
                        static_cast<float>(startCode->end - startCode->start) / 11.0f};

  const float left = static_cast<float>(startCode->start + startCode->end) / 2.0f;
  const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
  const float y = static_cast<float>(rowNumber);
  TResultPointArray points{TResultPointHelpers::CreateResultPoint(left, y),
                           TResultPointHelpers::CreateResultPoint(right, y)};
  if (const TResultPointCallback callback = HintCallback(hints)) {
    callback(points[0]);
    callback(points[1]);
  }
  std::string elementString = convertFNC1 && text.starts_with("]C1") ? text.substr(3) : text;
  for (auto offset = droppedFnc1.rbegin(); offset != droppedFnc1.rend(); ++offset)
    if (*offset > 0 && *offset < elementString.size())
      elementString.insert(*offset, 1, GS1::GROUP_SEPARATOR);
  auto result = std::make_unique<TReadResult>(std::move(text), std::move(rawCodes),
                                              std::move(points), TBarcodeFormat::CODE_128);
  IdentifyResult(*result, TSymbologyIdentifier::code128(fnc1Position), elementString);
  return result;
}

} // namespace ruvqr::OneD
