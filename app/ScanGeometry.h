#pragma once
// The arithmetic shared by the scan and the preview: the centre square that is
// scanned (and outlined in red on the preview) and the preview's size.

namespace ruvqr::app {

struct TScanSquare {
  int side = 0;
  int left = 0;
  int top = 0;
};

// The centred square with side Trunc(min(W, H) * 6 / 10), all divisions
// truncating toward zero.
constexpr TScanSquare CentreSquare(int width, int height) {
  const int shorter = width < height ? width : height;
  const int side = shorter * 6 / 10;
  return TScanSquare{side, (width - side) / 2, (height - side) / 2};
}

struct TPreviewSize {
  int width = 0;
  int height = 0;
};

// The preview of a width x height capture at `percent` of its size, truncated.
constexpr TPreviewSize PreviewSize(int width, int height, int percent) {
  return TPreviewSize{width * percent / 100, height * percent / 100};
}

} // namespace ruvqr::app
