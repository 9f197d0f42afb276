#pragma once
// Interleaved 2 of 5: digit pairs, the first digit in five bars and the
// second in the five spaces between them, between a start pattern of four
// narrow elements and an end pattern (wide bar, narrow space, narrow bar).
// Both guards need a quiet zone of ten narrow widths (or the row's edge), and
// only certain text lengths are accepted: 6, 8, 10, 12, 14 and anything
// longer than 14 by default, or those listed under ALLOWED_LENGTHS.

#include "OneD/OneDReader.h"

#include <array>
#include <optional>
#include <string>

namespace ruvqr::OneD {

class TITFReader : public TOneDReader {
public:
  static constexpr std::array<int, 5> STANDARD_LENGTHS{6, 8, 10, 12, 14};
  static constexpr int LONGEST_STANDARD_LENGTH = 14;

  using TOneDReader::decodeRow;
  // The ITF symbol on `row`, or nullptr. Reads ALLOWED_LENGTHS and
  // NEED_RESULT_POINT_CALLBACK. The end pattern is sought on the runs read
  // backwards.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;

protected:
  // A row that leaves a turned symbol through the ends of its bars ends in
  // something like the end pattern, and without a check digit the digit
  // pairs read up to there pass for a shorter symbol.
  bool readsMayEndEarly() const override { return true; }

private:
  using TRange = std::array<int, 2>;
  std::optional<TRange> findStartRange(const TRowRuns &runs, int &narrowWidth) const;
  std::optional<TRange> findEndRange(const TRowRuns &runs, int narrowWidth) const;
  // Mean widths of the narrow and of the wide elements of the digits read.
  struct TElementWidths {
    float narrow = 0.0f;
    float wide = 0.0f;
  };
  static bool decodePairs(const TRowRuns &runs, int payloadStart, int payloadEnd, std::string &text,
                          TElementWidths &widths);
};

} // namespace ruvqr::OneD
