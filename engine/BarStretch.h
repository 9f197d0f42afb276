#pragma once
// A part of an image where bars standing about upright lie side by side,
// as found for the linear readers' last look (OneD/BarStretchFinder.h):
// the rows and columns it covers and the slant of its bars.

namespace ruvqr {

struct TBarStretch {
  // Rows [top, bottom) and columns [left, right) of the image.
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  // How far a bar moves to the right, in pixels, from one row to the next:
  // as two rows far apart match best, and as the direction of the grey
  // levels' steps gives it (too steep for bars under two pixels wide, but
  // steadier where noise and a ground with print of its own disturb the
  // match).
  float slant = 0.0f;
  float stepSlant = 0.0f;
};

} // namespace ruvqr
