#pragma once
// Reads a QR module grid from the grey levels rather than from the
// binarized image. In a blurred, noisy picture with modules two or three
// pixels wide the binarizer's thresholds, set per 8 x 8 block, turn single
// modules and thin rings into noise even where the grid is known. Here each
// module's level is the mean of nine points around its centre (a quarter of
// a module apart), which evens out pixel noise; a module is dark when that
// level lies below the mean level of the modules around it (7 x 7, cut at
// the grid's edges), which follows uneven light over the symbol.
//
// Blur lets neighbours bleed into a module: a lone light module among dark
// ones is greyer than a light one among light ones. With a neighbour weight
// w > 0 the module's level is first moved away from the mean of its four
// side neighbours by w times their difference, undoing part of that
// bleeding.
//
// Levels are measured when first needed, so that a grid whose timing
// patterns do not show costs little more than those.

#include "Common/BitMatrix.h"
#include "Common/PerspectiveTransform.h"
#include "LuminanceSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr::QrCode::Internal {

class TModuleLevelSampler {
public:
  // A dimension x dimension grid that `transform` maps onto `source`
  // (module (x, y) centred at x + 0.5, y + 0.5). Both are borrowed and must
  // outlive the sampler.
  TModuleLevelSampler(const TLuminanceSource &source, std::int32_t dimension,
                      const Common::TPerspectiveTransform &transform);

  // Whether at least two thirds of the modules of both timing patterns (row
  // and column 6 between the separators) read as they must, alternating
  // dark and light from a dark one. A grid of the wrong dimension or
  // position reads about half of them so (or a run of one colour); false
  // also when a module lies outside the picture. Measures only the levels
  // this needs.
  bool showsTimingPatterns();
  // Every module, thresholded as described above; nullptr when a module
  // lies outside the picture.
  std::unique_ptr<TBitMatrix> bits(float neighbourWeight);

  // The mean grey level of module (x, y) (inside the grid); negative when
  // its centre lies outside the picture.
  float level(std::int32_t x, std::int32_t y);

private:
  float measure(std::int32_t x, std::int32_t y) const;
  // Whether module (x, y) reads dark with no neighbour weight; nothing
  // when a module of its window lies outside the picture.
  int darkness(std::int32_t x, std::int32_t y);

  const TLuminanceSource *FSource;
  const Common::TPerspectiveTransform *FTransform;
  std::int32_t FDimension;
  // Levels measured so far; NaN where not yet.
  std::vector<float> FLevels;
};

} // namespace ruvqr::QrCode::Internal
