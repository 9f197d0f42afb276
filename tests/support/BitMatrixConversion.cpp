/*
 * Copies cell by cell between module grids, bitmaps and bit matrices; where a bit matrix is the
 * target only dark cells are written, so the rest rely on a new matrix starting clear.
 */
#include "BitMatrixConversion.h"

#include "ImageEffects.h"

#include <stdexcept>

namespace ruvqr::testsupport {

Common::TBitMatrix ToBitMatrix(const TModuleGrid &grid, int quietZone) {
  if (grid.Empty())
    throw std::invalid_argument("ToBitMatrix: empty grid");
  if (quietZone < 0)
    throw std::invalid_argument("ToBitMatrix: negative quiet zone");
  // The zone counts on both sides: a 21 x 21 grid with quietZone 4 gives 29 x 29 bits, and module
  // (0, 0) lands on bit (4, 4).
  Common::TBitMatrix bits(grid.Width() + 2 * quietZone, grid.Rows() + 2 * quietZone);
  for (int y = 0; y < grid.Rows(); ++y)
    for (int x = 0; x < grid.Width(); ++x)
      if (grid.Get(x, y))
        bits.setBit(x + quietZone, y + quietZone, true);
  return bits;
}

// Undoes ToBitMatrix only in part: a quiet zone stays as light modules, and dropped row heights do
// not return.
TModuleGrid FromBitMatrix(const Common::TBitMatrix &bits) {
  TModuleGrid grid(bits.width(), bits.height());
  for (int y = 0; y < bits.height(); ++y)
    for (int x = 0; x < bits.width(); ++x)
      grid.Set(x, y, bits.getBit(x, y));
  return grid;
}

Common::TBitMatrix ThresholdBitmap(const TBitmap &bitmap, std::uint8_t threshold) {
  if (bitmap.Empty())
    throw std::invalid_argument("ThresholdBitmap: empty bitmap");
  Common::TBitMatrix bits(bitmap.Width(), bitmap.Height());
  // The comparison is strict: at the default 128, luma 127 sets the bit and 128 leaves it clear.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (Luma(bitmap.GetPixel(x, y)) < threshold)
        bits.setBit(x, y, true);
  return bits;
}

} // namespace ruvqr::testsupport
