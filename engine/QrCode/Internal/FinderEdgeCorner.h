#pragma once
// The bottom-right corner of a QR symbol that has no alignment pattern to
// anchor it (version 1, or one whose pattern was not found), located from
// the outer edges of two finder patterns: the symbol's right edge continues
// the outer right edge of the top-right finder, its bottom edge the outer
// bottom edge of the bottom-left finder, and a perspective projection keeps
// straight lines straight, so the two edge lines meet at the corner even
// when the picture is taken at a slant.

#include "Common/BitMatrix.h"
#include "ResultPoint.h"

#include <optional>

namespace ruvqr::QrCode::Internal {

struct TImagePoint {
  float x;
  float y;
};

// The corner in image coordinates, or nothing when an edge cannot be traced
// (too few clean crossings, a white quiet zone missing) or the two lines are
// nearly parallel.
std::optional<TImagePoint> symbolCornerFromFinderEdges(const TBitMatrix &image,
                                                       const IResultPoint &topLeft,
                                                       const IResultPoint &topRight,
                                                       const IResultPoint &bottomLeft,
                                                       float moduleSize);

} // namespace ruvqr::QrCode::Internal
