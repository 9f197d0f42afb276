#include "Datamatrix/Internal/FittedOutline.h"

#include "Datamatrix/Internal/EdgeLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

namespace {

// The steepest edge looked for against the side it is looked for from (a
// tangent: about 8.5 degrees, more than perspective and a hull side fitted
// askew give).
constexpr double maxSlope = 0.15;
// Places looked at along a side, at most, and the finest step across it
// (also the width of the bins the edge positions are sorted into); larger
// sides get a coarser step, unitsPerSide to their length.
constexpr int maxPlaces = 48;
constexpr double minUnit = 0.5;
constexpr double unitsPerSide = 192.0;
// Edge points within this many bins of each other count as on one line.
constexpr int bandBins = 3;
// Edge points that must lie on the line, as a share of the places looked
// at: a clock track has a dark module on every other one, blur and the
// binarizer take some away.
constexpr double minSupportShare = 0.2;
// A clock track's edge points on its line, as a share of the places looked
// at, at most (its light modules leave gaps; blur narrows them).
constexpr double maxClockSupportShare = 0.8;
// Edge points beyond the line, as a share of the places looked at, at
// most: specks of noise outside the symbol.
constexpr double maxBeyondShare = 0.1;
// Points this far from the fitted line are left out of its final fit.
constexpr double fitTolerance = 0.75;

} // namespace

std::optional<TFittedEdge> fitEdge(const TView &image, const TPointD &base, const TPointD &along,
                                   const TPointD &outward, double length) {
  if (length < 4.0)
    return std::nullopt;
  // At most maxPlaces places along the side, and steps across it no finer
  // than needed to put the edge of a symbol of that size within a small
  // part of a module: the cost does not grow with the symbol.
  const int places = std::min(maxPlaces, static_cast<int>(length));
  const double placeStep = length / places;
  const double unit = std::max(minUnit, length / unitsPerSide);
  // The band looked in: a few pixels either side of the side at its start
  // (the outline's corner may be a little off), widening by the steepest
  // slope towards the far end.
  const double startReach = 2.0 + 0.05 * length;
  std::vector<TEdgePoint> points;
  points.reserve(static_cast<std::size_t>(places));
  for (int i = 0; i < places; ++i) {
    const double t = (i + 0.5) * placeStep;
    const TPointD at = plus(base, scaled(along, t));
    const double reach = startReach + maxSlope * t;
    const int steps = static_cast<int>(2.0 * reach / unit);
    for (int k = 0; k <= steps; ++k) {
      const double d = reach - k * unit;
      if (!darkAt(image, at.x + outward.x * d, at.y + outward.y * d))
        continue;
      // Dark already at the band's outer end: something beside the symbol,
      // no edge to see here.
      if (k > 0)
        points.push_back({t, d + unit / 2.0});
      break;
    }
  }
  const int minSupport = static_cast<int>(std::ceil(minSupportShare * places));
  if (static_cast<int>(points.size()) < minSupport)
    return std::nullopt;

  // The slope whose line gathers the most edge points in one narrow band
  // with hardly any beyond it (inside the symbol, rows of modules make
  // lines too, with the clock track's edge points beyond them): slopes in
  // steps that move the far end by one unit, the flattest first (it wins
  // ties), bands from the outside in.
  const double range = startReach + 2.0 * maxSlope * length + unit;
  const int bins = static_cast<int>(std::ceil(2.0 * range / unit)) + 1;
  const int maxBeyond = static_cast<int>(maxBeyondShare * places);
  std::vector<int> histogram(static_cast<std::size_t>(bins));
  const double slopeStep = unit / length;
  const int slopeSteps = static_cast<int>(maxSlope / slopeStep);
  // Per point, its bin at slope 0 and how far it moves per slope step.
  std::vector<std::pair<double, double>> binMoves;
  binMoves.reserve(points.size());
  for (const TEdgePoint &p : points)
    binMoves.emplace_back((p.d + range) / unit, p.t * slopeStep / unit);
  int bestCount = 0;
  double bestSlope = 0.0;
  double bestLow = 0.0;
  for (int i = 0; i <= 2 * slopeSteps; ++i) {
    const int k = (i % 2 == 0) ? i / 2 : -(i + 1) / 2;
    const double slope = k * slopeStep;
    std::fill(histogram.begin(), histogram.end(), 0);
    for (const auto &[atZero, perStep] : binMoves) {
      const double position = atZero - k * perStep;
      if (position >= 0.0 && position < bins)
        ++histogram[static_cast<std::size_t>(position)];
    }
    int count = 0;
    int beyond = 0;
    for (int b = bins - 1; b >= 0; --b) {
      count += histogram[static_cast<std::size_t>(b)];
      if (b + bandBins < bins) {
        const int left = histogram[static_cast<std::size_t>(b + bandBins)];
        count -= left;
        beyond += left;
        if (beyond > maxBeyond)
          break;
      }
      if (count > bestCount) {
        bestCount = count;
        bestSlope = slope;
        bestLow = b * unit - range;
      }
    }
  }
  if (bestCount < minSupport)
    return std::nullopt;

  // The band's points fitted by least squares, then once more with the
  // points near that line.
  double offset = bestLow + bandBins * unit / 2.0;
  double slope = bestSlope;
  int support = 0;
  if (!refitEdge(points, bandBins * unit / 2.0, offset, slope, support) ||
      !refitEdge(points, std::max(fitTolerance, 1.5 * unit), offset, slope, support) ||
      support < minSupport)
    return std::nullopt;
  return TFittedEdge{offset, slope, support, places};
}

std::optional<std::array<TPointD, 4>> fittedOutline(const TView &image, const TPointD &bottomLeft,
                                                    const TPointD &topLeft,
                                                    const TPointD &bottomRight) {
  const double width = std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
  const double height = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
  if (width < 4.0 || height < 4.0)
    return std::nullopt;
  const TPointD across{(bottomRight.x - bottomLeft.x) / width,
                       (bottomRight.y - bottomLeft.y) / width};
  const TPointD up{(topLeft.x - bottomLeft.x) / height, (topLeft.y - bottomLeft.y) / height};
  // The L's arms are the outline's sides: dark all along, they sit on the
  // area's hull. The clock tracks are looked for a little past the arms'
  // far ends: in perspective the far sides can be the longer ones.
  constexpr double openReach = 1.05;
  std::array<TLine, 4> lines{};
  lines[0] = {bottomLeft, up};     // left: the L
  lines[1] = {bottomLeft, across}; // bottom: the L
  struct TSide {
    TPointD base;
    TPointD along;
    TPointD outward;
    double length;
  };
  const std::array<TSide, 2> openSides{
      TSide{bottomRight, up, outwardNormal(up, scaled(across, -1.0)), openReach * height},
      TSide{topLeft, across, outwardNormal(across, scaled(up, -1.0)), openReach * width}};
  for (std::size_t k = 0; k < 2; ++k) {
    const TSide &side = openSides[k];
    const auto edge = fitEdge(image, side.base, side.along, side.outward, side.length);
    // A clock track is dark on every other module: a side dark nearly all
    // along is a blob's edge, not a symbol's.
    if (!edge || edge->support > maxClockSupportShare * edge->samples)
      return std::nullopt;
    lines[k + 2] = edgeLine(edge->offset, edge->slope, side.base, side.along, side.outward);
  }
  return plausibleOutline(lines[0], lines[1], lines[2], lines[3], bottomLeft, topLeft,
                          bottomRight);
}

} // namespace ruvqr::Datamatrix::Internal
