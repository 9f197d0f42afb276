#pragma once
// A region of a luminance source, enlarged by a whole factor with bilinear
// interpolation. Symbols whose modules are only two or three pixels wide
// lose single modules to the binarizer's threshold and to sampling at whole
// pixels; read again at twice the size, the modules' grey levels between
// pixels decide instead. Pixel (X, Y) of the copy shows the original at
// (left + (X + 0.5) / factor - 0.5, top + (Y + 0.5) / factor - 0.5), held
// within the region.

#include "BaseLuminanceSource.h"

#include <memory>

namespace ruvqr {

class TEnlargedLuminanceSource : public TBaseLuminanceSource {
public:
  // Raises EArgumentException "Scale factor must be at least 1." for a factor
  // below 1 and "Crop rectangle does not fit within image data." unless the
  // region lies inside the source and is not empty.
  TEnlargedLuminanceSource(const TLuminanceSource &source, int left, int top, int width,
                           int height, int factor);
  // Grey levels already enlarged (crop and rotation of a copy).
  TEnlargedLuminanceSource(TBytes luminances, int width, int height);

  std::shared_ptr<TBaseLuminanceSource> createSourceFrom(TBytes luminances, int width,
                                                         int height) const override;
};

} // namespace ruvqr
