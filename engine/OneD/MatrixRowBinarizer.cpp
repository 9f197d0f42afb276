/*
 * Answers row requests from the wrapped binarizer's whole-image matrix, which is asked for again
 * on every call.
 */
#include "OneD/MatrixRowBinarizer.h"

namespace ruvqr::OneD {

// The base is initialised before FInner, so `inner` is read before it is moved from.
TMatrixRowBinarizer::TMatrixRowBinarizer(std::shared_ptr<TBinarizer> inner)
    : TBinarizer(inner ? inner->LuminanceSource() : nullptr), FInner(std::move(inner)) {}

std::shared_ptr<IBitArray> TMatrixRowBinarizer::GetBlackRow(int y,
                                                            std::shared_ptr<IBitArray> row) {
  const TBitMatrix *matrix = FInner->BlackMatrix();
  // A y outside the matrix gives nullptr too, before getRow sees it.
  if (!matrix || y < 0 || y >= matrix->height())
    return nullptr;
  return matrix->getRow(y, std::move(row));
}

std::shared_ptr<TBinarizer>
TMatrixRowBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
  return std::make_shared<TMatrixRowBinarizer>(FInner->createBinarizer(std::move(source)));
}

} // namespace ruvqr::OneD
