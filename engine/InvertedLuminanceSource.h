#pragma once
// A view that reads another luminance source with black and white exchanged
// (grey level v becomes 255 - v).

#include "LuminanceSource.h"

#include <memory>

namespace ruvqr {

class TInvertedLuminanceSource : public TLuminanceSource {
public:
  // Raises EArgumentException "Source must be non-null." for a null delegate.
  explicit TInvertedLuminanceSource(std::shared_ptr<TLuminanceSource> delegate);

  // Built on the first call, then kept.
  const TBytes &Matrix() const override;
  void getRow(int y, TBytes &row) const override;
  bool CropSupported() const override { return FDelegate->CropSupported(); }
  bool RotateSupported() const override { return FDelegate->RotateSupported(); }
  // New inverted views over the delegate's cropped or rotated source.
  std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height) override;
  std::shared_ptr<TLuminanceSource> rotateCounterClockwise() override;
  std::shared_ptr<TLuminanceSource> rotateCounterClockwise45() override;
  // The delegate itself.
  std::shared_ptr<TLuminanceSource> invert() override;

private:
  std::shared_ptr<TLuminanceSource> FDelegate;
  mutable TBytes invertedMatrix;
  mutable bool FInvertedBuilt = false;
};

} // namespace ruvqr
