#pragma once
// A luminance source that stores its grey levels (row-major, pixel (x, y) at
// y * width + x). It supports cropping, inversion and rotation by 90 degrees.

#include "LuminanceSource.h"

namespace ruvqr {

class TBaseLuminanceSource : public TLuminanceSource {
public:
  // A source of that size, all grey levels 0.
  TBaseLuminanceSource(int width, int height);
  // Grey levels taken from the first width * height bytes of
  // `luminanceArray` (a shorter array leaves the rest 0).
  TBaseLuminanceSource(const TBytes &luminanceArray, int width, int height);

  const TBytes &Matrix() const override { return luminances; }
  void getRow(int y, TBytes &row) const override;
  // Raises EArgumentException "Crop rectangle does not fit within image
  // data." unless the rectangle lies inside the image and is not empty.
  std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height) override;
  // A TInvertedLuminanceSource over this source.
  std::shared_ptr<TLuminanceSource> invert() override;
  // The image turned 90 degrees counter-clockwise:
  // new[(width - 1 - x) * height + y] = old[y * width + x].
  std::shared_ptr<TLuminanceSource> rotateCounterClockwise() override;
  bool RotateSupported() const override { return true; }
  bool CropSupported() const override { return true; }
  bool InversionSupported() const override { return true; }

  // A new source of the concrete class holding `luminances`.
  virtual std::shared_ptr<TBaseLuminanceSource> createSourceFrom(TBytes luminances, int width,
                                                                 int height) const = 0;

protected:
  TBytes luminances;
};

} // namespace ruvqr
