#pragma once
// Code 128: start code A, B or C, symbol characters of six elements over
// eleven modules, a modulo-103 check character and the stop pattern. Reads
// the three code sets with SHIFT, FNC4 (characters 128 to 255) and FNC1
// (dropped, or "]C1" and group separators under ASSUME_GS1).

#include "OneD/OneDReader.h"

#include <array>
#include <optional>

namespace ruvqr::OneD {

class TCode128Reader : public TOneDReader {
public:
  // Bar/space widths of symbol values 0 to 106 (106, the stop pattern, has
  // seven elements; the others six and a trailing 0).
  static const std::array<std::array<int, 7>, 107> &SYMBOL_PATTERNS();

  using TOneDReader::decodeRow;
  // The Code 128 symbol on `row`, or nullptr. Reads ASSUME_GS1 and
  // NEED_RESULT_POINT_CALLBACK.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;

protected:
  std::optional<TReadSpan> lastReadSpan() const override { return FLastSpan; }

private:
  // Where the last read lies in its row.
  std::optional<TReadSpan> FLastSpan;
  struct TStartCode {
    int start;
    int end;
    int value;
  };
  static std::optional<TStartCode> locateStartCode(const TRowRuns &runs);
  // The best-matching symbol value of the six runs at `position`, or -1.
  static int matchCharacter(const TRowRuns &runs, std::array<int, 6> &counters, int position);
};

} // namespace ruvqr::OneD
