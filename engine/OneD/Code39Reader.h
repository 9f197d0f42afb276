#pragma once
// Code 39: characters of nine elements, three of them wide, between two
// asterisks. Optionally verifies and removes a modulo-43 check character and
// expands the full-ASCII shift pairs ($, %, / and + followed by a letter).

#include "OneD/OneDReader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ruvqr::OneD {

class TCode39Reader : public TOneDReader {
public:
  using TOneDReader::decodeRow;
  // The characters in the order of CODE39_ENCODINGS.
  static constexpr std::string_view CODE39_ALPHABET =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
  // Element i of a character is wide when bit 8 - i is set.
  static const std::array<int, 44> CODE39_ENCODINGS;
  static constexpr int CODE39_ASTERISK = 0x094;

  explicit TCode39Reader(bool AUsingCheckDigit = false, bool AExtendedMode = false)
      : checkDigitOn(AUsingCheckDigit), fullAsciiOn(AExtendedMode) {}

  // The Code 39 symbol on `row`, or nullptr. Reads no hints.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;

  // The nine-bit wide/narrow pattern of nine runs, or -1 when they do not
  // split into exactly three wide and six narrow elements.
  static int classifyElements(const std::array<int, 9> &counters);

  // Full-ASCII expansion ("+A" is "a", "%U" NUL, ...); empty when a shift
  // character is followed by a character it cannot take, or ends the text.
  // `shifts` names the four shift characters in the order $ % / +; Code 93
  // passes its own.
  static std::string expandFullAscii(std::string_view encoded, std::string_view shifts = "$%/+");

protected:
  std::optional<TReadSpan> lastReadSpan() const override { return FLastSpan; }

private:
  // Where the last read lies in its row.
  std::optional<TReadSpan> FLastSpan;
  std::optional<std::pair<int, int>> findStartCharacter(const TRowRuns &runs);

  const bool checkDigitOn;
  const bool fullAsciiOn;
  std::array<int, 9> FCounters{};
  std::string FText;
};

} // namespace ruvqr::OneD
