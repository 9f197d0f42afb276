#pragma once
// A third opinion, for small symbols that blur has softened: each pixel is
// compared with the middle between the darkest and the lightest level
// within RADIUS pixels of it (a square window). A block binarizer's
// threshold follows the mean level around a pixel; among the dark modules
// of a symbol two or three pixels a module wide that mean lies high, and a
// thin light line between dark areas (the light ring of a QR finder
// pattern, a light module of a Data Matrix clock track), whose peak the
// blur has dimmed, falls below it and is lost. The middle of the local
// extremes lies lower, between the dimmed peak and the deep dark beside
// it. Where the window holds less than MIN_SPREAD levels of contrast
// (paper, a flat dark area wider than the window) the pixel is white.
// Rows for the one-dimensional readers come from the histogram method it
// inherits.

#include "GlobalHistogramBinarizer.h"

#include <memory>

namespace ruvqr {

class TLocalExtremesBinarizer : public TGlobalHistogramBinarizer {
public:
  explicit TLocalExtremesBinarizer(std::shared_ptr<TLuminanceSource> source);

  // Computed on the first call and kept; nullptr for a source narrower or
  // lower than MINIMUM_DIMENSION pixels.
  const TBitMatrix *BlackMatrix() override;
  std::shared_ptr<TBinarizer>
  createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;
  bool WhitensFlatAreas() const override { return true; }

  // The window reaches this many pixels each way: a QR finder's dark
  // centre (three modules) of modules up to three pixels fits in it with
  // some of the light ring around.
  static constexpr int RADIUS = 4;
  static constexpr int MIN_SPREAD = 24;
  static constexpr int MINIMUM_DIMENSION = 40;

private:
  std::unique_ptr<TBitMatrix> matrix;
};

} // namespace ruvqr
