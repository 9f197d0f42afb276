#pragma once
// The arithmetic shared by the scan and the preview: the centre square that is
// scanned (and outlined in red on the preview; the engine's CentreSquare) and
// the preview's size.

#include "ScanSquare.h"

namespace ruvqr::app {

struct TPreviewSize {
  int width = 0;
  int height = 0;
};

// The preview of a width x height capture at `percent` of its size, truncated.
constexpr TPreviewSize PreviewSize(int width, int height, int percent) {
  return TPreviewSize{width * percent / 100, height * percent / 100};
}

} // namespace ruvqr::app
