// Sampling a 177 x 177 module grid (QR version 40) out of a binarised image
// under perspective.

#include "Common/BitMatrix.h"
#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using ruvqr::Common::TBitMatrix;
using ruvqr::Common::TPerspectiveTransform;

// Samples a square grid out of a random bitmap through one fixed perspective transform. Image and
// transform are built before the loop, so only sampleGrid is timed.
void BM_SampleGrid177(benchmark::State &state) {
  constexpr int kDimension = 177;
  TBitMatrix image(1000, 1000);
  std::mt19937 rng(7);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x)
      if (rng() & 1U)
        image.setBit(x, y, true);
  const float d = static_cast<float>(kDimension);
  // Both quadrilaterals list corners as top-left, top-right, bottom-right, bottom-left. The grid's
  // lie 3.5 modules inside its edges, at 3.5 and 173.5, so the outermost modules are extrapolated.
  const auto transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, d - 3.5f, 3.5f, d - 3.5f, d - 3.5f, 3.5f, d - 3.5f, // grid
      60.0f, 80.0f, 930.0f, 40.0f, 900.0f, 950.0f, 90.0f, 880.0f);    // image
  for (auto _ : state) {
    auto bits = ruvqr::Common::sampleGrid(image, kDimension, kDimension, *transform);
    if (!bits) {
      state.SkipWithError("sampling failed");
      break;
    }
    benchmark::DoNotOptimize(bits.get());
  }
  // An item is one module, 31329 per iteration.
  state.SetItemsProcessed(state.iterations() * kDimension * kDimension);
}

BENCHMARK(BM_SampleGrid177);

} // namespace
