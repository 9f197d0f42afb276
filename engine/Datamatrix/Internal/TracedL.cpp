#include "Datamatrix/Internal/TracedL.h"

#include <algorithm>
#include <cmath>

namespace ruvqr::Datamatrix::Internal {

namespace {

// Samples are taken this far inside an edge: well within an arm one module
// thick, clear of the pixels the edge itself cuts.
constexpr double inset = 1.5;
// The second arm may leave the first this many degrees off the right angle
// either way (perspective, a hull side fitted a little askew), in steps of
// skewStep degrees.
constexpr int maxSkew = 10;
constexpr int skewStep = 2;
// Other directions are tried only where the run straight inwards reaches
// this share of an arm's least length: an arm a few degrees off still runs
// dark that far before it leaves the line.
constexpr double minSkewedStart = 0.75;
// The longer arm at most this many times the shorter (the longest
// rectangular symbols are 48 modules by 16).
constexpr double maxArmRatio = 4.0;
// Where the inside of an L's arm is looked at (a share of the arm's length,
// at least minDepth pixels in), and the largest share of dark pixels there.
constexpr double depthShare = 0.2;
constexpr double minDepth = 3.0;
constexpr double maxInnerDarkShare = 0.85;
// How many pixels inwards from a stretch's end the corner may lie.
constexpr int maxCornerShift = 4;

// Share of dark pixels on the `length` pixels from `from` along the unit
// `direction`, moved by `offset`.
double darkShare(const TView &image, const TPointD &from, const TPointD &direction, double length,
                 const TPointD &offset) {
  const int samples = static_cast<int>(length);
  if (samples <= 0)
    return 0.0;
  int dark = 0;
  for (int s = 0; s < samples; ++s) {
    const double x = from.x + direction.x * (s + 0.5) + offset.x;
    const double y = from.y + direction.y * (s + 0.5) + offset.y;
    if (image.dark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
      ++dark;
  }
  return static_cast<double>(dark) / samples;
}

// The length of the dark run from `from` along the unit `direction`, sampled
// pixel by pixel `inset` pixels along `inward` off the line, at most
// `maxLength` long. Light gaps of up to TRACED_ARM_GAP samples inside it are
// bridged, also at its start; it ends with its last dark sample.
double darkRun(const TView &image, const TPointD &from, const TPointD &direction,
               const TPointD &inward, double maxLength) {
  double end = 0.0;
  int light = 0;
  for (int s = 0; s < maxLength; ++s) {
    const double t = s + 0.5;
    const double x = from.x + direction.x * t + inward.x * inset;
    const double y = from.y + direction.y * t + inward.y * inset;
    if (image.dark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
      end = t + 0.5;
      light = 0;
    } else if (++light > TRACED_ARM_GAP) {
      break;
    }
  }
  return end;
}

// Stretches [start, end) along the segment from a (unit direction u, length
// `length`) that are dark `inset` pixels towards `inward`, light gaps of up
// to TRACED_ARM_GAP samples bridged, at least minLength long.
std::vector<std::pair<double, double>> darkStretches(const TView &image, const TPointD &a,
                                                     const TPointD &u, double length,
                                                     const TPointD &inward, double minLength) {
  std::vector<std::pair<double, double>> stretches;
  double start = -1.0;
  double end = 0.0;
  int light = 0;
  const auto close = [&] {
    if (start >= 0.0 && end - start >= minLength)
      stretches.emplace_back(start, end);
    start = -1.0;
  };
  const int samples = static_cast<int>(length);
  for (int s = 0; s < samples; ++s) {
    const double x = a.x + u.x * (s + 0.5) + inward.x * inset;
    const double y = a.y + u.y * (s + 0.5) + inward.y * inset;
    if (image.dark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) {
      if (start < 0.0)
        start = s;
      end = s + 1.0;
      light = 0;
    } else if (start >= 0.0 && ++light > TRACED_ARM_GAP) {
      close();
      light = 0;
    }
  }
  close();
  return stretches;
}

} // namespace

std::vector<TTracedL> tracedLs(const TView &image, const std::array<TPointD, 4> &rectangle,
                               double minArm, std::size_t maxCount) {
  std::vector<TTracedL> found;
  const TPointD middle{(rectangle[0].x + rectangle[2].x) / 2.0,
                       (rectangle[0].y + rectangle[2].y) / 2.0};
  // Cosine and sine of each turn off the right angle, nearest first.
  std::vector<TPointD> turns;
  for (int skew = skewStep; skew <= maxSkew; skew += skewStep)
    for (const int sign : {1, -1}) {
      const double angle = sign * skew * M_PI / 180.0;
      turns.push_back({std::cos(angle), std::sin(angle)});
    }
  for (std::size_t side = 0; side < 4; ++side) {
    const TPointD &a = rectangle[side];
    const TPointD &b = rectangle[(side + 1) % 4];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < minArm)
      continue;
    const TPointD u{(b.x - a.x) / length, (b.y - a.y) / length};
    // The normal of the side that points into the rectangle.
    TPointD normal{-u.y, u.x};
    if ((middle.x - a.x) * normal.x + (middle.y - a.y) * normal.y < 0.0)
      normal = scaled(normal, -1.0);
    // The other arm's directions off the right angle, nearest first.
    std::vector<TPointD> skewed;
    skewed.reserve(turns.size());
    for (const TPointD &turn : turns)
      skewed.push_back(
          {normal.x * turn.x - normal.y * turn.y, normal.x * turn.y + normal.y * turn.x});
    for (const auto &[start, end] : darkStretches(image, a, u, length, normal, minArm)) {
      const double stretch = end - start;
      // An arm is one module thick: a fifth of the way in, a symbol has
      // dark and light modules, where a blob (a shadow, a dark part of the
      // scene) is dark throughout.
      if (darkShare(image, plus(a, scaled(u, start)), u, stretch,
                    scaled(normal, std::max(minDepth, stretch * depthShare))) > maxInnerDarkShare)
        continue;
      // Either end of the stretch may be the L's corner, the other arm
      // leaving it inwards.
      for (const double along : {1.0, -1.0}) {
        double armA = stretch;
        const TPointD alongA = scaled(u, along);
        const TPointD stretchEnd = plus(a, scaled(u, along > 0.0 ? start : end));
        // The corner is where the stretch begins, give or take the pixels
        // a blurred corner or a speck beside it adds: the other arm is
        // looked for from a few positions inwards, in a few directions.
        TPointD corner = stretchEnd;
        double armB = 0.0;
        TPointD directionB = normal;
        const auto tryFrom = [&](int shift, const TPointD &direction) {
          const TPointD from = plus(stretchEnd, scaled(alongA, shift));
          const double run = darkRun(image, from, direction, alongA, maxArmRatio * armA);
          if (run > armB) {
            armB = run;
            directionB = direction;
            corner = from;
          }
        };
        // Coarse to fine: the corner's position straight inwards, then the
        // direction from there, then the position again along it.
        int bestShift = 0;
        const auto tryShifts = [&](const TPointD &direction) {
          for (int shift = 0; shift <= maxCornerShift; ++shift) {
            const double before = armB;
            tryFrom(shift, direction);
            if (armB > before)
              bestShift = shift;
          }
        };
        tryShifts(normal);
        if (armB >= minSkewedStart * minArm) {
          const TPointD straight = directionB;
          for (const TPointD &direction : skewed)
            tryFrom(bestShift, direction);
          if (directionB.x != straight.x || directionB.y != straight.y)
            tryShifts(directionB);
        }
        const double shifted = std::hypot(corner.x - stretchEnd.x, corner.y - stretchEnd.y);
        armA -= shifted;
        if (armB < minArm || armA > maxArmRatio * armB)
          continue;
        const TPointD endA = plus(corner, scaled(alongA, armA));
        const TPointD endB = plus(corner, scaled(directionB, armB));
        found.push_back(
            {{corner, endA, plus(endA, scaled(directionB, armB)), endB}, std::min(armA, armB)});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const TTracedL &x, const TTracedL &y) {
    return x.shorterArm > y.shorterArm;
  });
  if (found.size() > maxCount)
    found.resize(maxCount);
  return found;
}

} // namespace ruvqr::Datamatrix::Internal
