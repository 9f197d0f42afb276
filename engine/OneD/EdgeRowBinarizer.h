#pragma once
// A second way of turning one row of grey levels into black and white, for
// rows that the image's binarizer loses: under uneven light (one threshold
// for the whole row), blur (narrow spaces between wide bars stay grey) or
// bars under two pixels wide. It follows the grey levels from one local
// extreme to the next (ignoring swings smaller than the row's noise) and puts
// each edge where the level crosses the middle between the two extremes it
// joins, so every bar and space gets a threshold of its own. Edges are placed
// between pixels by linear interpolation.

#include "Common/BitArray.h"

#include <cstdint>
#include <vector>

namespace ruvqr::OneD {

class TEdgeRowBinarizer {
public:
  // Fills `row` from `luminances[0 .. width - 1]` at `scale` bits per pixel
  // (row.Size() must be at least width * scale): edges fall between pixels
  // to 1/scale of a pixel, so bars under two pixels wide keep their
  // proportions. False, with an all-white row, when the row holds no swing
  // worth reading.
  bool binarize(const std::uint8_t *luminances, int width, int scale, IBitArray &row);

private:
  std::vector<int> FSmoothed;
  std::vector<int> FExtremes; // positions, alternating maximum and minimum
};

} // namespace ruvqr::OneD
