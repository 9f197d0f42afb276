#pragma once
// Turns a row of grey levels with little noise on it (the mean of several
// rows) into black and white, each level against the middle between the
// highest and the lowest level around it. Blur narrows the swing of a bar
// or space one module wide between wide ones, and the middle of its own
// swing then lies near its foot: a threshold there gives every element
// about the same width. The middle of the levels around it (the wide
// elements' levels) keeps a narrow element narrow and a wide one wide.
// Edges are placed between pixels by linear interpolation.

#include "Common/BitArray.h"

#include <cstdint>
#include <vector>

namespace ruvqr::OneD {

class TEnvelopeRowBinarizer {
public:
  // Pixels on either side of a level that its threshold is taken from: as
  // wide as the widest bar or space of the symbols read (four modules) at
  // three and a half pixels a module, so that a window on a wide element
  // still holds levels of both colours.
  static constexpr int REACH = 12;
  // Levels whose window spans less than this are white: flat parts
  // (quiet zones, a plain ground) with noise on them.
  static constexpr int MIN_CONTRAST = 16;

  // Fills `row` from `luminances[0 .. width - 1]` at `scale` bits per pixel
  // (row.Size() must be at least width * scale). False, with an all-white
  // row, when no level is dark.
  bool binarize(const std::uint8_t *luminances, int width, int scale, IBitArray &row);

private:
  // FHigh and FLow: the highest and lowest of the levels within REACH of
  // each of `width` levels.
  void windowRange(const std::uint8_t *levels, int width);

  std::vector<std::uint8_t> FPadded;
  std::vector<std::uint8_t> FForwardHigh;
  std::vector<std::uint8_t> FForwardLow;
  std::vector<std::uint8_t> FBackwardHigh;
  std::vector<std::uint8_t> FBackwardLow;
  std::vector<std::uint8_t> FHigh;
  std::vector<std::uint8_t> FLow;
  // Twice each level less twice its threshold; 0 for a level without
  // contrast around it, which counts as white.
  std::vector<int> FAbove;
};

} // namespace ruvqr::OneD
