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
  const std::uint32_t hash = 31U * reversedBytes(Fx) + reversedBytes(Fy);
  return static_cast<std::int32_t>(hash);
}

const std::string &TResultPoint::ToString() const {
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
  if (patterns.size() != 3 || !patterns[0] || !patterns[1] || !patterns[2])
    throw EArgumentException("Exactly three points are needed.");
  const float d01 = distance(*patterns[0], *patterns[1]);
  const float d12 = distance(*patterns[1], *patterns[2]);
  const float d02 = distance(*patterns[0], *patterns[2]);

  std::shared_ptr<IResultPoint> pointA;
  std::shared_ptr<IResultPoint> pointB;
  std::shared_ptr<IResultPoint> pointC;
  if (d12 >= d01 && d12 >= d02) {
    pointB = patterns[0];
    pointA = patterns[1];
    pointC = patterns[2];
  } else if (d02 >= d12 && d02 >= d01) {
    pointB = patterns[1];
    pointA = patterns[0];
    pointC = patterns[2];
  } else {
    pointB = patterns[2];
    pointA = patterns[0];
    pointC = patterns[1];
  }

  // The turn A -> B -> C; a negative turn (or NaN) means A and C are the
  // wrong way round.
  using Wide = long double;
  const Wide bx = pointB->x();
  const Wide by = pointB->y();
  const auto cornerTurn = static_cast<float>((Wide{pointC->x()} - bx) * (Wide{pointA->y()} - by) -
                                             (Wide{pointC->y()} - by) * (Wide{pointA->x()} - bx));
  if (!(cornerTurn >= 0.0f))
    std::swap(pointA, pointC);

  patterns[0] = std::move(pointA);
  patterns[1] = std::move(pointB);
  patterns[2] = std::move(pointC);
}

} // namespace TResultPointHelpers

} // namespace ruvqr
