#pragma once
// Every linear symbol one reader sees in an image, not only the first: the
// row scan of TOneDReader that goes on after a hit.
//
// Each scanned row is read again and again, the stretch of every symbol
// found blanked out before the next try, forwards and then backwards. The
// hits of all rows are then gathered into symbols: hits of the same text,
// over the same stretch of the rows, on rows not parted by a row without
// bars there, are one printed symbol seen on several rows. Two printed
// symbols with the same text side by side, or one above the other with
// white between them, stay two.

#include "LinearRow.h"
#include "OneD/OneDReader.h"

#include <memory>
#include <string>
#include <vector>

namespace ruvqr::OneD {

// The add-on digits a UPC/EAN result carries, or the empty text.
std::string addOnText(const TReadResult &result);

class TMultiRowScan {
public:
  // Neither the reader nor the image is owned; both must outlive the scan.
  TMultiRowScan(TOneDReader &reader, TBinaryBitmap &image, const TDecodeHints *hints);
  ~TMultiRowScan();
  TMultiRowScan(const TMultiRowScan &) = delete;
  TMultiRowScan &operator=(const TMultiRowScan &) = delete;

  // Symbols found on one row, at most.
  static constexpr int MAX_SYMBOLS_PER_ROW = 8;

  // The symbols of the image in its own coordinates (points: the ends of
  // the top and bottom rows read, top-left, bottom-left, bottom-right,
  // top-right; the two ends of the row when one row read it). Rows come
  // from the binarizer and, for what those miss, from the rows' own edges.
  TReadResults scan();

private:
  enum class TRowSource { Binarizer, Edges };
  struct THit;
  struct TSymbol;

  // Reads every scanned row of `source` and appends what it finds.
  void collect(TRowSource source);
  // Row `rowNumber` of `source`, made once and kept in the image; nullptr
  // when it holds nothing worth reading.
  TLinearRow *fetchRow(TRowSource source, int rowNumber);
  // The same row copied into `target`; false when it holds nothing worth
  // reading.
  bool fetchRow(TRowSource source, int rowNumber, IBitArray &target);
  // The grey-level spread of row `rowNumber` between x0 and x1 (image
  // pixels).
  int contrastAt(int rowNumber, float x0, float x1);
  // Whether the symbol's last hit and `hit` can be the same printed symbol
  // (no row without bars between them).
  bool connected(const TSymbol &symbol, const THit &hit);
  // A single-row read that its reader wants seen twice: true when a row
  // next to it, cut to the read's stretch, gives the same text.
  bool confirmed(const THit &hit);
  // Whether row `rowNumber` of `source`, cut to x0 .. x1 (image pixels,
  // forwards) and a margin, reads `text` with `addOn` in either direction.
  bool readsSame(TRowSource source, int rowNumber, float x0, float x1, const std::string &text,
                 const std::string &addOn);
  // For a UPC/EAN symbol whose binarizer rows read no add-on: the symbol
  // with the add-on that two of the edge-binarized rows through and next
  // to its middle hit read with it, cut to its stretch and what follows;
  // nullptr when they do not.
  std::unique_ptr<TReadResult> addOnOnEdges(const TSymbol &symbol);
  // For a reader whose reads may end early: true when two rows of the
  // symbol, or its first row and a row next to it, read it over stretches
  // of the same length (rows that leave a turned symbol through the ends of
  // its bars do not).
  bool lengthsAgree(const TSymbol &symbol);
  std::unique_ptr<TReadResult> finish(TSymbol &symbol);

  TOneDReader &FReader;
  TBinaryBitmap &FImage;
  const TDecodeHints *FHints;
  std::unique_ptr<TDecodeHints> FReversedHints;
  const TDecodeHints *FHintsForReversed;
  std::vector<THit> FHits;
};

} // namespace ruvqr::OneD
