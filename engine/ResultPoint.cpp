/*
 * Implements image points with a cached text form, and the helpers that create, measure and order
 * them. Both setters drop the cached text, and ToString forms it again on the next call. The
 * distance overload for pointers checks them and then leaves the work to the one for references.
 */
#include "ResultPoint.h"

#include "Exceptions.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace ruvqr {

namespace {

// The float's bit pattern with its four bytes reversed: the bytes as they
// lie in memory (little-endian), read as a big-endian number.
std::uint32_t reversedBytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // 1.0f has the pattern 0x3F800000 and gives 0x0000803F.
  return ((bits & 0xFFU) << 24) | ((bits & 0xFF00U) << 8) | ((bits >> 8) & 0xFF00U) | (bits >> 24);
}

} // namespace

void TResultPoint::setX(float value) {
  Fx = value;
  FToString.clear();
}

void TResultPoint::setY(float value) {
  Fy = value;
  FToString.clear();
}

bool TResultPoint::Equals(const TResultPoint *other) const {
  return other != nullptr && Fx == other->Fx && Fy == other->Fy;
}

std::int32_t TResultPoint::GetHashCode() const {
  // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined.
  const std::uint32_t hash = 31U * reversedBytes(Fx) + reversedBytes(Fy);
  return static_cast<std::int32_t>(hash);
}

const std::string &TResultPoint::ToString() const {
  // Empty can stand for "not formed yet" because a formed text has at least its parentheses and
  // comma.
  if (FToString.empty()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g),(%g)", static_cast<double>(Fx),
                  static_cast<double>(Fy));
    FToString = buffer;
  }
  return FToString;
}

namespace TResultPointHelpers {

std::shared_ptr<IResultPoint> CreateResultPoint() {
  return std::make_shared<TResultPoint>();
}

std::shared_ptr<IResultPoint> CreateResultPoint(float x, float y) {
  return std::make_shared<TResultPoint>(x, y);
}

float distance(const IResultPoint &p1, const IResultPoint &p2) {
  // Widened before subtracting, so that the difference and its square are not rounded to float on
  // the way.
  const double dx = static_cast<double>(p1.x()) - static_cast<double>(p2.x());
  const double dy = static_cast<double>(p1.y()) - static_cast<double>(p2.y());
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float distance(const std::shared_ptr<IResultPoint> &p1, const std::shared_ptr<IResultPoint> &p2) {
  if (!p1 || !p2)
    throw EArgumentException("Points must be non-null.");
  return distance(*p1, *p2);
}

void orderBestPatterns(TResultPointArray &patterns) {
  orderBestPatternsOf(patterns, "Exactly three points are needed.");
}

} // namespace TResultPointHelpers

} // namespace ruvqr
