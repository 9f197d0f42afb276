#pragma once
// Where bars are, in an image where no linear reader has read anything:
// the image is cut into blocks, and in each the grey levels' steps across
// and down are measured (sums of their squares and products, every second
// row). Bars standing about upright make steps across far larger than the
// steps down, all in one direction; print, texture and noise make steps of
// every direction, a plain ground hardly any. Rows of such blocks side by
// side, as many as the narrowest symbol is wide, form a stretch; stretches
// in neighbouring rows of blocks that overlap are joined. The direction of
// the steps gives the bars' slant.

#include "BarStretch.h"

#include <cstdint>
#include <vector>

namespace ruvqr::OneD {

class TBarStretchFinder {
public:
  // Side of a block in pixels.
  static constexpr int BLOCK = 16;

  // The stretches of the `width` x `height` grey levels `luminances` (rows
  // one after another), top to bottom.
  static std::vector<TBarStretch> find(const std::uint8_t *luminances, int width, int height);
};

} // namespace ruvqr::OneD
