/*
 * Turns floating-point values into 32-bit integers with a defined result for every input, and
 * measures distances between points.
 */
#include "Common/Detector/MathUtils.h"

#include <cmath>
#include <limits>

namespace ruvqr::Common::Detector::MathUtils {

std::int32_t round(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double v = value;
  // The half takes the sign of the value because the final cast drops the fraction: -2.7 becomes
  // -3.2 and then -3, while adding 0.5 would end at -2.
  const double shifted = v >= 0.0 ? v + 0.5 : v - 0.5;
  // Saturate instead of converting an out-of-range value (undefined).
  if (shifted >= 2147483647.0) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (shifted <= -2147483648.0) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(shifted); // truncation toward zero
}

std::int32_t floor(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double floored = std::floor(value);
  // The fraction is already gone here, so the cast needs only a range check.
  if (floored >= 2147483647.0) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (floored <= -2147483648.0) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(floored);
}

float distance(double aX, double aY, double bX, double bY) {
  const double xDiff = aX - bX;
  const double yDiff = aY - bY;
  return static_cast<float>(std::sqrt(xDiff * xDiff + yDiff * yDiff));
}

} // namespace ruvqr::Common::Detector::MathUtils
