#pragma once
// Common ground of the EAN-13, EAN-8, UPC-A and UPC-E readers: the start
// guard with its quiet zone, the digit patterns, the end guard, the trailing
// quiet zone, the check digit, the add-on after the symbol and the country of
// the number's prefix.

#include "Common/BitArray.h"
#include "OneD/EANManufacturerOrgSupport.h"
#include "OneD/OneDReader.h"
#include "OneD/UPCEANExtensionSupport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ruvqr::OneD {

// Start and end position (end exclusive) of a guard pattern in a row.
using TGuardRange = std::array<int, 2>;
// Widths in modules of one bar/space pattern.
using TPattern = std::vector<std::int32_t>;
using TPatternTable = std::vector<TPattern>;

class TUPCEANReader : public TOneDReader {
public:
  // Variance limits on the 256 scale: the average deviation of a match, and
  // the deviation of any single element.
  static constexpr int MAX_AVG_VARIANCE = 122;        // 0.48
  static constexpr int MAX_INDIVIDUAL_VARIANCE = 179; // 0.7
  // White asked for before a symbol and after it (or after its add-on), in
  // modules: the symbologies ask for 7 to 11; printed labels, tight crops
  // and blur often leave less, text or other bars that close are no quiet
  // zone. Photographed labels keep less white after the symbol (a ">" mark
  // or the label's edge) than before it.
  static constexpr int QUIET_ZONE_MODULES = 5;
  static constexpr int TRAILING_QUIET_ZONE_MODULES = 3;
  // The widest gap between a symbol and its add-on, in modules (7 to 12 as
  // printed).
  static constexpr int ADD_ON_MAX_GAP_MODULES = 15;

  // True when `width` pixels are about `modules` modules of width `module`.
  static bool widthFits(int width, int modules, float module);
  // True when the row is white for `width` pixels before `start`, or up to
  // its start if that comes first (the start guard was found with white of
  // its own width before it, inside the row).
  static bool quietBefore(const IBitArray &row, int start, float width);
  // True when the row is white for `width` pixels after `end`, inside the
  // row: a row that ends sooner may end in the middle of more bars (a
  // 5-digit add-on cut after its second digit reads as a 2-digit one).
  static bool quietAfter(const IBitArray &row, int end, float width);

  // The start guard's runs in modules, for the run-by-run search.
  static constexpr std::array<int, 3> START_GUARD_RUNS{1, 1, 1};
  // Start and end guard (bar first), the middle guard and the UPC-E end guard
  // (space first).
  static const TPattern &GUARD_PATTERN();
  static const TPattern &MIDDLE_GUARD();
  static const TPattern &UPCE_END_GUARD();
  // Digits 0-9 of number set A (space first; the right-hand digits have the
  // same widths, bar first).
  static const TPatternTable &SET_A_PATTERNS();
  // Entries 0-9 as set A, entry 10 + d the set B pattern of digit d (the set
  // A widths of d in reverse order).
  static const TPatternTable &SET_AB_PATTERNS();

  TUPCEANReader();
  ~TUPCEANReader() override;

  // Start and end of the first start guard (bar, space, bar) that has a white
  // quiet zone at least as wide as itself inside the row of `runs`; nullopt
  // if none.
  static std::optional<TGuardRange> findStartGuardPattern(const TRowRuns &runs);
  // Start and end of the first run window from `rowOffset` (beginning with a
  // white run when `whiteFirst`) that matches `pattern`; nullopt if none.
  static std::optional<TGuardRange> findGuardPattern(const IBitArray &row, int rowOffset,
                                                     bool whiteFirst, const TPattern &pattern);
  // Records counters.size() runs at `rowOffset` and sets `digit` to the index
  // of the best matching entry of `patterns`; false (digit -1) when none
  // matches.
  static bool decodeDigit(const IBitArray &row, std::vector<std::int32_t> &counters, int rowOffset,
                          const TPatternTable &patterns, int &digit);
  // The same on the row's runs.
  static bool decodeDigit(const TRowRuns &runs, std::vector<std::int32_t> &counters, int rowOffset,
                          const TPatternTable &patterns, int &digit);
  // The check digit test shared by EAN-13, EAN-8 and UPC-A: weights 3 and 1
  // from the right, the check digit included; false for an empty text or a
  // character outside 0-9.
  static bool standardCheckDigitValid(const std::string &text);

  using TOneDReader::decode;
  // The passes of every linear reader, with the start guards of each row
  // and line kept with its runs for the other UPC/EAN readers.
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override;
  TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                  TReadPass pass) override;

  // The symbol that starts at the first start guard of the row; when that
  // guard does not lead to a symbol, at the next start guard, and so on
  // (text or a frame edge left of a symbol often looks like a guard with its
  // quiet zone).
  using TOneDReader::decodeRow;
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override;
  // The first start guard at or after `rowOffset` with its quiet zone. Each
  // bar begins a window: unlike a plain guard search, a guard-like window
  // without quiet zone does not hide the window at its second bar.
  static std::optional<TGuardRange> findStartGuardPatternFrom(const TRowRuns &runs, int rowOffset);
  // Everything after the start guard: digits, end guard, trailing quiet zone,
  // check digit, add-on and country.
  virtual std::unique_ptr<TReadResult> DoDecodeRow(int rowNumber, const IBitArray &row,
                                                   const TGuardRange &startGuardRange,
                                                   const TDecodeHints *hints);
  // Appends the digits between the guards to `resultString`; the row position
  // just after the last digit, or -1.
  virtual int DecodeMiddle(const IBitArray &row, const TGuardRange &startRange,
                           std::string &resultString) = 0;
  virtual TBarcodeFormat BarcodeFormat() const = 0;

protected:
  // As every linear reader, except where add-on lengths are restricted
  // (ALLOWED_EAN_EXTENSIONS): a slanted line often crosses the symbol but
  // misses its shorter add-on.
  bool readsSlantedLines(const TDecodeHints *hints) const override;
  // UPC/EAN symbols are short: every line.
  int slantedLineSpacing() const override { return 1; }
  // A row through printed text or a noisy row passes the check digit one
  // time in ten: a read counts once a neighbouring row gives the same.
  bool needsSecondRow() const override { return true; }
  bool readsAddOns() const override { return true; }
  // A read whose digits all match their patterns closely stands alone.
  bool lastReadStandsAlone() const override;
  // The mean digit variance (256 scale) up to which a read stands alone:
  // rows through text or noise that pass the check digit match worse.
  static constexpr int MAX_ALONE_MEAN_VARIANCE = 48;
  std::optional<TAddOnPlace> lastAddOnPlace() const override { return FAddOnPlace; }
  std::optional<TReadSpan> lastReadSpan() const override { return FLastSpan; }
  // Reads an add-on starting within its widest gap of `place`, followed by
  // its quiet zone, and compares its digits with `text`.
  bool addOnAt(int rowNumber, const IBitArray &row, const TAddOnPlace &place,
               std::string_view text) override;
  virtual std::optional<TGuardRange> readEndGuard(const IBitArray &row, int endStart);
  virtual bool verifyCheckDigit(const std::string &s);

  // The width of the digit just measured in `counters` (the sum of its runs),
  // remembered with how well it matched entry `match` of `patterns` for the
  // checks of the whole symbol.
  int noteDigit(const std::vector<std::int32_t> &counters, const TPatternTable &patterns,
                int match);

  // Reads the six digits that follow `rowOffset`, each in odd (L) or even
  // (G) parity, appending them to `resultString`. `lgPatternFound` gets one
  // bit per even-parity digit, the first digit in bit 5. Returns the offset
  // just after the last digit read (fewer than six when the row ends), or
  // -1 when a digit does not match.
  int decodeSixParityDigits(const IBitArray &row, int rowOffset, std::string &resultString,
                            int &lgPatternFound);

  // Run lengths of one digit, reused digit after digit.
  std::vector<std::int32_t> digitCounters = std::vector<std::int32_t>(4, 0);

  // How many digits after the start guard every symbol of this reader
  // begins with, each in number set A or B (0: no such promise). A start
  // guard followed by fewer is passed over without reading on.
  virtual int leftDigitsNeeded() const { return 0; }
  // Whether six digits after the start guard whose set-B mask is
  // `parities` (bit 5 - i for digit i in set B) can begin one of this
  // reader's symbols. A start guard followed by six digits of another mask
  // is passed over without reading on.
  virtual bool leftParitiesPossible(int) const { return true; }

private:
  class TNotesScope;

  // The start guards of the row of `runs` in the order decodeRow meets
  // them, GUARD_NOTES numbers each: start, end, how many of the six digits
  // after it match set A or B one after another (6 when none fails), and
  // the set-B mask of those six digits (-1 when the row ended before the
  // sixth); made once per row and kept with its runs for every reader.
  static constexpr std::size_t GUARD_NOTES = 4;
  static const std::vector<int> &startGuards(const TRowRuns &runs);
  // The entry of `patterns` that four runs match best (digit -1: none).
  static bool matchDigit(const std::vector<std::int32_t> &counters, const TPatternTable &patterns,
                         int &digit);

  // True when the digits of the row have about the same width (each is
  // seven modules); the digit patterns alone are matched each on its own
  // scale.
  bool digitWidthsConsistent() const;
  // The mean module width of the digits of the row being decoded.
  float moduleWidth() const;

  // Widths of the digits of the row being decoded, in reading order.
  std::vector<int> FDigitWidths;
  // Their variances against the patterns they matched.
  std::vector<int> FDigitVariances;
  // Where the add-on of the last read lies; nothing when it had none.
  std::optional<TAddOnPlace> FAddOnPlace;
  // Where the last read lies in its row.
  std::optional<TReadSpan> FLastSpan;
  std::string decodeRowStringBuffer;
  // True while a pass runs: the start guards are kept with the runs of
  // the bitmap's rows and lines (rows given to decodeRow directly are
  // searched on their own).
  bool FKeepsNotes = false;
  std::unique_ptr<TUPCEANExtensionSupport> extensionReader;
  std::unique_ptr<TEANManufacturerOrgSupport> eanManSupport;
};

} // namespace ruvqr::OneD
