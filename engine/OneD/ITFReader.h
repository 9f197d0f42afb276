#pragma once
// Interleaved 2 of 5: digit pairs, the first digit in five bars and the
// second in the five spaces between them, between a start pattern of four
// narrow elements and an end pattern (wide bar, narrow space, narrow bar).
// Both guards need a quiet zone of ten narrow widths (or the row's edge), and
// only certain text lengths are accepted: 6, 8, 10, 12, 14 and anything
// longer than 14 by default, or those listed under ALLOWED_LENGTHS. A row
// may hold other marks beside the symbol: every start pattern along it is
// tried.

#include "OneD/OneDReader.h"

#include <array>
#include <string>

namespace ruvqr::OneD {

class TITFReader : public TOneDReader {
public:
  static constexpr std::array<int, 5> STANDARD_LENGTHS{6, 8, 10, 12, 14};
  static constexpr int LONGEST_STANDARD_LENGTH = 14;

  using TOneDReader::decodeRow;
  // The ITF symbol on `row`, or nullptr. Reads ALLOWED_LENGTHS and
  // NEED_RESULT_POINT_CALLBACK.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;

protected:
  // On an averaged row where the digit patterns match nothing, the digits
  // are read again by rank (readFromStart with TWidthRule::Widest).
  std::unique_ptr<TReadResult> decodeAveragedRow(int rowNumber, const IBitArray &row,
                                                 const TRowRuns &runs,
                                                 const TDecodeHints *hints) override;
  // A row that leaves a turned symbol through the ends of its bars ends in
  // something like the end pattern, and without a check digit the digit
  // pairs read up to there pass for a shorter symbol.
  bool readsMayEndEarly() const override { return true; }

private:
  using TRange = std::array<int, 2>;
  // How digits and the end pattern are told from their widths. Pattern:
  // each digit's five elements against the ten digit patterns, within a
  // share of a module. Widest: the two widest bars of a digit pair and its
  // two widest spaces are its wide elements, when they stand clearly apart
  // from the rest (widestElements), and the end pattern is a bar clearly
  // wider than the one after it; blur that spreads a wide bar into the
  // narrow space beside it no longer hides the digit. Every digit pair must
  // then still be as long as a pair drawn with the start pattern's narrow
  // width, and the quiet zones are asked for at QUIET_ZONE_WIDEST_RULE
  // narrow widths (a start pattern drawn wide by ink spread measures them
  // short).
  enum class TWidthRule { Pattern, Widest };
  static constexpr int QUIET_ZONE_WIDEST_RULE = 7;
  // Mean widths of the narrow and of the wide elements of the digits read.
  struct TElementWidths {
    float narrow = 0.0f;
    float wide = 0.0f;
  };
  // The digit pairs from dark run `firstRun` on, up to the first end pattern
  // followed by its quiet zone (`narrowWidth` from the start pattern; with
  // `quietToRowEnd` the row's end may close it early), whose place goes to
  // `endRange`. False when a pair matches no digits or the row ends first.
  static bool decodePairs(const TRowRuns &runs, int firstRun, int narrowWidth, bool quietToRowEnd,
                          TWidthRule rule, std::string &text, TElementWidths &widths,
                          TRange &endRange);
  // A symbol read from a start pattern: where its guards lie and its digits.
  struct TSymbolRead {
    TRange start{};
    TRange end{};
    std::string text;
  };
  // The symbol whose start pattern begins at dark run `firstBar`: the quiet
  // zone before it, the digit pairs up to the end pattern, guards drawn with
  // the digits' element widths and a text length the hints allow.
  static bool readFromStart(const TRowRuns &runs, int firstBar, bool quietToRowEnd,
                            TWidthRule rule, const TDecodeHints *hints, TSymbolRead &read);
  // The first symbol along the row read by `rule`, or nullptr.
  static std::unique_ptr<TReadResult> readRow(int rowNumber, const TRowRuns &runs,
                                              TWidthRule rule, const TDecodeHints *hints);
};

} // namespace ruvqr::OneD
