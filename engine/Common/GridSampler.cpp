#include "Common/GridSampler.h"

#include "Common/Detector/MathUtils.h"

#include <cmath>
#include <exception>

namespace ruvqr::Common {

namespace {

// Floor of a coordinate as an integer, or nothing when the value is not
// finite or beyond any image's reach (so the int conversion stays defined).
bool floorToInt(float value, int &result) {
  if (std::isnan(value)) {
    return false;
  }
  const std::int32_t floored = Detector::MathUtils::floor(value);
  if (floored < -1000000000 || floored > 1000000000) {
    return false;
  }
  result = floored;
  return true;
}

// Examines point k; returns false when it is too far outside. `nudged`
// tells whether the point was moved onto the edge.
bool clampPoint(std::vector<float> &points, size_t k, int width, int height, bool &nudged) {
  int x = 0;
  int y = 0;
  if (!floorToInt(points[2 * k], x) || !floorToInt(points[2 * k + 1], y)) {
    return false;
  }
  if (x < -1 || x > width || y < -1 || y > height) {
    return false;
  }
  nudged = false;
  if (x == -1) {
    points[2 * k] = 0.0f;
    nudged = true;
  } else if (x == width) {
    points[2 * k] = static_cast<float>(width - 1);
    nudged = true;
  }
  if (y == -1) {
    points[2 * k + 1] = 0.0f;
    nudged = true;
  } else if (y == height) {
    points[2 * k + 1] = static_cast<float>(height - 1);
    nudged = true;
  }
  return true;
}

} // namespace

bool clampEdgePoints(const TBitMatrix &image, std::vector<float> &points) {
  const int width = image.width();
  const int height = image.height();
  const size_t count = points.size() / 2;
  bool nudged = true;
  for (size_t k = 0; k < count && nudged; ++k) {
    if (!clampPoint(points, k, width, height, nudged)) {
      return false;
    }
  }
  nudged = true;
  for (size_t k = count; k > 0 && nudged; --k) {
    if (!clampPoint(points, k - 1, width, height, nudged)) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<TBitMatrix> sampleGrid(const TBitMatrix &image, int dimensionX, int dimensionY,
                                       const TPerspectiveTransform &transform) {
  if (dimensionX <= 0 || dimensionY <= 0) {
    return nullptr;
  }
  std::unique_ptr<TBitMatrix> bits;
  std::vector<float> points;
  try {
    bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
    points.resize(2 * static_cast<size_t>(dimensionX));
  } catch (const std::exception &) {
    return nullptr; // dimensions too large to allocate
  }
  for (int y = 0; y < dimensionY; ++y) {
    const float cellY = static_cast<float>(y) + 0.5f;
    for (int c = 0; c < dimensionX; ++c) {
      points[2 * static_cast<size_t>(c)] = static_cast<float>(c) + 0.5f;
      points[2 * static_cast<size_t>(c) + 1] = cellY;
    }
    transform.transformPoints(points);
    if (!clampEdgePoints(image, points)) {
      return nullptr;
    }
    for (int c = 0; c < dimensionX; ++c) {
      int px = 0;
      int py = 0;
      // Points that are not finite or far outside read as white, like any
      // position outside the image.
      if (floorToInt(points[2 * static_cast<size_t>(c)], px) &&
          floorToInt(points[2 * static_cast<size_t>(c) + 1], py) && image.getBit(px, py)) {
        bits->setBit(c, y, true);
      }
    }
  }
  return bits;
}

std::unique_ptr<TBitMatrix> sampleGrid(const TBitMatrix &image, int dimensionX, int dimensionY,
                                       float gx0, float gy0, float gx1, float gy1, float gx2,
                                       float gy2, float gx3, float gy3, float ix0, float iy0,
                                       float ix1, float iy1, float ix2, float iy2, float ix3,
                                       float iy3) {
  const std::unique_ptr<TPerspectiveTransform> transform =
      TPerspectiveTransform::quadrilateralToQuadrilateral(gx0, gy0, gx1, gy1, gx2, gy2, gx3, gy3,
                                                          ix0, iy0, ix1, iy1, ix2, iy2, ix3, iy3);
  return sampleGrid(image, dimensionX, dimensionY, *transform);
}

} // namespace ruvqr::Common
