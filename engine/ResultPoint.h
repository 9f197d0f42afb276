#pragma once
// Points in image coordinates, the helpers every detector uses to make and
// compare them, and the callback through which readers report the points they
// locate on the way (finder centres, guard positions).

#include "Exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ruvqr {

// A point in image coordinates (pixels, may be fractional). Detectors derive
// richer kinds from it (finder and alignment patterns); they are used
// wherever a result point is expected. Held as std::shared_ptr.
class TResultPoint {
public:
  TResultPoint() = default;
  TResultPoint(float x, float y) : Fx(x), Fy(y) {}
  virtual ~TResultPoint() = default;

  float x() const { return Fx; }
  float y() const { return Fy; }
  void setX(float value);
  void setY(float value);

  // True when `other` is a point with exactly the same coordinates (a NaN
  // coordinate never equals); false for a null `other`.
  bool Equals(const TResultPoint *other) const;
  bool Equals(const std::shared_ptr<TResultPoint> &other) const { return Equals(other.get()); }
  // 31 * h(x) + h(y) in wrapping arithmetic, where h is the float's bit
  // pattern with its four bytes reversed.
  std::int32_t GetHashCode() const;
  // "(x),(y)" with each coordinate in printf's %g form; formed once and kept.
  const std::string &ToString() const;

private:
  float Fx = 0.0f;
  float Fy = 0.0f;
  mutable std::string FToString;
};

using IResultPoint = TResultPoint;
using TResultPointArray = std::vector<std::shared_ptr<IResultPoint>>;

// Called for each intermediate point a reader locates.
using TResultPointCallback = std::function<void(const std::shared_ptr<IResultPoint> &)>;

// The value of the NEED_RESULT_POINT_CALLBACK hint: holds one callback.
class TResultPointEventObject {
public:
  explicit TResultPointEventObject(TResultPointCallback AEvent)
      : FResultPointCallback(std::move(AEvent)) {}
  const TResultPointCallback &Event() const { return FResultPointCallback; }

private:
  TResultPointCallback FResultPointCallback;
};

namespace TResultPointHelpers {

std::shared_ptr<IResultPoint> CreateResultPoint();
std::shared_ptr<IResultPoint> CreateResultPoint(float x, float y);

// Euclidean distance; computed in double precision, rounded to float.
float distance(const IResultPoint &p1, const IResultPoint &p2);
float distance(const std::shared_ptr<IResultPoint> &p1, const std::shared_ptr<IResultPoint> &p2);

// Reorders exactly three points in place as A, B, C: B is the corner opposite
// the longest side, and A and C are exchanged when the turn A-B-C is negative.
// Raises EArgumentException unless the array holds three non-null points.
void orderBestPatterns(TResultPointArray &patterns);

// The same ordering for any kind of point (finder patterns use it too);
// `message` is the text raised for a wrong argument.
template <class Point>
void orderBestPatternsOf(std::vector<std::shared_ptr<Point>> &patterns, const char *message) {
  if (patterns.size() != 3 || !patterns[0] || !patterns[1] || !patterns[2])
    throw EArgumentException(message);
  const float d01 = distance(*patterns[0], *patterns[1]);
  const float d12 = distance(*patterns[1], *patterns[2]);
  const float d02 = distance(*patterns[0], *patterns[2]);

  std::shared_ptr<Point> pointA;
  std::shared_ptr<Point> pointB;
  std::shared_ptr<Point> pointC;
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

  // The turn A -> B -> C in extended precision; a negative turn (or NaN)
  // means A and C are the wrong way round.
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
