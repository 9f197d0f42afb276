/*
 * Decodes the corrected data bytes of a symbol into text, segment by segment. decode reads a
 * four-bit mode indicator, then either updates state that later segments use (ECI, FNC1,
 * structured append) or reads a character count and passes it to the matching run decoder, which
 * appends to one shared string. Reading stops at the terminator or when fewer than four bits are
 * left. A run decoder that returns false makes the whole result null, so text from earlier
 * segments is dropped too.
 */
#include "QrCode/Internal/DecodedBitStreamParser.h"

#include "BitSource.h"
#include "CharacterSetECI.h"
#include "Exceptions.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/Mode.h"
#include "QrCode/Internal/Version.h"
#include "StringUtils.h"
#include "SymbologyIdentifier.h"
#include "TextDecoder.h"

#include <string_view>

namespace ruvqr::QrCode::Internal {

namespace {

// The QR alphanumeric set in value order.
constexpr std::string_view alphanumericChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// The Hanzi subset this parser decodes (GB 2312).
constexpr int gb2312Subset = 1;

// ASCII GS, the character that stands for the FNC1 separator in the decoded text.
constexpr char groupSeparator = 0x1D;

char alphanumericChar(int value) {
  // Two-character values can go up to 2047, and 2025 or more divides to 45, one past the last
  // character.
  if (value < 0 || value >= static_cast<int>(alphanumericChars.size()))
    throw Exception("Format exception");
  return alphanumericChars[static_cast<size_t>(value)];
}

// Converts bytes with the named encoding and appends the text; false when the
// encoding cannot be resolved.
bool appendConverted(std::string &text, const TBytes &bytes, std::string_view encodingName) {
  const auto converted = TTextDecoder::tryDecode(bytes, encodingName);
  if (!converted)
    return false;
  text += *converted;
  return true;
}

// Digits come in groups of three in 10 bits, with a rest of two in 7 bits or one in 4 bits. A
// count of 8 therefore reads 10 + 10 + 7 bits.
bool decodeNumericRun(TBitSource &bits, std::string &text, int count) {
  while (count >= 3) {
    if (bits.available() < 10)
      return false;
    const int threeDigits = bits.readBits(10);
    // Ten bits can hold up to 1023, so 1000 and above are no three-digit group. Smaller values
    // keep their leading zeros: 7 becomes "007".
    if (threeDigits >= 1000)
      return false;
    text += static_cast<char>('0' + threeDigits / 100);
    text += static_cast<char>('0' + (threeDigits / 10) % 10);
    text += static_cast<char>('0' + threeDigits % 10);
    count -= 3;
  }
  if (count == 2) {
    if (bits.available() < 7)
      return false;
    const int twoDigits = bits.readBits(7);
    if (twoDigits >= 100)
      return false;
    text += static_cast<char>('0' + twoDigits / 10);
    text += static_cast<char>('0' + twoDigits % 10);
  } else if (count == 1) {
    if (bits.available() < 4)
      return false;
    const int digit = bits.readBits(4);
    if (digit >= 10)
      return false;
    text += static_cast<char>('0' + digit);
  }
  return true;
}

bool decodeAlphanumericRun(TBitSource &bits, std::string &text, int count, bool fnc1InEffect) {
  // Marks where this run begins, so the FNC1 rewrite below leaves percent signs from earlier
  // segments alone.
  const size_t start = text.size();
  while (count > 1) {
    if (bits.available() < 11)
      return false;
    // Two characters share 11 bits as first * 45 + second: "AB" is 10 * 45 + 11 = 461, and 461 /
    // 45 = 10, 461 % 45 = 11.
    const int nextTwoChars = bits.readBits(11);
    text += alphanumericChar(nextTwoChars / 45);
    text += alphanumericChar(nextTwoChars % 45);
    count -= 2;
  }
  if (count == 1) {
    if (bits.available() < 6)
      return false;
    text += alphanumericChar(bits.readBits(6));
  }
  if (fnc1InEffect) {
    // GS1: "%%" stands for a literal "%", a lone "%" for the FNC1 separator.
    for (size_t i = start; i < text.size(); ++i) {
      // "A%%B%C" becomes "A%B", a separator and "C". After an erase the loop moves past the "%"
      // that was kept, so it is not taken for a separator.
      if (text[i] != '%')
        continue;
      if (i + 1 < text.size() && text[i + 1] == '%')
        text.erase(i + 1, 1);
      else
        text[i] = groupSeparator;
    }
  }
  return true;
}

bool decodeByteRun(TBitSource &bits, std::string &text, int count,
                   const TCharacterSetECI *currentECI, IByteSegments &byteSegments,
                   const TDecodeHints *hints) {
  // Checking the whole run first means the buffer is sized by a count that the data can really
  // fill.
  if (bits.available() < 8 * count)
    return false;
  TBytes readBytes(static_cast<size_t>(count));
  for (auto &b : readBytes)
    b = static_cast<uint8_t>(bits.readBits(8));
  // An ECI read earlier decides the encoding; the guess from the bytes and hints is used when
  // there is none.
  const std::string encodingName = currentECI != nullptr
                                       ? currentECI->encodingName()
                                       : TStringUtils::guessEncoding(readBytes, hints);
  if (!appendConverted(text, readBytes, encodingName))
    return false;
  // The raw bytes are kept once their text has been appended, and moved because they are not
  // needed here again.
  byteSegments.Add(std::move(readBytes));
  return true;
}

// Kanji and Hanzi characters are 13-bit values that expand into a two-byte
// code of the national character set.
bool decodeDoubleByteRun(TBitSource &bits, std::string &text, int count, int divisor, int threshold,
                         int lowOffset, int highOffset, std::string_view encodingName) {
  if (bits.available() < 13 * count)
    return false;
  TBytes buffer;
  buffer.reserve(static_cast<size_t>(2 * count));
  for (int i = 0; i < count; ++i) {
    const int value = bits.readBits(13);
    // The quotient becomes the high byte and the remainder the low byte, then an offset moves the
    // pair into the code's range. Kanji value 0xD9F splits by 0xC0 into 0x121F, which is below
    // 0x1F00, so adding 0x8140 gives 0x935F. Hanzi value 960 splits by 0x60 into 0x0A00, which is
    // not below the threshold, so adding 0xA6A1 gives 0xB0A1.
    int assembled = ((value / divisor) << 8) | (value % divisor);
    assembled += assembled < threshold ? lowOffset : highOffset;
    buffer.push_back(static_cast<uint8_t>((assembled >> 8) & 0xFF));
    buffer.push_back(static_cast<uint8_t>(assembled & 0xFF));
  }
  return appendConverted(text, buffer, encodingName);
}

bool decodeKanjiRun(TBitSource &bits, std::string &text, int count) {
  return decodeDoubleByteRun(bits, text, count, 0xC0, 0x1F00, 0x08140, 0x0C140,
                             TStringUtils::ShiftJisEncodingName);
}

bool decodeHanziRun(TBitSource &bits, std::string &text, int count) {
  return decodeDoubleByteRun(bits, text, count, 0x60, 0x00A00, 0x0A1A1, 0x0A6A1,
                             TStringUtils::Gb2312EncodingName);
}

// The leading bits of the first byte give the length: 0 means one byte, 10 two bytes, 110 three
// bytes. Bytes 0x81 0x02 give (1 << 8) | 2 = 258. The exception for other prefixes is turned into
// a null result by decode.
int readEciValue(TBitSource &bits) {
  const int firstByte = bits.readBits(8);
  if ((firstByte & 0x80) == 0)
    return firstByte & 0x7F;
  if ((firstByte & 0xC0) == 0x80)
    return ((firstByte & 0x3F) << 8) | bits.readBits(8);
  if ((firstByte & 0xE0) == 0xC0)
    return ((firstByte & 0x1F) << 16) | bits.readBits(16);
  throw EArgumentException("Bad ECI bits starting with byte " + std::to_string(firstByte));
}

} // namespace

std::unique_ptr<TDecoderResult>
TDecodedBitStreamParser::decode(const TBytes &bytes, const TVersion &version,
                                const TErrorCorrectionLevel *ecLevel, const TDecodeHints *hints) {
  // A result needs text or raw bytes; no codewords decode to nothing.
  if (bytes.empty())
    return nullptr;

  TBitSource bits(bytes);
  std::string text;
  text.reserve(50);
  std::shared_ptr<IByteSegments> byteSegments = CreateByteSegments();
  byteSegments->SetCapacity(1);
  const TCharacterSetECI *currentECI = nullptr;
  bool fnc1InEffect = false;
  TFnc1Position fnc1Position = TFnc1Position::None;
  bool eciSeen = false;
  // Both stay -1 unless a structured append header is read, and are passed to the result like
  // that.
  int sequence = -1;
  int parity = -1;

  try {
    for (;;) {
      // Modes are compared by address below, which relies on forBits returning the same shared
      // objects as the named accessors.
      const TMode &mode =
          bits.available() > 3 ? TMode::forBits(bits.readBits(4)) : TMode::TERMINATOR();
      if (&mode == &TMode::TERMINATOR())
        break;
      if (&mode == &TMode::FNC1_FIRST_POSITION()) {
        fnc1InEffect = true;
        fnc1Position = TFnc1Position::First;
      } else if (&mode == &TMode::FNC1_SECOND_POSITION()) {
        fnc1Position = TFnc1Position::Second;
        // The indicator is followed by its 8-bit application indicator,
        // which is not part of the data.
        fnc1InEffect = true;
        if (bits.available() < 8)
          return nullptr;
        bits.readBits(8);
      } else if (&mode == &TMode::STRUCTURED_APPEND()) {
        if (bits.available() < 16)
          return nullptr;
        sequence = bits.readBits(8);
        parity = bits.readBits(8);
      } else if (&mode == &TMode::ECI()) {
        eciSeen = true;
        // The character set stays in effect for later byte segments until another ECI replaces it.
        currentECI = TCharacterSetECI::getCharacterSetECIByValue(readEciValue(bits));
        if (currentECI == nullptr)
          return nullptr;
      } else if (&mode == &TMode::HANZI()) {
        // Unlike the other character modes, Hanzi puts a four-bit subset indicator before the
        // count, so it cannot share the general branch.
        const int subset = bits.readBits(4);
        const int count = bits.readBits(mode.getCharacterCountBits(version));
        if (subset == gb2312Subset) {
          if (!decodeHanziRun(bits, text, count))
            return nullptr;
        } else if (count > 0) {
          // Characters of an unknown subset cannot be skipped or decoded.
          return nullptr;
        }
      } else {
        // The width of the count field depends on mode and version, so a wrong version would
        // misread everything after it.
        const int count = bits.readBits(mode.getCharacterCountBits(version));
        bool ok = false;
        if (&mode == &TMode::NUMERIC())
          ok = decodeNumericRun(bits, text, count);
        else if (&mode == &TMode::ALPHANUMERIC())
          ok = decodeAlphanumericRun(bits, text, count, fnc1InEffect);
        else if (&mode == &TMode::BYTE())
          ok = decodeByteRun(bits, text, count, currentECI, *byteSegments, hints);
        else if (&mode == &TMode::KANJI())
          ok = decodeKanjiRun(bits, text, count);
        // A mode that matches none of the four branches leaves ok false and ends here as well.
        if (!ok)
          return nullptr;
      }
    }
  } catch (const EArgumentException &) {
    // An invalid mode indicator, data that ends inside a field, bad ECI bits.
    return nullptr;
  }

  // Line breaks are returned exactly as encoded.
  auto result = std::make_unique<TDecoderResult>(
      bytes, std::move(text), byteSegments->Count() == 0 ? nullptr : byteSegments,
      ecLevel != nullptr ? ecLevel->Name() : std::string(), sequence, parity);
  // The identifier depends on whether an ECI or FNC1 appeared anywhere in the symbol, so it is set
  // after the last segment.
  result->SymbologyIdentifier = TSymbologyIdentifier::qrCode(eciSeen, fnc1Position);
  return result;
}

} // namespace ruvqr::QrCode::Internal
