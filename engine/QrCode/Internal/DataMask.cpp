/*
 * Supplies the shared mask for a reference and applies it to a matrix. The masks are stateless
 * function-local statics, built once on first use, so returned references stay valid until program
 * exit.
 */
#include "QrCode/Internal/DataMask.h"

#include "Common/BitMatrix.h"
#include "Exceptions.h"

#include <array>

namespace ruvqr::QrCode::Internal {

const TDataMask &TDataMask::forReference(int reference) {
  static const TDataMask000 mask000;
  static const TDataMask001 mask001;
  static const TDataMask010 mask010;
  static const TDataMask011 mask011;
  static const TDataMask100 mask100;
  static const TDataMask101 mask101;
  static const TDataMask110 mask110;
  static const TDataMask111 mask111;
  static const std::array<const TDataMask *, 8> dataMasks{&mask000, &mask001, &mask010, &mask011,
                                                          &mask100, &mask101, &mask110, &mask111};
  if (reference < 0 || reference >= static_cast<int>(dataMasks.size()))
    throw EArgumentException("Invalid arguments");
  return *dataMasks[static_cast<size_t>(reference)];
}

// Function modules are flipped as well, so readers must skip them until a second call restores the
// matrix. Masks take row then column, while flip takes column first.
void TDataMask::unmaskBitMatrix(TBitMatrix &bits, int dimension) const {
  for (int i = 0; i < dimension; ++i)
    for (int j = 0; j < dimension; ++j)
      if (masksModule(i, j))
        bits.flip(j, i);
}

} // namespace ruvqr::QrCode::Internal
