#include "Datamatrix/Internal/DecodedBitStreamParser.h"

#include "BitSource.h"
#include "Exceptions.h"
#include "SymbologyIdentifier.h"
#include "TextDecoder.h"

#include <array>
#include <string>

namespace ruvqr::Datamatrix::Internal {

namespace {

enum class TMode { Pad, Ascii, C40, Text, AnsiX12, Edifact, Base256 };

constexpr int groupSeparator = 29;
constexpr int recordSeparator = 30;
constexpr int endOfTransmission = 4;

// Appends the character with this code (0 .. 255) as UTF-8.
void appendCode(std::string &text, int code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// C40 and Text basic sets: 3 is space, 4 .. 13 the digits, 14 .. 39 the
// letters (capitals in C40, small in Text). 0 .. 2 are the shifts.
int basicChar(int value, bool text) {
  if (value == 3)
    return ' ';
  if (value < 14)
    return '0' + (value - 4);
  return (text ? 'a' : 'A') + (value - 14);
}

// Shift 2 of C40 and Text: punctuation 33 .. 47, 58 .. 64, 91 .. 95.
int shift2Char(int value) {
  if (value < 15)
    return 33 + value;
  if (value < 22)
    return 58 + (value - 15);
  return 91 + (value - 22);
}

// Shift 3 of Text: ` then the capitals, then 123 .. 127.
int textShift3Char(int value) {
  if (value == 0)
    return 96;
  if (value < 27)
    return 'A' + (value - 1);
  return 123 + (value - 27);
}

struct TParserState {
  explicit TParserState(const TBytes &bytes) : bits(bytes) { text.reserve(100); }
  TBitSource bits;
  std::string text;
  std::string trailer;
  std::shared_ptr<IByteSegments> byteSegments;
};

// Codeword 233 and the three codewords after it.
constexpr std::size_t structuredAppendHeaderSize = 4;

bool asciiSegment(TParserState &state, TMode &mode) {
  bool upperShift = false;
  TBitSource &bits = state.bits;
  std::string &text = state.text;
  while (bits.available() > 0) {
    const int oneByte = bits.readBits(8);
    if (oneByte == 0)
      return false;
    if (oneByte <= 128) {
      appendCode(text, upperShift ? oneByte - 1 + 128 : oneByte - 1);
      mode = TMode::Ascii;
      return true;
    }
    if (oneByte == 129) {
      mode = TMode::Pad;
      return true;
    }
    if (oneByte <= 229) {
      const int value = oneByte - 130;
      if (value < 10)
        text += '0';
      text += std::to_string(value);
      continue;
    }
    switch (oneByte) {
    case 230:
      mode = TMode::C40;
      return true;
    case 231:
      mode = TMode::Base256;
      return true;
    case 232: // FNC1
      text += static_cast<char>(groupSeparator);
      break;
    case 233: // structured append anywhere but first: no header to skip
    case 234: // reader programming
      break;
    case 235:
      upperShift = true;
      break;
    case 236: // Macro 05
    case 237: // Macro 06
      text += "[)>";
      text += static_cast<char>(recordSeparator);
      text += oneByte == 236 ? "05" : "06";
      text += static_cast<char>(groupSeparator);
      state.trailer.insert(
          0, std::string{static_cast<char>(recordSeparator), static_cast<char>(endOfTransmission)});
      break;
    case 238:
      mode = TMode::AnsiX12;
      return true;
    case 239:
      mode = TMode::Text;
      return true;
    case 240:
      mode = TMode::Edifact;
      return true;
    case 254: // unlatch: only valid as the last codeword
      if (bits.available() != 0)
        return false;
      break;
    default: // ECI and reserved values
      return false;
    }
  }
  return true;
}

// Where the first FNC1 (codeword 232) stands: first (or fifth, after a
// structured-append header of four codewords), or second (or sixth) after
// one letter or a pair of digits.
TFnc1Position fnc1Position(const TBytes &bytes) {
  constexpr int FNC1 = 232;
  const std::size_t start = !bytes.empty() && bytes[0] == 233 ? structuredAppendHeaderSize : 0;
  if (bytes.size() > start && bytes[start] == FNC1)
    return TFnc1Position::First;
  if (bytes.size() > start + 1 && bytes[start + 1] == FNC1) {
    const int first = bytes[start];
    const bool letter =
        (first >= 'A' + 1 && first <= 'Z' + 1) || (first >= 'a' + 1 && first <= 'z' + 1);
    const bool digitPair = first >= 130 && first <= 229;
    if (letter || digitPair)
      return TFnc1Position::Second;
  }
  return TFnc1Position::None;
}

std::array<int, 3> splitTriple(int first, int second) {
  const int fullBitValue = first * 256 + second - 1;
  const int rest = fullBitValue % 1600;
  return {fullBitValue / 1600, rest / 40, rest % 40};
}

// Reads codeword pairs as three values each and hands every value to
// `take`, until an unlatch codeword, the end of the data, or one codeword
// left (which is ASCII); false as soon as `take` rejects a value.
template <class TTake> bool forEachTripleValue(TBitSource &bits, TTake take) {
  while (bits.available() > 0 && bits.available() != 8) {
    const int first = bits.readBits(8);
    if (first == 254)
      return true;
    const int second = bits.readBits(8);
    for (const int value : splitTriple(first, second))
      if (!take(value))
        return false;
  }
  return true;
}

// C40 (text = false) and Text (text = true) segments: pairs of codewords
// hold three values each; shifts and the upper shift reach the other
// characters.
bool c40TextSegment(TParserState &state, bool textMode) {
  std::string &text = state.text;
  int shift = 0;
  bool upperShift = false;
  const auto emit = [&](int code) {
    if (upperShift) {
      code += 128;
      upperShift = false;
    }
    appendCode(text, code);
  };
  return forEachTripleValue(state.bits, [&](int value) {
    const int currentShift = shift;
    shift = 0; // a shift lasts for one value
    switch (currentShift) {
    case 0:
      if (value < 3)
        shift = value + 1;
      else if (value < 40)
        emit(basicChar(value, textMode));
      else
        return false;
      return true;
    case 1:
      emit(value);
      return true;
    case 2:
      if (value < 27)
        emit(shift2Char(value));
      else if (value == 27) // FNC1
        text += static_cast<char>(groupSeparator);
      else if (value == 30)
        upperShift = true;
      else
        return false;
      return true;
    default: // shift 3
      if (!textMode) {
        emit(value + 96);
        return true;
      }
      if (value >= 32)
        return false;
      emit(textShift3Char(value));
      return true;
    }
  });
}

bool x12Segment(TParserState &state) {
  std::string &text = state.text;
  return forEachTripleValue(state.bits, [&text](int value) {
    if (value == 0)
      text += '\r';
    else if (value == 1)
      text += '*';
    else if (value == 2)
      text += '>';
    else if (value == 3)
      text += ' ';
    else if (value < 14)
      text += static_cast<char>(value + 44);
    else if (value < 40)
      text += static_cast<char>(value + 51);
    else
      return false;
    return true;
  });
}

bool edifactSegment(TParserState &state) {
  TBitSource &bits = state.bits;
  std::string &text = state.text;
  while (bits.available() > 0) {
    // The last one or two codewords after EDIFACT data are ASCII.
    if (bits.available() <= 16)
      return true;
    for (int i = 0; i < 4; ++i) {
      int edifactValue = bits.readBits(6);
      if (edifactValue == 31) { // unlatch
        const int bitsLeft = 8 - bits.getBitOffset();
        if (bitsLeft != 8)
          bits.readBits(bitsLeft);
        return true;
      }
      if ((edifactValue & 0x20) == 0)
        edifactValue |= 0x40;
      text += static_cast<char>(edifactValue);
    }
  }
  return true;
}

// Undoes the 255-state randomising of a Base 256 codeword at this 1-based
// position in the data.
int base256Derandomize(int randomized, int codewordPosition) {
  const int pseudoRandom = ((149 * codewordPosition) % 255) + 1;
  const int value = randomized - pseudoRandom;
  return value >= 0 ? value : value + 256;
}

bool base256Segment(TParserState &state) {
  TBitSource &bits = state.bits;
  int codewordPosition = 1 + bits.getByteOffset();
  const int d1 = base256Derandomize(bits.readBits(8), codewordPosition++);
  int count;
  if (d1 == 0)
    count = bits.available() / 8;
  else if (d1 < 250)
    count = d1;
  else
    count = 250 * (d1 - 249) + base256Derandomize(bits.readBits(8), codewordPosition++);
  if (count < 0)
    return false;

  TBytes segment(static_cast<std::size_t>(count));
  for (auto &byte : segment) {
    if (bits.available() < 8)
      return false;
    byte = static_cast<std::uint8_t>(base256Derandomize(bits.readBits(8), codewordPosition++));
  }
  if (!state.byteSegments)
    state.byteSegments = CreateByteSegments();
  state.byteSegments->Add(segment);

  std::string error;
  const auto converted = TTextDecoder::tryDecode(segment, "ISO-8859-1", &error);
  if (!converted)
    throw EInvalidOpException("Platform does not support required encoding: " + error);
  state.text += *converted;
  return true;
}

} // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(const TBytes &bytes) {
  TParserState state(bytes);
  TMode mode = TMode::Ascii;
  // A structured-append header leads the data: codeword 233, then the
  // symbol's place in the set and the two file identification codewords.
  // Those three are not text.
  if (bytes.size() >= structuredAppendHeaderSize && bytes[0] == 233)
    for (std::size_t i = 0; i < structuredAppendHeaderSize; ++i)
      state.bits.readBits(8);
  while (mode != TMode::Pad && state.bits.available() > 0) {
    const bool wasAscii = mode == TMode::Ascii;
    bool ok;
    switch (mode) {
    case TMode::Ascii:
      ok = asciiSegment(state, mode);
      break;
    case TMode::C40:
      ok = c40TextSegment(state, false);
      break;
    case TMode::Text:
      ok = c40TextSegment(state, true);
      break;
    case TMode::AnsiX12:
      ok = x12Segment(state);
      break;
    case TMode::Edifact:
      ok = edifactSegment(state);
      break;
    default:
      ok = base256Segment(state);
      break;
    }
    if (!ok)
      return nullptr;
    // Every segment other than ASCII returns to ASCII when it ends; ASCII
    // sets the next mode itself.
    if (!wasAscii)
      mode = TMode::Ascii;
  }
  if (!state.trailer.empty())
    state.text += state.trailer;
  auto result = std::make_unique<TDecoderResult>(bytes, std::move(state.text), state.byteSegments,
                                                 std::string());
  // ECI codewords (241) are refused above, so no symbol read here uses them.
  result->SymbologyIdentifier = TSymbologyIdentifier::dataMatrix(false, fnc1Position(bytes));
  return result;
}

} // namespace ruvqr::Datamatrix::Internal
