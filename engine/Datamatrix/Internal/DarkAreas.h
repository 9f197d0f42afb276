#pragma once
// The connected dark areas of a binarized picture, found row by row: the
// dark runs of each row, and the areas that runs of consecutive rows make
// where they touch (diagonally too). The connected-area search labels every
// picture it looks at up to four times (dark and light, plain and grown), so
// this is written for speed: a word of 32 pixels at a time for the runs (or
// the gaps of the other view's runs), one sweep over the runs for the areas.

#include "Datamatrix/Internal/DarkView.h"

#include <cstdint>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

// A horizontal run of dark pixels x0 .. x1 (inclusive) in row y.
struct TRun {
  int y;
  int x0;
  int x1;
};

// Pixel count and bounding box of one connected dark area.
struct TAreaBox {
  int pixels = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The runs of a picture and the areas they make: `areaOf` holds each run's
// area (an index into `boxes`); areas are numbered in the order their first
// runs come (top to bottom, left to right).
struct TLabelledAreas {
  std::vector<TRun> runs;
  std::vector<int> areaOf;
  std::vector<TAreaBox> boxes;
};

// The dark runs of every row, top to bottom and left to right in each row,
// from rows of `rowSize` words each (bit x of a row is pixel x; a set bit is
// dark unless `invert`). Bits of the last word beyond `width` count as light.
void darkRuns(const std::uint32_t *bits, int width, int height, int rowSize, bool invert,
              std::vector<TRun> &runs);

// The view's dark pixels grown by one pixel in each of the eight directions
// (a 3 x 3 dilation), as rows of words with set bits dark.
std::vector<std::uint32_t> grownDark(const TView &view);

// The areas of `runs` (as darkRuns gives them).
void darkAreas(const std::vector<TRun> &runs, std::vector<int> &areaOf,
               std::vector<TAreaBox> &boxes);

// The runs of the pixels that `runs` (as darkRuns gives them for a picture
// `width` x `height`) leave out, in the same order: a picture's light runs
// from its dark ones, at a fraction of the cost of a second look at its
// pixels.
void gapRuns(const std::vector<TRun> &runs, int width, int height, std::vector<TRun> &gaps);

// The view's dark areas, or those of its grown dark pixels. `oppositeRuns`,
// when given, are the runs of the other view of the same picture (light
// where this view sees dark): a plain view then takes its runs from their
// gaps.
TLabelledAreas labelledAreas(const TView &view, bool grow,
                             const std::vector<TRun> *oppositeRuns = nullptr);

} // namespace ruvqr::Datamatrix::Internal
