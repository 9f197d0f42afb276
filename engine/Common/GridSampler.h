#pragma once
// Reads a symbol's module grid out of a binarised image: the centre of each
// grid cell is mapped into the image through a perspective transform and the
// image bit there becomes the module's bit.

#include "Common/BitMatrix.h"
#include "Common/PerspectiveTransform.h"

#include <memory>
#include <vector>

namespace ruvqr::Common {

// A dimensionX x dimensionY matrix whose bit (c, y) is the image bit under
// the transformed cell centre (c + 0.5, y + 0.5); `transform` maps grid
// coordinates to image coordinates. nullptr for non-positive dimensions or
// when a row's end points lie more than one pixel outside the image. Cell
// centres outside the image between the row ends read as white. Never throws
// for any image or transform.
std::unique_ptr<TBitMatrix> sampleGrid(const TBitMatrix &image, int dimensionX, int dimensionY,
                                       const TPerspectiveTransform &transform);

// The same with the transform that maps the grid-space corners (g) onto the
// image-space corners (i).
std::unique_ptr<TBitMatrix> sampleGrid(const TBitMatrix &image, int dimensionX, int dimensionY,
                                       float gx0, float gy0, float gx1, float gy1, float gx2,
                                       float gy2, float gx3, float gy3, float ix0, float iy0,
                                       float ix1, float iy1, float ix2, float iy2, float ix3,
                                       float iy3);

// Checks the (x, y) pairs at both ends of a transformed row: a point at most
// one pixel outside the image is moved onto its edge, and the check walks
// inwards from each end while points keep being moved. Returns false when an
// examined point lies further outside (or is not finite).
bool clampEdgePoints(const TBitMatrix &image, std::vector<float> &points);

} // namespace ruvqr::Common
