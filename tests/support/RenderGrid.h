#pragma once
// Draws a module grid into a bit image through an independent double-precision
// homography: exact synthetic pictures for the sampler and detector tests.

#include "Common/BitMatrix.h"
#include "Homography.h"
#include "ModuleGrid.h"

#include <array>

namespace ruvqr::testsupport {

// Grid rectangle (0,0)-(width,rows) lands on `quad` (corners for (0,0),
// (width,0), (width,rows), (0,rows)); each pixel centre is mapped back into
// the grid and takes that module's colour.
inline Common::TBitMatrix
RenderGridBits(const TModuleGrid &grid, const std::array<TPointF, 4> &quad, int width, int height) {
  const THomography toGrid = THomography::RectToQuad(grid.Width(), grid.Rows(), quad).Inverted();
  Common::TBitMatrix image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TPointF g = toGrid.Map(x + 0.5, y + 0.5);
      if (g.x >= 0 && g.y >= 0 && g.x < grid.Width() && g.y < grid.Rows() &&
          grid.Get(static_cast<int>(g.x), static_cast<int>(g.y))) {
        image.setBit(x, y, true);
      }
    }
  }
  return image;
}

} // namespace ruvqr::testsupport
