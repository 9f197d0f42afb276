#pragma once
// The image every reader receives: a binarizer with its whole-image matrix
// cached on first request.

#include "Binarizer.h"

#include <memory>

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

  bool RotateSupported() const { return FBinarizer->LuminanceSource()->RotateSupported(); }
  // A new binary bitmap over a binarizer of the same class on the source
  // turned 90 degrees counter-clockwise. Raises ENotImplemented when the
  // source cannot rotate.
  std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

private:
  std::shared_ptr<TBinarizer> FBinarizer;
  const TBitMatrix *FMatrix = nullptr;
};

} // namespace ruvqr
