#include "Datamatrix/Internal/KeystoneOutline.h"

#include "Datamatrix/Internal/EdgeLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

namespace {

// The steepest lean of a clock track's side against the L's arm it is
// measured along (a tangent: 14 degrees). A symbol tilted away by a tenth
// of its size leans its far sides by some 9 degrees against the L, the
// hull's own rectangle adds a little. The arms themselves lie along the
// outline they were found on, give or take the hull's staircase.
constexpr double maxClockSlope = 0.25;
constexpr double maxArmSlope = 0.05;
// Places looked at along a side, at most, and the finest step across it
// (also the width of the bins the edge positions are sorted into); larger
// sides get a coarser step, unitsPerSide to their length.
constexpr int maxPlaces = 32;
constexpr double minUnit = 0.5;
constexpr double unitsPerSide = 96.0;
// Edge points within this many bins of each other count as on one line.
constexpr int bandBins = 3;
// The slopes tried move the side's far end by this many bins each (the
// least-squares fit afterwards finds the slope between them).
constexpr double slopeBins = 1.5;
// How far the line may pass from the side's start, the L's end: a few
// pixels and a small share of the side (about half a module of the sizes
// seen this large; rows of modules inside lie a whole module away).
constexpr double startSlack = 2.0;
constexpr double startShare = 0.02;
// Edge points that must lie on a side, as a share of the places looked at:
// the L's arms are dark all along; a clock track has a dark module on every
// other place, blur and the binarizer take some away.
constexpr double minArmSupportShare = 0.6;
constexpr double minClockSupportShare = 0.2;
// A clock track's edge points on its line, as a share of the places looked
// at, at most (its light modules leave gaps).
constexpr double maxClockSupportShare = 0.8;
// Points this far from the fitted line are left out of its final fit.
constexpr double fitTolerance = 0.75;
// Ls with a shorter arm are left to the outline fitted from outside
// (FittedOutline.h), whose corners the frame refines: on a small symbol a
// slant moves the far corner by a pixel or two only.
constexpr double minArm = 32.0;
// The far sides are looked for a little past the arms' ends: in
// perspective they can be the longer ones.
constexpr double openReach = 1.05;

// A side to fit: it starts at `base` (an end of the L) and runs near
// `along` for `length` pixels; `outward` points away from the symbol.
struct TSide {
  TPointD base;
  TPointD along;
  TPointD outward;
  double length;
  double maxSlope;
  double minSupportShare;
  double maxSupportShare;
};

// At each place along the side, every edge met coming in from outside (a
// dark pixel whose outer neighbour is light) within the band the side's
// lines can lie in: a dark object beside the symbol does not hide the
// symbol's own edge behind it.
std::vector<TEdgePoint> edgePoints(const TView &image, const TSide &side, int places, double start,
                                   double unit) {
  std::vector<TEdgePoint> points;
  points.reserve(static_cast<std::size_t>(places) * 2);
  const double placeStep = side.length / places;
  for (int i = 0; i < places; ++i) {
    const double t = (i + 0.5) * placeStep;
    const TPointD at = plus(side.base, scaled(side.along, t));
    const double reach = start + bandBins * unit + side.maxSlope * t;
    const int steps = static_cast<int>(2.0 * reach / unit);
    bool outerDark = true; // the band's outer end shows no edge
    for (int k = 0; k <= steps; ++k) {
      const double d = reach - k * unit;
      const bool dark = darkAt(image, at.x + side.outward.x * d, at.y + side.outward.y * d);
      if (dark && !outerDark)
        points.push_back({t, d + unit / 2.0});
      outerDark = dark;
    }
  }
  return points;
}

// The side as the line through the most edge points among those that pass
// within `start` of its base: slopes in steps that move the far end by
// slopeBins units, the flattest first (it wins ties), bands from the
// outside in; then fitted by least squares to the points near it. nullopt when too few or
// (for a clock track) too many points lie on it.
std::optional<TLine> fitSide(const TView &image, const TSide &side) {
  if (side.length < 4.0)
    return std::nullopt;
  const int places = std::min(maxPlaces, static_cast<int>(side.length));
  const double unit = std::max(minUnit, side.length / unitsPerSide);
  const double start = startSlack + startShare * side.length;
  const std::vector<TEdgePoint> points = edgePoints(image, side, places, start, unit);
  const int minSupport = static_cast<int>(std::ceil(side.minSupportShare * places));
  if (static_cast<int>(points.size()) < minSupport)
    return std::nullopt;

  // Bins over the offsets a line may have at the side's start, with room
  // for the band either side.
  const double range = start + bandBins * unit;
  const int bins = static_cast<int>(std::ceil(2.0 * range / unit));
  std::vector<int> histogram(static_cast<std::size_t>(bins));
  const double slopeStep = slopeBins * unit / side.length;
  const int slopeSteps = static_cast<int>(side.maxSlope / slopeStep);
  int bestCount = 0;
  double bestSlope = 0.0;
  double bestLow = 0.0;
  for (int i = 0; i <= 2 * slopeSteps; ++i) {
    const int k = (i % 2 == 0) ? i / 2 : -(i + 1) / 2;
    const double slope = k * slopeStep;
    std::fill(histogram.begin(), histogram.end(), 0);
    for (const TEdgePoint &p : points) {
      const double position = (p.d - slope * p.t + range) / unit;
      if (position >= 0.0 && position < bins)
        ++histogram[static_cast<std::size_t>(position)];
    }
    int count = 0;
    for (int b = bins - 1; b >= 0; --b) {
      count += histogram[static_cast<std::size_t>(b)];
      if (b + bandBins < bins)
        count -= histogram[static_cast<std::size_t>(b + bandBins)];
      // Only bands whose middle lies within `start` of the base.
      const double middle = (b + bandBins / 2.0) * unit - range;
      if (std::fabs(middle) <= start && count > bestCount) {
        bestCount = count;
        bestSlope = slope;
        bestLow = b * unit - range;
      }
    }
  }
  if (bestCount < minSupport)
    return std::nullopt;

  double offset = bestLow + bandBins * unit / 2.0;
  double slope = bestSlope;
  int support = 0;
  if (!refitEdge(points, bandBins * unit / 2.0, offset, slope, support) ||
      !refitEdge(points, std::max(fitTolerance, 1.5 * unit), offset, slope, support) ||
      support < minSupport || support > side.maxSupportShare * places)
    return std::nullopt;
  return edgeLine(offset, slope, side.base, side.along, side.outward);
}

} // namespace

std::optional<std::array<TPointD, 4>> keystoneOutline(const TView &image, const TPointD &bottomLeft,
                                                      const TPointD &topLeft,
                                                      const TPointD &bottomRight) {
  const double width = std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
  const double height = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
  if (width < minArm || height < minArm)
    return std::nullopt;
  const TPointD across{(bottomRight.x - bottomLeft.x) / width,
                       (bottomRight.y - bottomLeft.y) / width};
  const TPointD up{(topLeft.x - bottomLeft.x) / height, (topLeft.y - bottomLeft.y) / height};
  const TPointD back = scaled(across, -1.0);
  const TPointD down = scaled(up, -1.0);
  // Right, top, left, bottom: the clock tracks from the arms' far ends
  // first (where an L that is no symbol's fails), then the L's arms from
  // its corner.
  const std::array<TSide, 4> sides{
      TSide{bottomRight, up, outwardNormal(up, back), openReach * height, maxClockSlope,
            minClockSupportShare, maxClockSupportShare},
      TSide{topLeft, across, outwardNormal(across, down), openReach * width, maxClockSlope,
            minClockSupportShare, maxClockSupportShare},
      TSide{bottomLeft, up, outwardNormal(up, across), height, maxArmSlope, minArmSupportShare,
            1.0},
      TSide{bottomLeft, across, outwardNormal(across, up), width, maxArmSlope, minArmSupportShare,
            1.0}};
  std::array<TLine, 4> lines{};
  for (std::size_t k = 0; k < 4; ++k) {
    const auto line = fitSide(image, sides[k]);
    if (!line)
      return std::nullopt;
    lines[k] = *line;
  }
  return plausibleOutline(lines[2], lines[3], lines[0], lines[1], bottomLeft, topLeft,
                          bottomRight);
}

} // namespace ruvqr::Datamatrix::Internal
