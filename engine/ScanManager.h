#pragma once
// The engine's entry: scans one bitmap with the formats and hints it was
// created with.

#include "Bitmap.h"
#include "DeferredError.h"
#include "MultiFormatReader.h"

#include <array>
#include <memory>
#include <span>

namespace ruvqr {

class TScanManager {
public:
  // `format` NONE means every format (unless the hints restrict them); any
  // other format is put first into the hints' POSSIBLE_FORMATS list. The
  // manager owns `hints` (nullptr = an empty dictionary). ENABLE_INVERSION
  // adds a second pass over the inverted image when the first finds nothing.
  TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints);
  // The same with another way of creating readers.
  TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints, TReaderFactory factory);

  TScanManager(const TScanManager &) = delete;
  TScanManager &operator=(const TScanManager &) = delete;

  // Decodes one bitmap: a new result owned by the caller, or nullptr. The
  // bitmap is switched to 24 bits per pixel. An empty bitmap gives nullptr.
  // Decoding errors that readers raise pass through.
  //
  // The full-size pass gives every reader its plain pass before any reader
  // its retries (TReadPass): first the image, then its inverted view when
  // inversion is on, each through all readers' plain passes; only then the
  // readers' retries (turned image, edge rows, slanted lines) on both.
  //
  // With TRY_HARDER (and without PURE_BARCODE), when the full-size pass
  // finds nothing:
  //  - the image is tried again reduced to 1/2, 1/4, ... of its size (each
  //    pixel the mean of a block), as long as the reduced image keeps
  //    MINIMUM_RETRY_SIDE pixels on its shorter side: symbols held close to
  //    the camera have modules larger than the binarizer's neighbourhood;
  //  - then the full-size image once more through TLocalAverageBinarizer,
  //    for pale, over-exposed or unevenly lit symbols;
  //  - and when even that finds nothing, the readers' last looks on the
  //    full-size image (linear readers: rows averaged over bands where bars
  //    stand): a frame that any earlier pass reads never pays for them.
  // Only the QR Code and Data Matrix readers (of those the hints allow) take
  // part in the retries: a linear reader thresholds each row on its own, so
  // neither a smaller copy nor the matrix binarizer shows it anything new,
  // while its row scans would cost most of the retries' time and give
  // clutter more chances to pass for a short symbol.
  // Each retry includes the inverted pass when inversion is on. A result
  // found at a reduced scale carries its points in the bitmap's
  // coordinates, and so do the points handed to the result-point callback.
  std::unique_ptr<TReadResult> Scan(TBitmap &pBitmapForScan);

  // Every distinct symbol of the bitmap, in any mix of formats, in reading
  // order: lines of symbols from top to bottom, each line from left to
  // right. Empty when there is none (or the bitmap is empty). The bitmap is
  // switched to 24 bits per pixel; decoding errors that readers raise pass
  // through.
  //
  // Each reader reports every symbol it finds (IMultipleReader): QR Code
  // every triple of finder patterns that decodes, no pattern used twice;
  // Data Matrix every candidate area that decodes; the linear readers every
  // symbol on the scanned rows, the rows of one printed symbol giving one
  // result. The retries Scan makes when it finds nothing (reduced scales,
  // the local-average binarizer; with inversion on, each pass also over the
  // inverted image) are always made here, for symbols the first pass
  // missed. A symbol found again (another pass, another reader of the same
  // linear symbol) is reported once, with what the first pass found. When
  // a Data Matrix symbol was read, the local-average pass is made twice
  // more for Data Matrix alone, with its blocks moved half a block across
  // and then down: pale symbols are read or lost depending on where the
  // blocks fall, and where there is one Data Matrix symbol there are often
  // more (a rack of sample pins). The readers' last looks are made, as in
  // Scan, when all of that found nothing.
  //
  // Points outline each symbol in the bitmap's coordinates: the four
  // corners of a 2-D symbol (top-left, bottom-left, bottom-right,
  // top-right); for a linear one the ends of the top and bottom rows read in
  // the same order, or the two ends of the one row read.
  //
  // QR Code structured append: when every part of a set is present (same
  // parity and count), one more result holds the parts' texts (and raw
  // bytes) joined in sequence order, with STRUCTURED_APPEND_JOINED (the
  // number of parts) and STRUCTURED_APPEND_PARITY, outlined by the box
  // around the parts; it comes right before the first of its parts. The
  // parts are returned as themselves too, and so are the parts of an
  // incomplete set.
  //
  // A symbol whose data raise "Format exception" is skipped and the search
  // goes on; the error passes to the caller only when nothing was found.
  std::vector<std::unique_ptr<TReadResult>> ScanAll(TBitmap &pBitmapForScan);

  static constexpr int MINIMUM_RETRY_SIDE = 64;

  // Sets (or, with an empty callback, clears) the callback that readers call
  // for each point they locate; it reaches every later scan.
  void setOnResultPoint(TResultPointCallback callback);
  const TResultPointCallback &OnResultPoint() const { return FResultPointEvent; }

  bool EnableInversion() const { return FEnableInversion; }
  const TDecodeHints &hints() const { return *FHints; }
  const TMultiFormatReader &multiFormatReader() const { return *FMultiFormatReader; }

private:
  enum class TPassBinarizer { Hybrid, LocalAverage, LocalExtremes };
  // The readers' passes of a search, and their last looks (TReadPass).
  static constexpr std::array<TReadPass, 2> SEARCH_PASSES{TReadPass::Plain, TReadPass::Retries};
  static constexpr std::array<TReadPass, 1> LAST_LOOK{TReadPass::LastLook};
  // One pass over a source (and its inverted view when inversion is on):
  // `passes` of the readers, in turn; `factor` scales the points found back
  // to the bitmap's coordinates.
  std::unique_ptr<TReadResult> decodeSource(const std::shared_ptr<TLuminanceSource> &source,
                                            int factor, TPassBinarizer binarizer,
                                            std::span<const TReadPass> passes = SEARCH_PASSES);
  static std::shared_ptr<TBinarizer> makeBinarizer(std::shared_ptr<TLuminanceSource> source,
                                                   TPassBinarizer binarizer);
  bool retriesEnabled() const;
  // ScanAll's pass over a source (and its inverted view when inversion is
  // on): what it finds that `found` does not hold yet is added; a decoding
  // error goes to `error` and the pass goes on. The outlines of candidates
  // the readers could not read go to `unread` (when given), in the bitmap's
  // coordinates.
  void collectSource(const std::shared_ptr<TLuminanceSource> &source, int factor,
                     TPassBinarizer binarizer, TReadResults &found, TDeferredError &error,
                     std::vector<TResultPointArray> *unread = nullptr,
                     std::span<const TReadPass> passes = SEARCH_PASSES);
  // ScanAll's local-average Data Matrix pass over the bitmap with the blocks
  // moved: the source without its first `dx` columns and `dy` rows, the
  // points found moved back by as much. Reported to no point callback.
  void collectShiftedDataMatrix(const std::shared_ptr<TLuminanceSource> &source, int dx, int dy,
                                TReadResults &found, TDeferredError &error);
  // The reader over only the QR Code and Data Matrix readers the hints
  // allow, with `hints` (which must outlive it); nullptr when they allow
  // neither.
  std::unique_ptr<TMultiFormatReader> matrixReader(TDecodeHints &hints) const;
  // The reader of a pass over a source scaled down by `factor` or through
  // `binarizer`: every pass after the first plain one is a retry of the
  // matrix readers only, made in `matrixOnly` over `hints`. nullptr when
  // the hints allow no matrix reader.
  TMultiFormatReader *passReader(int factor, TPassBinarizer binarizer, TDecodeHints &hints,
                                 std::unique_ptr<TMultiFormatReader> &matrixOnly);

  // While a reduced image is read, the result-point callback gets its
  // points in the bitmap's coordinates too; the plain callback is put back
  // when this ends, also when a reader raises.
  class TScaledCallback {
  public:
    TScaledCallback(TScanManager &manager, int factor);
    ~TScaledCallback();
    TScaledCallback(const TScaledCallback &) = delete;
    TScaledCallback &operator=(const TScaledCallback &) = delete;

  private:
    TScanManager *FManager = nullptr;
  };

  bool FEnableInversion = false;
  std::unique_ptr<TDecodeHints> FHints;
  TResultPointCallback FResultPointEvent;
  TReaderFactory FFactory;
  std::unique_ptr<TMultiFormatReader> FMultiFormatReader;
};

} // namespace ruvqr
