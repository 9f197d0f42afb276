/*
 * Turns the four corner points of the white rectangle detector into sampled module grids.
 * detectCandidates counts colour changes along the four sides, takes the two quietest as the solid
 * L, sizes the symbol from the other two, shifts the fourth corner and samples one grid per corner
 * candidate; detect is the same run limited to one grid. The walk in transitionsBetween is the
 * measure behind each of these choices: picking the L, estimating the size, comparing corner
 * guesses and fixing the final grid size. Points are told apart by shared pointer, not by
 * coordinates, so the same pointers have to travel through all steps.
 */
#include "Datamatrix/Internal/Detector.h"

#include "Common/Detector/MathUtils.h"
#include "Common/GridSampler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

namespace {

using TSide = TDataMatrixDetector::TResultPointsAndTransitions;
using TPoint = std::shared_ptr<IResultPoint>;

// Whole pixels: two different points very close together can give 0, which is why topRightGuesses
// tests the result before dividing by it.
std::int32_t pointDistance(const IResultPoint &a, const IResultPoint &b) {
  return Common::Detector::MathUtils::round(TResultPointHelpers::distance(a, b));
}

// A coordinate truncated toward zero; values that are not finite or lie far
// outside any image are pinned to a bound the walk can still handle.
std::int64_t truncate(float value) {
  constexpr float bound = 1.0e9f;
  // Written as a negation so that NaN, which fails every comparison, lands here too: it becomes 0,
  // while minus infinity becomes the lower bound. Casting such values straight to an integer would
  // be undefined.
  if (!(value > -bound))
    return value < 0.0f ? -static_cast<std::int64_t>(bound) : 0;
  if (value > bound)
    return static_cast<std::int64_t>(bound);
  return static_cast<std::int64_t>(value);
}

// Quicksort of the sides by transitions; on four sides its exchanges fix
// the order of ties.
void sortSides(std::vector<TSide> &sides, int L, int R) {
  // The order of equal sides decides which two become the L, so replacing this sort can change
  // results. With four equal counts the input AB, AC, BD, CD leaves as CD, BD, AC, AB: the first
  // pass swaps positions 0 and 3, then 1 and 2, and the two remaining pairs stay as they are.
  const auto less = [](const TSide &a, const TSide &b) {
    return TDataMatrixDetector::TResultPointsAndTransitionsComparator::Compare(a, b) < 0;
  };
  while (L < R) {
    if (R - L == 1) {
      if (less(sides[static_cast<std::size_t>(R)], sides[static_cast<std::size_t>(L)]))
        std::swap(sides[static_cast<std::size_t>(L)], sides[static_cast<std::size_t>(R)]);
      return;
    }
    // A copy, because the swaps below may move the middle element while it is still being compared
    // against.
    const TSide pivot = sides[static_cast<std::size_t>(L + (R - L) / 2)];
    int I = L;
    int J = R;
    do {
      // Both scans stop at sides equal to the pivot, so equal sides are exchanged as well and the
      // pivot itself keeps the scans inside the range.
      while (less(sides[static_cast<std::size_t>(I)], pivot))
        ++I;
      while (less(pivot, sides[static_cast<std::size_t>(J)]))
        --J;
      if (I <= J) {
        if (I != J)
          std::swap(sides[static_cast<std::size_t>(I)], sides[static_cast<std::size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Recurses into the shorter part and loops on the longer one, which keeps the recursion
    // shallow.
    if (J - L > R - I) {
      if (I < R)
        sortSides(sides, I, R);
      R = J;
    } else {
      if (L < J)
        sortSides(sides, L, J);
      L = I;
    }
  }
}

// Counts how often each point ends one of the chosen sides, in the order
// the points are first met.
struct TPointCount {
  TPoint point;
  int count;
};

// Matches by pointer identity: two separate points with equal coordinates get separate entries.
void increment(std::vector<TPointCount> &table, const TPoint &key) {
  for (TPointCount &entry : table)
    if (entry.point == key) {
      ++entry.count;
      return;
    }
  table.push_back({key, 1});
}

bool counted(const std::vector<TPointCount> &table, const TPoint &key) {
  return std::any_of(table.begin(), table.end(),
                     [&key](const TPointCount &entry) { return entry.point == key; });
}

} // namespace

std::string TDataMatrixDetector::TResultPointsAndTransitions::ToString() const {
  return From->ToString() + "/" + To->ToString() + "/" + std::to_string(Transitions);
}

// Only the address of the image is kept. A null rectangle detector is not reported here;
// detectCandidates checks for it and returns an empty list.
TDataMatrixDetector::TDataMatrixDetector(const TBitMatrix &image)
    : Fimage(&image), FrectangleDetector(Common::Detector::TWhiteRectangleDetector::New(&image)) {}

TDataMatrixDetector::TDataMatrixDetector(const TBitMatrix &image, std::int32_t initSize,
                                         std::int32_t x, std::int32_t y)
    : Fimage(&image),
      FrectangleDetector(Common::Detector::TWhiteRectangleDetector::New(&image, initSize, x, y)) {}

std::unique_ptr<TDetectorResult> TDataMatrixDetector::detect() const {
  std::vector<std::unique_ptr<TDetectorResult>> results = detectCandidates(1);
  if (results.empty())
    return nullptr;
  return std::move(results.front());
}

std::vector<std::unique_ptr<TDetectorResult>>
TDataMatrixDetector::detectCandidates(std::size_t maxCount) const {
  std::vector<std::unique_ptr<TDetectorResult>> results;
  if (!FrectangleDetector || maxCount == 0)
    return results;
  const TResultPointArray cornerPoints = FrectangleDetector->detect();
  if (cornerPoints.size() < 4)
    return results;
  // The sides measured below are AB, AC, BD and CD, so A lies diagonally opposite D, and B
  // opposite C.
  const TPoint &pointA = cornerPoints[0];
  const TPoint &pointB = cornerPoints[1];
  const TPoint &pointC = cornerPoints[2];
  const TPoint &pointD = cornerPoints[3];

  // The two quietest sides are the solid L.
  std::vector<TSide> transitions{
      transitionsBetween(pointA, pointB), transitionsBetween(pointA, pointC),
      transitionsBetween(pointB, pointD), transitionsBetween(pointC, pointD)};
  sortSides(transitions, 0, 3);
  const TSide &lSideOne = transitions[0];
  const TSide &lSideTwo = transitions[1];

  // If AB and AC are quietest, A is counted twice and B and C once: A is the corner of the L and
  // D, never counted, is the open corner.
  std::vector<TPointCount> pointCount;
  increment(pointCount, lSideOne.From);
  increment(pointCount, lSideOne.To);
  increment(pointCount, lSideTwo.From);
  increment(pointCount, lSideTwo.To);

  TPoint maybeTopLeft;
  TPoint bottomLeft;
  TPoint maybeBottomRight;
  for (const TPointCount &entry : pointCount) {
    if (entry.count == 2) {
      bottomLeft = entry.point; // the corner both solid sides share
    } else if (!maybeTopLeft) {
      maybeTopLeft = entry.point;
    } else {
      maybeBottomRight = entry.point;
    }
  }
  // When the two quietest sides face each other, such as AB and CD, no point is counted twice,
  // bottomLeft stays null and there is no L to work from.
  if (!maybeTopLeft || !bottomLeft || !maybeBottomRight)
    return results;

  // The names so far are provisional, since which arm end was met first says nothing about left or
  // right. The ordered array is read back as bottom right, bottom left, top left, so bottomLeft is
  // assigned anew.
  TResultPointArray corners{maybeTopLeft, bottomLeft, maybeBottomRight};
  TResultPointHelpers::orderBestPatterns(corners);
  const TPoint bottomRight = corners[0];
  bottomLeft = corners[1];
  const TPoint topLeft = corners[2];

  // The corner that ends neither solid side.
  TPoint topRight;
  if (!counted(pointCount, pointA))
    topRight = pointA;
  else if (!counted(pointCount, pointB))
    topRight = pointB;
  else if (!counted(pointCount, pointC))
    topRight = pointC;
  else
    topRight = pointD;

  // A clock track of n modules shows n - 1 changes between its ends (the
  // last module is not looked at); the estimate is made even and padded.
  std::int32_t dimensionTop = transitionsBetween(topLeft, topRight).Transitions;
  std::int32_t dimensionRight = transitionsBetween(bottomRight, topRight).Transitions;
  // Changes of 11 and 12 both end at 14: the odd count is first raised to 12, then 2 is added.
  if ((dimensionTop & 1) == 1)
    ++dimensionTop;
  dimensionTop += 2;
  if ((dimensionRight & 1) == 1)
    ++dimensionRight;
  dimensionRight += 2;

  // Rectangular means one side is at least 7/4 of the other, tested without division: 32 by 18
  // qualifies (128 >= 126), 30 by 18 does not (120 < 126). The 64-bit products cannot overflow.
  const bool rectangular =
      4 * static_cast<std::int64_t>(dimensionTop) >=
          7 * static_cast<std::int64_t>(dimensionRight) ||
      4 * static_cast<std::int64_t>(dimensionRight) >= 7 * static_cast<std::int64_t>(dimensionTop);
  // Stays null for guesses outside the image, and altogether when an edge has zero length.
  std::array<TPoint, 2> alternatives;
  TPoint correctedTopRight;
  if (rectangular) {
    correctedTopRight = correctTopRightRectangular(bottomLeft, bottomRight, topLeft, topRight,
                                                   dimensionTop, dimensionRight, &alternatives);
  } else {
    // The smaller estimate gives the larger module length, and so the larger shift of the corner.
    correctedTopRight = correctTopRight(bottomLeft, bottomRight, topLeft, topRight,
                                        std::min(dimensionRight, dimensionTop), &alternatives);
  }
  // Without a usable guess the search goes on with the corner as it was detected.
  if (!correctedTopRight)
    correctedTopRight = topRight;

  // The first grid is the one the corrected corner gives; further grids
  // (for a caller whose first grid did not decode) come from the other
  // corner candidate and from the uncorrected corner.
  std::vector<TPoint> candidates{correctedTopRight};
  // The alternatives include the chosen corner itself, so it is skipped here; at most three
  // candidates result.
  for (const TPoint &alternative : alternatives)
    if (alternative && alternative != correctedTopRight)
      candidates.push_back(alternative);
  if (topRight != correctedTopRight)
    candidates.push_back(topRight);

  for (const TPoint &corner : candidates) {
    if (results.size() >= maxCount)
      break;
    std::int32_t dimensionX;
    std::int32_t dimensionY;
    if (rectangular) {
      // The size is counted afresh for each corner, as the earlier estimate was padded. Here an
      // odd count is only rounded up: 13 becomes 14 and 12 stays 12.
      dimensionX = transitionsBetween(topLeft, corner).Transitions;
      dimensionY = transitionsBetween(bottomRight, corner).Transitions;
      if ((dimensionX & 1) == 1)
        ++dimensionX;
      if ((dimensionY & 1) == 1)
        ++dimensionY;
    } else {
      // A square takes the larger count of both tracks plus one, then rounds up to even: 12 and 13
      // both give 14.
      dimensionX = std::max(transitionsBetween(topLeft, corner).Transitions,
                            transitionsBetween(bottomRight, corner).Transitions) +
                   1;
      if ((dimensionX & 1) == 1)
        ++dimensionX;
      dimensionY = dimensionX;
    }
    auto bits = sampleGrid(*topLeft, *bottomLeft, *bottomRight, *corner, dimensionX, dimensionY);
    if (!bits) {
      // Only a failure of the first candidate ends the search; a later one that cannot be sampled
      // is passed over.
      if (results.empty() && corner == correctedTopRight)
        return results; // the first grid could not be sampled: no symbol
      continue;
    }
    results.push_back(std::make_unique<TDetectorResult>(
        std::move(bits), TResultPointArray{topLeft, bottomLeft, bottomRight, corner}));
  }
  return results;
}

bool TDataMatrixDetector::isValid(const IResultPoint &p) const {
  // A NaN coordinate fails these comparisons and so counts as outside.
  return p.x() >= 0.0f && p.x() < static_cast<float>(Fimage->width()) && p.y() > 0.0f &&
         p.y() < static_cast<float>(Fimage->height());
}

namespace {

// The two guesses for the top-right corner: the top edge extended by one
// module (c1), and the right edge extended by one module (c2). False when
// an edge has zero length.
bool topRightGuesses(const TPoint &bottomLeft, const TPoint &bottomRight, const TPoint &topLeft,
                     const TPoint &topRight, std::int32_t modulesAcross, std::int32_t modulesUp,
                     TPoint &c1, TPoint &c2) {
  // Both counts are divisors below.
  if (modulesAcross == 0 || modulesUp == 0)
    return false;
  // The module length comes from the solid bottom edge and is applied along the direction of the
  // top edge. With a bottom edge of 140 pixels and 14 modules it is 10; a top edge from (10, 10)
  // to (130, 10) then gives c1 = (140, 10).
  float corr = static_cast<float>(pointDistance(*bottomLeft, *bottomRight)) /
               static_cast<float>(modulesAcross);
  std::int32_t norm = pointDistance(*topLeft, *topRight);
  if (norm == 0)
    return false;
  float cos = (topRight->x() - topLeft->x()) / static_cast<float>(norm);
  float sin = (topRight->y() - topLeft->y()) / static_cast<float>(norm);
  c1 = TResultPointHelpers::CreateResultPoint(topRight->x() + corr * cos,
                                              topRight->y() + corr * sin);

  // The same for the right edge, with the module length taken from the solid left edge.
  corr = static_cast<float>(pointDistance(*bottomLeft, *topLeft)) / static_cast<float>(modulesUp);
  norm = pointDistance(*bottomRight, *topRight);
  if (norm == 0)
    return false;
  cos = (topRight->x() - bottomRight->x()) / static_cast<float>(norm);
  sin = (topRight->y() - bottomRight->y()) / static_cast<float>(norm);
  c2 = TResultPointHelpers::CreateResultPoint(topRight->x() + corr * cos,
                                              topRight->y() + corr * sin);
  return true;
}

} // namespace

std::shared_ptr<IResultPoint>
TDataMatrixDetector::chooseTopRight(const TPoint &c1, const TPoint &c2,
                                    std::array<TPoint, 2> *alternatives,
                                    const std::function<int(const TPoint &)> &misfit) const {
  // Filled before the early returns, so the caller receives a valid guess whichever way the choice
  // goes.
  if (alternatives != nullptr) {
    (*alternatives)[0] = isValid(*c1) ? c1 : nullptr;
    (*alternatives)[1] = isValid(*c2) ? c2 : nullptr;
  }
  if (!isValid(*c1))
    return isValid(*c2) ? c2 : nullptr;
  if (!isValid(*c2))
    return c1;
  // Reached only when both guesses are inside the image; each misfit costs two walks through it.
  return misfit(c1) <= misfit(c2) ? c1 : c2;
}

std::shared_ptr<IResultPoint> TDataMatrixDetector::correctTopRight(
    const TPoint &bottomLeft, const TPoint &bottomRight, const TPoint &topLeft,
    const TPoint &topRight, std::int32_t dimension, std::array<TPoint, 2> *alternatives) const {
  TPoint c1;
  TPoint c2;
  if (!topRightGuesses(bottomLeft, bottomRight, topLeft, topRight, dimension, dimension, c1, c2))
    return nullptr;
  // A square symbol shows as many changes along the top as along the right.
  return chooseTopRight(c1, c2, alternatives, [&](const TPoint &c) {
    return std::abs(transitionsBetween(topLeft, c).Transitions -
                    transitionsBetween(bottomRight, c).Transitions);
  });
}

std::shared_ptr<IResultPoint> TDataMatrixDetector::correctTopRightRectangular(
    const TPoint &bottomLeft, const TPoint &bottomRight, const TPoint &topLeft,
    const TPoint &topRight, std::int32_t dimensionTop, std::int32_t dimensionRight,
    std::array<TPoint, 2> *alternatives) const {
  TPoint c1;
  TPoint c2;
  if (!topRightGuesses(bottomLeft, bottomRight, topLeft, topRight, dimensionTop, dimensionRight, c1,
                       c2))
    return nullptr;
  // The changes along each edge should match the estimated dimensions.
  return chooseTopRight(c1, c2, alternatives, [&](const TPoint &c) {
    // For estimates 20 and 10, counts of 19 and 9 give a misfit of 2 and counts of 17 and 9 give
    // 4. The estimates are padded, so even a good corner need not reach 0; only the comparison
    // matters.
    return std::abs(dimensionTop - transitionsBetween(topLeft, c).Transitions) +
           std::abs(dimensionRight - transitionsBetween(bottomRight, c).Transitions);
  });
}

std::unique_ptr<TBitMatrix>
TDataMatrixDetector::sampleGrid(const IResultPoint &topLeft, const IResultPoint &bottomLeft,
                                const IResultPoint &bottomRight, const IResultPoint &topRight,
                                std::int32_t dimensionX, std::int32_t dimensionY) const {
  // Grid positions are module centres, 0.5 to 13.5 for 14 modules. The four grid corners and the
  // four image points must be passed in the same order: top left, top right, bottom right, bottom
  // left.
  const float dx = static_cast<float>(dimensionX) - 0.5f;
  const float dy = static_cast<float>(dimensionY) - 0.5f;
  return Common::sampleGrid(*Fimage, dimensionX, dimensionY, 0.5f, 0.5f, dx, 0.5f, dx, dy, 0.5f, dy,
                            topLeft.x(), topLeft.y(), topRight.x(), topRight.y(), bottomRight.x(),
                            bottomRight.y(), bottomLeft.x(), bottomLeft.y());
}

TDataMatrixDetector::TResultPointsAndTransitions
TDataMatrixDetector::transitionsBetween(const TPoint &Afrom, const TPoint &Ato) const {
  // Bresenham walk from one point towards the other.
  std::int64_t fromX = truncate(Afrom->x());
  std::int64_t fromY = truncate(Afrom->y());
  std::int64_t toX = truncate(Ato->x());
  std::int64_t toY = truncate(Ato->y());
  // The walk advances one pixel at a time along the longer axis. For a steep segment x and y trade
  // places, and bitAt trades them back when reading the image.
  const bool steep = std::llabs(toY - fromY) > std::llabs(toX - fromX);
  if (steep) {
    std::swap(fromX, fromY);
    std::swap(toX, toY);
  }
  const std::int64_t dx = std::llabs(toX - fromX);
  const std::int64_t dy = std::llabs(toY - fromY);
  // Starting at minus half of dx spreads the y steps evenly. For dx = 10 and dy = 4 the error runs
  // -5, -1, 3; the 3 triggers a step and drops to -7, and four steps are made in all.
  std::int64_t error = -dx >> 1;
  const std::int64_t ystep = fromY < toY ? 1 : -1;
  const std::int64_t xstep = fromX < toX ? 1 : -1;
  const auto bitAt = [this, steep](std::int64_t x, std::int64_t y) {
    // Negative positions read as light without asking the image.
    if (x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX)
      return false;
    return steep ? Fimage->getBit(static_cast<int>(y), static_cast<int>(x))
                 : Fimage->getBit(static_cast<int>(x), static_cast<int>(y));
  };
  std::int32_t transitions = 0;
  // The starting pixel sets the colour to compare with, so it adds no change itself; a segment
  // whose ends fall in one pixel counts 0.
  bool inBlack = bitAt(fromX, fromY);
  for (std::int64_t x = fromX, y = fromY; x != toX; x += xstep) {
    const bool isBlack = bitAt(x, y);
    if (isBlack != inBlack) {
      ++transitions;
      inBlack = isBlack;
    }
    error += dy;
    if (error > 0) {
      if (y == toY)
        break;
      y += ystep;
      error -= dx;
    }
  }
  // The result carries the caller's own pointers, which the identity comparisons in increment and
  // counted depend on.
  return TResultPointsAndTransitions(Afrom, Ato, transitions);
}

} // namespace ruvqr::Datamatrix::Internal
