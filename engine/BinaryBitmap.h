#pragma once
// The image every reader receives: a binarizer with its whole-image matrix
// cached on first request.

#include "BarStretch.h"
#include "Binarizer.h"
#include "LinearRow.h"
#include "ResultPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ruvqr {

class TBinaryBitmap {
public:
  // Raises EArgumentException "Binarizer must be non-null." for nullptr.
  explicit TBinaryBitmap(std::shared_ptr<TBinarizer> binarizer);

  int Width() const { return FBinarizer->Width(); }
  int Height() const { return FBinarizer->Height(); }
  const std::shared_ptr<TBinarizer> &Binarizer() const { return FBinarizer; }

  // The binarizer's matrix, asked for once and kept (a null answer is asked
  // again next time). It lives as long as this bitmap (which holds the
  // binarizer that owns it); readers never free it.
  const TBitMatrix *BlackMatrix();
  // The binarizer's row y (see TBinarizer::GetBlackRow).
  std::shared_ptr<IBitArray> getBlackRow(int y, std::shared_ptr<IBitArray> row);

  // Rows the linear readers have made from this bitmap, kept so that each
  // row is made once for all of them: slot `y` of the way of making rows
  // `kind` (0 .. ROW_KINDS - 1), not made until a reader makes it. A reader
  // makes it of an empty array (size 0) for a row that gave nothing.
  static constexpr int ROW_KINDS = 2;
  TLinearRow &CachedRow(int kind, int y);
  // Other lines the linear readers sample from this bitmap (slanted ones),
  // kept the same way under a key of the reader's choosing.
  TLinearRow &CachedLine(std::uint64_t key);

  // Where bars stand in this bitmap (OneD/BarStretchFinder.h), found once
  // for the last looks of all linear readers; nothing until set.
  const std::optional<std::vector<TBarStretch>> &BarStretches() const { return FBarStretches; }
  void SetBarStretches(std::vector<TBarStretch> stretches) {
    FBarStretches = std::move(stretches);
  }

  // Passes of the linear readers made on this bitmap: where two readers do
  // the same work (the UPC-A reader reads EAN-13 symbols), the second one
  // skips a pass the first already made with the same hints (the same hints
  // object, left unchanged between the two). `work` names the work, `pass`
  // the pass, `found` whether the pass found anything.
  bool MadeBefore(int work, int pass, const void *hints) const;
  bool FoundNothingBefore(int work, int pass, const void *hints) const;
  void NoteMade(int work, int pass, const void *hints, bool found);

  // Outlines, in this bitmap's coordinates, of symbols an earlier look at
  // the same picture read already (a retry at another scale or with another
  // binarizer): a reader may pass over what lies inside them.
  void SetKnownOutlines(std::vector<TResultPointArray> outlines) {
    FKnownOutlines = std::move(outlines);
  }
  void AddKnownOutline(TResultPointArray outline) { FKnownOutlines.push_back(std::move(outline)); }
  const std::vector<TResultPointArray> &KnownOutlines() const { return FKnownOutlines; }

  // Outlines of candidate symbols a reader found here and could not read
  // (a Data Matrix grid that did not decode): a look with other thresholds
  // may read them.
  void AddUnreadOutline(TResultPointArray outline) { FUnreadOutlines.push_back(std::move(outline)); }
  const std::vector<TResultPointArray> &UnreadOutlines() const { return FUnreadOutlines; }

  bool RotateSupported() const { return FBinarizer->LuminanceSource()->RotateSupported(); }
  // A new binary bitmap over a binarizer of the same class on the source
  // turned 90 degrees counter-clockwise. Raises ENotImplemented when the
  // source cannot rotate.
  std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;
  // The same turned bitmap made once and kept with this one, so that the
  // readers that all scan it share its matrix and rows.
  TBinaryBitmap &CachedRotation();

private:
  std::unique_ptr<TBinaryBitmap> FRotated;
  std::shared_ptr<TBinarizer> FBinarizer;
  const TBitMatrix *FMatrix = nullptr;
  std::array<std::vector<TLinearRow>, ROW_KINDS> FRows;
  std::unordered_map<std::uint64_t, TLinearRow> FLines;
  std::optional<std::vector<TBarStretch>> FBarStretches;
  struct TMadePass {
    int work;
    int pass;
    const void *hints;
    bool found;
  };
  std::vector<TMadePass> FMade;
  std::vector<TResultPointArray> FKnownOutlines;
  std::vector<TResultPointArray> FUnreadOutlines;
};

} // namespace ruvqr
