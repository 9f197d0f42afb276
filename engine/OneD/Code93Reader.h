#pragma once
// Code 93: characters of six elements over nine modules between two start/
// stop characters, a termination bar, two modulo-47 check characters (C and
// K) and full-ASCII shift characters that are always expanded.

#include "OneD/OneDReader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ruvqr::OneD {

class TCode93Reader : public TOneDReader {
public:
  // Values 0 to 46 and the start/stop character; a, b, c and d stand for the
  // shift characters ($), (%), (/) and (+).
  static constexpr std::string_view CODE93_ALPHABET =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
  // One bit per module, first module in bit 8, set for a bar module.
  static const std::array<int, 48> CODE93_ENCODINGS;
  static constexpr int CODE93_ASTERISK = 0x15E;

  // The Code 93 symbol on `row`, or nullptr. Reads NEED_RESULT_POINT_CALLBACK.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, IBitArray &row,
                                         const TDecodeHints *hints) override;

  // The module pattern of six runs over nine modules, or -1 when a run is
  // shorter than one or longer than four modules.
  static int measureModules(const std::array<int, 6> &counters);

  // Expansion of the shift pairs; empty when a pair is invalid.
  static std::string expandFullAscii(std::string_view encoded);

protected:
  float lastReadModule() const override { return FLastModule; }

private:
  // The module width of the last read.
  float FLastModule = 0.0f;
  std::optional<std::pair<int, int>> findStartCharacter(const IBitArray &row);

  std::array<int, 6> FCounters{};
  std::string FText;
};

} // namespace ruvqr::OneD
