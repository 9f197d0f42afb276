#pragma once
// Numeric helpers shared by the detectors.

#include <cstdint>

namespace ruvqr::Common::Detector::MathUtils {

// Nearest integer, halves rounded away from zero (2.5 -> 3, -2.5 -> -3).
// The half is added in double precision, so 0.49999997f gives 0. NaN gives 0;
// values beyond the 32-bit range (including the infinities) saturate.
std::int32_t round(float value);

// Largest integer not above the value (a pixel coordinate from a sub-pixel
// one: 2.7 -> 2, -0.5 -> -1). NaN gives 0; values beyond the 32-bit range
// (including the infinities) saturate. Floats pass through double exactly.
std::int32_t floor(double value);

// Euclidean distance, computed in double precision and returned as float.
float distance(double aX, double aY, double bX, double bY);

} // namespace ruvqr::Common::Detector::MathUtils
