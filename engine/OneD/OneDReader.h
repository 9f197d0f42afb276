#pragma once
// Common base of the linear-symbology readers. It turns a whole-image decode
// into single-row attempts (middle row first, then alternately above and
// below in steps of ROW_STEP rows, each row also read backwards), retries on
// the image turned 90 degrees when TRY_HARDER asks for it, and supplies the
// two measuring tools every symbology uses: run-length recording and the
// fixed-point comparison of runs with a reference pattern.

#include "Common/BitArray.h"
#include "Common/RowRuns.h"
#include "MultipleReader.h"
#include "Reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace ruvqr::OneD {

class TOneDReader : public IReader, public IMultipleReader {
public:
  using IReader::decode;

  // Fraction bits of every variance value; VARIANCE_SCALE is 1.0.
  static constexpr int VARIANCE_SHIFT = 8;
  static constexpr int VARIANCE_SCALE = 1 << VARIANCE_SHIFT;
  // Distance in rows between two scanned rows.
  static constexpr int ROW_STEP = 5;
  // Bits per pixel of the rows binarized from their own edges.
  static constexpr int EDGE_ROW_SCALE = 4;
  // What patternVariance gives for "no match".
  static constexpr int NO_MATCH = 2147483647;

  // The symbol found on the scanned rows, or nullptr: the plain pass, then
  // the retries (decodePass).
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // Plain: the binarizer's rows. Retries: with TRY_HARDER and without
  // TRY_HARDER_WITHOUT_ROTATION the image turned 90 degrees
  // counter-clockwise (a result found there carries ORIENTATION, +270
  // degrees, and points mapped back into the upright image); then the same
  // rows binarized from their own edges (TEdgeRowBinarizer), first upright,
  // then turned when turning is allowed; then, where readsSlantedLines
  // says so, the slanted lines. Last look, with TRY_HARDER: rows averaged
  // over bands where bars stand (TAveragedRowScan).
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override;
  // Every symbol of this symbology on the scanned rows (TMultiRowScan),
  // and, when TRY_HARDER allows turning, on the image turned 90 degrees
  // (ORIENTATION and points as decode() gives them there).
  TReadResults decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // Plain: the upright rows; retries: the turned image's rows and, when
  // those give none, the first symbol on the slanted lines where
  // readsSlantedLines says so; last look, with TRY_HARDER and in an image
  // where nothing was read yet: the first symbol on the averaged rows.
  TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                  TReadPass pass) override;

  // The base keeps no state.
  void reset() override {}

  // The symbol held in `row` (black/white row `rowNumber` of the image,
  // possibly reversed), or nullptr. `runs` are the runs of `row`: the row
  // scans work them out once per row for every reader. Points are in the
  // row's coordinates as passed: x along the row, y = rowNumber.
  virtual std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row,
                                                 const TRowRuns &runs,
                                                 const TDecodeHints *hints) = 0;
  // The same for a row whose runs are not worked out yet.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row,
                                         const TDecodeHints *hints) {
    return decodeRow(rowNumber, row, TRowRuns(row), hints);
  }

  // Fills `counters` with the lengths of counters.size() alternating runs
  // starting at `start`, the first run having the colour of bit `start`.
  // True when all runs were found; the last run may end at the row's end.
  // False (and the counters so far) when the row ran out earlier or `start`
  // is at or beyond the row's end (then all counters are 0).
  static bool recordPattern(const IBitArray &row, int start, std::span<int> counters);
  // The same on the row's runs.
  static bool recordPattern(const TRowRuns &runs, int start, std::span<int> counters);
  // The same from the start of run `firstRun`, a run that is not empty.
  static bool recordRuns(const TRowRuns &runs, int firstRun, std::span<int> counters);

  // Mean deviation per pixel of `counters` from `pattern` (module widths;
  // only its first counters.size() elements are used), on the VARIANCE_SCALE
  // scale: 0 for runs exactly proportional to the pattern. NO_MATCH when the
  // runs are narrower than one pixel per module or any single run deviates by
  // more than maxIndividualVariance (same scale) of a module.
  static int patternVariance(std::span<const int> counters, std::span<const int> pattern,
                             int maxIndividualVariance);

  // Slides a window of counters.size() runs along `row` from `start` (the
  // first run black): at each complete window `matches(counters,
  // windowStart, windowEnd)` decides; a match gives {windowStart, windowEnd},
  // otherwise the window moves on by one bar and one space. Nothing when the
  // row ends first.
  // With `whiteFirst` the first run is white.
  template <class TMatches>
  static std::optional<std::array<int, 2>> findGuard(const IBitArray &row, int start,
                                                     std::span<int> counters, TMatches &&matches,
                                                     bool whiteFirst = false);
  // The same on the row's runs; bit `start` must have the first run's
  // colour.
  template <class TMatches>
  static std::optional<std::array<int, 2>> findGuard(const TRowRuns &runs, int start,
                                                     std::span<int> counters, TMatches &&matches);
  // How many runs the row has from its first bar on: a row with fewer than
  // a reader's shortest symbol needs holds none of its symbols.
  static int runsFromFirstBar(const TRowRuns &runs) { return runs.Count() - runs.NextDarkRun(0); }

  // Below this module width in pixels, a read on the image binarizer's row
  // counts only when the same row binarized from its own edges reads the
  // same text. Edges placed to whole pixels are off by up to a third of
  // such a module on either side of an element: blurred bars under one and
  // a half pixels then turn some 1-module elements into 2 and back, and the
  // check character passes a wrong text now and then, on every row through
  // the symbol alike.
  static constexpr float MIN_MODULE_PIXELS = 1.45f;

  // The most characters of a short read: Code 128, Code 39 or Code 93
  // texts this short have so few elements that the edge of a blurred 2-D
  // symbol, or the remains of a symbol cut off by the frame, form one now
  // and then.
  static constexpr std::size_t SHORT_READ_CHARACTERS = 3;
  // True for a read of at most SHORT_READ_CHARACTERS characters of a
  // symbology without digit guards (not EAN/UPC): such a read counts only
  // once a second row reads the same text, and only with quiet zones on
  // both sides.
  static bool isShortRead(const TReadResult &result);
  static bool isShortText(std::string_view text);
  // True when the row is white for `width` pixels before `start` and after
  // `end`. The row's end may close either side early (a label held close
  // fills the frame, and what lies beyond the frame is unknown): then the
  // white up to it must be at least `edgeWidth` pixels.
  static bool quietOnBothSides(const IBitArray &row, int start, int end, int width,
                               int edgeWidth);
  // The hints for reading a row or line backwards: a caller's point
  // callback must not get points in mirrored coordinates, so when `hints`
  // ask for one, a copy without it is made in `storage` and returned.
  static const TDecodeHints *hintsForReversed(const TDecodeHints *hints,
                                              std::unique_ptr<TDecodeHints> &storage);
  // The distance between the first two points of a read (the two ends of
  // its row or line), in the read's units; -1 without them.
  static float readLength(const TReadResult &result);

protected:
  // Whether the retries end with the slanted lines (TSlantedLineScan) when
  // everything else found nothing: where the hints allow turning
  // (TRY_HARDER without TRY_HARDER_WITHOUT_ROTATION).
  virtual bool readsSlantedLines(const TDecodeHints *hints) const;
  // How many of the slanted lines' ROW_STEP spacings lie between two lines
  // this reader reads.
  virtual int slantedLineSpacing() const { return SLANTED_LINE_SPACING; }
  static constexpr int SLANTED_LINE_SPACING = 3;
  // True for a symbology whose reads can end early and still make sense:
  // a row that leaves a turned symbol through the ends of its bars gives
  // the characters up to there as a shorter symbol (ITF: no check digit,
  // and an end pattern of three elements). Such a read counts only when a
  // row close by reads the same text over a stretch as long.
  virtual bool readsMayEndEarly() const { return false; }
  // The symbol on a row averaged over a band of rows (TAveragedRowScan).
  // Averaging leaves little noise, but blur and sharpening still bend the
  // widths of narrow elements next to wide ones: a reader may fall back to
  // a looser way of telling wide from narrow where decodeRow finds nothing
  // (the scan takes a read only when a second band agrees).
  virtual std::unique_ptr<TReadResult> decodeAveragedRow(int rowNumber, const IBitArray &row,
                                                         const TRowRuns &runs,
                                                         const TDecodeHints *hints) {
    return decodeRow(rowNumber, row, runs, hints);
  }
  // How much longer or shorter, in pixels, the read of a row close by may be.
  static constexpr float END_EARLY_TOLERANCE = 2.5f;
  // True when a read of this reader counts only once a row near the one it
  // came from reads the same text: for symbologies whose check digit is all
  // that stands between a noisy row and a wrong text.
  virtual bool needsSecondRow() const { return false; }
  // Asked right after a decodeRow that found a symbol: true when that read
  // is clean enough to count without a second row.
  virtual bool lastReadStandsAlone() const { return true; }
  // Where a read lies in its row: from the symbol's first bar to the end of
  // its last, and its module width, in units of the row.
  struct TReadSpan {
    int start = 0;
    int end = 0;
    float module = 0.0f;
  };
  // Asked right after a decodeRow that found a symbol: where it lies, or
  // nothing when the reader does not tell.
  virtual std::optional<TReadSpan> lastReadSpan() const { return std::nullopt; }
  // White asked for on both sides of a short read, in modules.
  static constexpr float SHORT_READ_QUIET_MODULES = 7.0f;
  // The least white, in modules, that counts as a quiet zone where the
  // frame's edge cuts it short: more than the widest space inside a symbol
  // of these symbologies would leave when the edge cuts the symbol itself
  // is not asked for, since a cut symbol's start or stop is then missing.
  static constexpr float EDGE_QUIET_MODULES = 3.0f;
  // True unless `result`, just read from `row` at `span`, is a short read
  // without white of SHORT_READ_QUIET_MODULES on both sides (or of
  // EDGE_QUIET_MODULES up to the row's end).
  static bool shortReadQuiet(const TReadResult &result, const IBitArray &row,
                             const std::optional<TReadSpan> &span);
  // Where the confirming rows lie, relative to the row read, in the order
  // they are tried.
  static constexpr std::array<int, 4> SECOND_ROW_OFFSETS{2, -2, 4, -4};
  // How far up and down a UPC/EAN read that the rows close by do not confirm
  // may be confirmed, as a share of the symbol's width.
  static constexpr float SECOND_ROW_REACH = 0.4f;
  // Where an add-on lies in the row of the read just made: the end of the
  // main symbol and its module width, in the row's pixels.
  struct TAddOnPlace {
    int symbolEnd = 0;
    float module = 0.0f;
  };
  // Asked right after a decodeRow that found a symbol with an add-on: where
  // that add-on lies. Only UPC/EAN readers read add-ons.
  virtual std::optional<TAddOnPlace> lastAddOnPlace() const { return std::nullopt; }
  // True when `row` (read in the same direction as the read with the
  // add-on) holds the add-on `text` after a symbol ending at `place`: a
  // look at the add-on alone, whether or not the row also reads the symbol.
  virtual bool addOnAt(int, const IBitArray &, const TAddOnPlace &, std::string_view) {
    return false;
  }
  // The rows on which an add-on is looked for again, relative to the row
  // read: the add-on's bars are as tall as the symbol's.
  static constexpr std::array<int, 6> ADD_ON_ROW_OFFSETS{2, -2, 4, -4, 6, -6};
  // The rows, relative to a UPC/EAN read on a binarizer row without an
  // add-on, whose edge-binarized forms are read for one.
  static constexpr std::array<int, 7> EDGE_ADD_ON_ROW_OFFSETS{0, 2, -2, 4, -4, 6, -6};
  // True for readers of symbols that can carry an add-on (UPC/EAN).
  virtual bool readsAddOns() const { return false; }
  // How far up and down from a read without an add-on the add-on is looked
  // for, as a share of the symbol's width (a UPC/EAN symbol is about 0.7
  // times as tall as it is wide).
  static constexpr float ADD_ON_REACH = 0.4f;

  // Whether the hints let the retries look at `image` turned 90 degrees.
  static bool rotationAllowed(const TBinaryBitmap &image, const TDecodeHints *hints);

private:
  friend class TAveragedRowScan;
  friend class TMultiRowScan;
  friend class TSlantedLineScan;
  enum class TRowSource { Binarizer, Edges };
  std::unique_ptr<TReadResult> scanRows(TBinaryBitmap &image, const TDecodeHints *hints,
                                        TRowSource source);
  // The retries of decodePass: turned rows, edge rows, turned edge rows.
  std::unique_ptr<TReadResult> decodeRetries(TBinaryBitmap &image, const TDecodeHints *hints);
};

// Moves a window of runs on by a bar and a space: drops the first two
// counters, shifts the rest down and clears the last two. Answers the
// width dropped.
inline int slideByTwoRuns(std::span<int> counters) {
  const int dropped = counters[0] + counters[1];
  const std::size_t length = counters.size();
  for (std::size_t k = 0; k + 2 < length; ++k)
    counters[k] = counters[k + 2];
  counters[length - 2] = 0;
  counters[length - 1] = 0;
  return dropped;
}

template <class TMatches>
std::optional<std::array<int, 2>> TOneDReader::findGuard(const IBitArray &row, int start,
                                                         std::span<int> counters,
                                                         TMatches &&matches, bool whiteFirst) {
  const std::size_t length = counters.size();
  if (length < 2)
    return std::nullopt;
  for (int &counter : counters)
    counter = 0;
  const int width = row.Size();
  // Run by run: the bit array finds each change a word at a time. A window
  // is complete when its last run ends inside the row.
  int patternStart = start;
  int position = start;
  bool white = whiteFirst;
  std::size_t filled = 0;
  for (;;) {
    while (filled < length) {
      const int next = white ? row.getNextSet(position) : row.getNextUnset(position);
      if (next >= width)
        return std::nullopt;
      counters[filled++] = next - position;
      position = next;
      white = !white;
    }
    if (matches(std::span<const int>(counters), patternStart, position))
      return std::array<int, 2>{patternStart, position};
    patternStart += slideByTwoRuns(counters);
    filled = length - 2;
  }
}

template <class TMatches>
std::optional<std::array<int, 2>> TOneDReader::findGuard(const TRowRuns &runs, int start,
                                                         std::span<int> counters,
                                                         TMatches &&matches) {
  const std::size_t length = counters.size();
  const int width = runs.Size();
  if (length < 2)
    return std::nullopt;
  for (int &counter : counters)
    counter = 0;
  if (start < 0 || start >= width)
    return std::nullopt;
  // The first run counts from `start`; a window is complete when its last
  // run ends inside the row.
  int run = runs.RunAt(start);
  int patternStart = start;
  int position = start;
  std::size_t filled = 0;
  for (;;) {
    while (filled < length) {
      const int next = runs.End(run++);
      if (next >= width)
        return std::nullopt;
      counters[filled++] = next - position;
      position = next;
    }
    if (matches(std::span<const int>(counters), patternStart, position))
      return std::array<int, 2>{patternStart, position};
    patternStart += slideByTwoRuns(counters);
    filled = length - 2;
  }
}

} // namespace ruvqr::OneD
