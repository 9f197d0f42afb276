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
  using TOneDReader::decodeRow;
  // Values 0 to 46 and the start/stop character; a, b, c and d stand for the
  // shift characters ($), (%), (/) and (+).
  static constexpr std::string_view CODE93_ALPHABET =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
  // One bit per module, first module in bit 8, set for a bar module.
  static const std::array<int, 48> CODE93_ENCODINGS;
  static constexpr int CODE93_ASTERISK = 0x15E;

  // The Code 93 symbol on `row`, or nullptr. Reads NEED_RESULT_POINT_CALLBACK.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;

  // The module pattern of six runs over nine modules, or -1 when a run is
  // shorter than one or longer than four modules.
  static int measureModules(const std::array<int, 6> &counters);
  // The encoding (an entry of CODE93_ENCODINGS) whose distances from the
  // leading edge of each element to the leading edge of the next element of
  // the same colour (bar plus space, space plus bar) match those of the six
  // runs, in modules of the character's nine; -1 when none does. These four
  // distances tell every character apart and, unlike the runs themselves,
  // do not change when blur or the threshold widens every bar by the same
  // amount: bars under two pixels wide keep them.
  static int measureEdges(const std::array<int, 6> &counters);

  // False when six runs can be the start or stop character (*: runs of 1,
  // 1, 1, 1, 4 and 1 modules) by neither measure: the fifth run must be
  // over two ninths of the six and the first two under a third. A quick
  // look before either measure is made.
  static bool mayBeAsterisk(const std::array<int, 6> &counters);

  // Expansion of the shift pairs; empty when a pair is invalid.
  static std::string expandFullAscii(std::string_view encoded);

protected:
  std::optional<TReadSpan> lastReadSpan() const override { return FLastSpan; }

private:
  // Where the last read lies in its row.
  std::optional<TReadSpan> FLastSpan;
  std::optional<std::pair<int, int>> findStartCharacter(const TRowRuns &runs);
  std::unique_ptr<TReadResult> decodeRowOnce(int rowNumber, const TRowRuns &runs,
                                             const TDecodeHints *hints);
  // The character pattern of FCounters: from the runs, or from their edge
  // distances when FEdgesFirst or when the runs give no character.
  int classify() const;

  // The row's characters are classified by their edge distances first:
  // the second attempt at a row whose first attempt failed.
  bool FEdgesFirst = false;
  // The last attempt read characters up to a stop character.
  bool FReachedStop = false;

  std::array<int, 6> FCounters{};
  std::string FText;
};

} // namespace ruvqr::OneD
