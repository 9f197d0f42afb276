#pragma once
// A smaller copy of a luminance source: each grey level is the mean of a
// factor x factor block of the original. Symbols whose modules are larger
// than the binarizer's neighbourhood become readable at a reduced scale.
// Pixel (x, y) of the copy covers [x * factor, (x + 1) * factor) of the
// original in both directions; the last column and row of blocks are cut
// short when the original's size is not a multiple of the factor.

#include "BaseLuminanceSource.h"

#include <memory>

namespace ruvqr {

class TDownscaledLuminanceSource : public TBaseLuminanceSource {
public:
  // Raises EArgumentException "Scale factor must be at least 1." for a factor
  // below 1. The copy is ceil(width / factor) x ceil(height / factor).
  TDownscaledLuminanceSource(const TLuminanceSource &source, int factor);

  // Grey levels already reduced by `factor` (crop and rotation of a reduced
  // copy keep its factor this way).
  TDownscaledLuminanceSource(TBytes luminances, int width, int height, int factor);

  int Factor() const { return FFactor; }

  std::shared_ptr<TBaseLuminanceSource> createSourceFrom(TBytes luminances, int width,
                                                         int height) const override;

private:
  int FFactor;
};

} // namespace ruvqr
