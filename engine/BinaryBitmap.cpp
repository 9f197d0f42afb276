#include "BinaryBitmap.h"

#include "Exceptions.h"

namespace ruvqr {

TBinaryBitmap::TBinaryBitmap(std::shared_ptr<TBinarizer> binarizer)
    : FBinarizer(std::move(binarizer)) {
  if (!FBinarizer)
    throw EArgumentException("Binarizer must be non-null.");
}

const TBitMatrix *TBinaryBitmap::BlackMatrix() {
  if (FMatrix == nullptr)
    FMatrix = FBinarizer->BlackMatrix();
  return FMatrix;
}

std::shared_ptr<IBitArray> TBinaryBitmap::getBlackRow(int y, std::shared_ptr<IBitArray> row) {
  return FBinarizer->GetBlackRow(y, std::move(row));
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
  auto rotated = FBinarizer->LuminanceSource()->rotateCounterClockwise();
  return std::make_unique<TBinaryBitmap>(FBinarizer->createBinarizer(std::move(rotated)));
}

} // namespace ruvqr
