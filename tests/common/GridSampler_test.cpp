// Rounding, the perspective transform and the grid sampler.

#include "Common/BitMatrix.h"
#include "Common/Detector/MathUtils.h"
#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"
#include "Homography.h"
#include "ModuleGrid.h"
#include "RenderGrid.h"
#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

namespace MathUtils = ruvqr::Common::Detector::MathUtils;
using ruvqr::Common::clampEdgePoints;
using ruvqr::Common::sampleGrid;
using ruvqr::Common::TBitMatrix;
using ruvqr::Common::TPerspectiveTransform;
using ruvqr::testsupport::THomography;
using ruvqr::testsupport::TModuleGrid;
using ruvqr::testsupport::TPointF;

TEST(MathUtils, RoundsHalvesAwayFromZero) {
  const float inf = std::numeric_limits<float>::infinity();
  // 0.49999997f is the largest float below one half. Adding 0.5f in single precision rounds to
  // 1.0, so a plain "add a half and truncate" would return 1 instead of 0. Values outside the
  // int32_t range, infinity included, give the nearest limit, and NaN gives 0. The lowest limit is
  // written as -2147483647 - 1 because 2147483648 doesn't fit an int literal.
  const struct {
    float value;
    int32_t expected;
  } cases[] = {
      {0.5f, 1},         {-0.5f, -1},         {1.5f, 2},
      {2.5f, 3},         {-2.5f, -3},         {0.49999997f, 0}, // no single-precision sum
      {-0.49999997f, 0}, {2.4f, 2},           {-2.6f, -3},
      {0.0f, 0},         {1e20f, 2147483647}, {-1e20f, -2147483647 - 1},
      {inf, 2147483647}, {std::nanf(""), 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MathUtils::round(c.value), c.expected) << c.value;
  }
}

TEST(MathUtils, DistanceIsEuclidean) {
  EXPECT_EQ(MathUtils::distance(0, 0, 3, 4), 5.0f);
  EXPECT_EQ(MathUtils::distance(3, 4, 0, 0), 5.0f);
  EXPECT_EQ(MathUtils::distance(-1, -1, -1, -1), 0.0f);
  EXPECT_FLOAT_EQ(MathUtils::distance(1, 1, 2, 2), std::sqrt(2.0f));
}

void expectMaps(const TPerspectiveTransform &t, float x, float y, float ex, float ey,
                float tolerance) {
  // transformPoints overwrites the x, y pairs it is given, so the point goes in and comes back in
  // the same vector.
  std::vector<float> p{x, y};
  t.transformPoints(p);
  EXPECT_NEAR(p[0], ex, tolerance) << "x of (" << x << "," << y << ")";
  EXPECT_NEAR(p[1], ey, tolerance) << "y of (" << x << "," << y << ")";
}

TEST(PerspectiveTransform, UnitSquareGivesTheIdentity) {
  const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
  EXPECT_EQ(t->a11(), 1.0f);
  EXPECT_EQ(t->a22(), 1.0f);
  EXPECT_EQ(t->a33(), 1.0f);
  for (float v : {t->a12(), t->a13(), t->a21(), t->a23(), t->a31(), t->a32()}) {
    EXPECT_EQ(v, 0.0f);
  }
  // A matrix that maps a shape to itself may still differ from the identity by a common factor,
  // which the division cancels. The check therefore maps a point instead of comparing elements.
  const auto same = TPerspectiveTransform::quadrilateralToQuadrilateral(2, 3, 9, 3, 9, 10, 2, 10, 2,
                                                                        3, 9, 3, 9, 10, 2, 10);
  expectMaps(*same, 0.5f, 0.5f, 0.5f, 0.5f, 1e-5f);
}

TEST(PerspectiveTransform, CollinearCornersDoNotDivideByZero) {
  // All four corners lie on the line y = x. The alternating sum of the x values is 0 - 1 + 2 - 4 =
  // -3, so this is no parallelogram and perspective terms would be needed, but their denominator
  // is zero. The test expects those terms to be 0 and the others to stay finite.
  const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 1, 2, 2, 4, 4);
  EXPECT_EQ(t->a13(), 0.0f);
  EXPECT_EQ(t->a23(), 0.0f);
  EXPECT_TRUE(std::isfinite(t->a11()) && std::isfinite(t->a21()));
}

TEST(PerspectiveTransform, ConstructorTakesColumnsAndTransformsBothArrayForms) {
  // x' = (1x + 2y + 3) / (7x + 8y + 9), y' = (4x + 5y + 6) / (same).
  const TPerspectiveTransform t(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // The points are (1,1) and (0,2). For the second, x' = (0 + 4 + 3) / (0 + 16 + 9) = 7/25 and y'
  // = (10 + 6) / 25.
  std::vector<float> flat{1, 1, 0, 2, 42}; // the odd trailing entry stays
  t.transformPoints(flat);
  EXPECT_FLOAT_EQ(flat[0], 6.0f / 24.0f);
  EXPECT_FLOAT_EQ(flat[1], 15.0f / 24.0f);
  EXPECT_FLOAT_EQ(flat[2], 7.0f / 25.0f);
  EXPECT_FLOAT_EQ(flat[3], 16.0f / 25.0f);
  EXPECT_EQ(flat[4], 42.0f);
  // These are the same two points split into separate x and y vectors. Both forms must agree
  // exactly, so the comparison has no tolerance.
  std::vector<float> xs{1, 0}, ys{1, 2};
  t.transformPoints(xs, ys);
  EXPECT_EQ(xs[0], flat[0]);
  EXPECT_EQ(ys[0], flat[1]);
  EXPECT_EQ(xs[1], flat[2]);
  EXPECT_EQ(ys[1], flat[3]);
}

struct QuadCase {
  const char *name;
  std::array<TPointF, 4> quad; // corners for (0,0), (1,0), (1,1), (0,1)
};

// The first three quads are parallelograms, whose alternating corner sums are zero, so an affine
// map is enough for them. The other three need perspective terms, and the mirrored one also
// reverses the direction of travel round the corners. All corners stay within 0 to 290, so each
// quad fits the 300 x 300 image rendered further down.
const QuadCase kQuads[] = {
    {"scaled", {{{10, 20}, {210, 20}, {210, 220}, {10, 220}}}},
    {"rotated", {{{150, 10}, {290, 150}, {150, 290}, {10, 150}}}},
    {"sheared", {{{30, 40}, {250, 60}, {270, 260}, {50, 240}}}},
    {"perspective", {{{40, 30}, {260, 50}, {240, 250}, {20, 280}}}},
    {"strong perspective", {{{100, 40}, {200, 45}, {290, 280}, {10, 270}}}},
    {"mirrored", {{{260, 20}, {30, 30}, {20, 270}, {270, 250}}}},
};

TEST(PerspectiveTransform, AgreesWithAnIndependentHomographyBothWays) {
  // The fixed seed makes the sampled points the same on every run.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (const QuadCase &c : kQuads) {
    SCOPED_TRACE(c.name);
    const auto &q = c.quad;
    const auto toQuad = TPerspectiveTransform::squareToQuadrilateral(
        float(q[0].x), float(q[0].y), float(q[1].x), float(q[1].y), float(q[2].x), float(q[2].y),
        float(q[3].x), float(q[3].y));
    const auto toSquare = TPerspectiveTransform::quadrilateralToSquare(
        float(q[0].x), float(q[0].y), float(q[1].x), float(q[1].y), float(q[2].x), float(q[2].y),
        float(q[3].x), float(q[3].y));
    const THomography reference = THomography::RectToQuad(1.0, 1.0, q);
    for (int i = 0; i < 4; ++i) {
      // The index walks the unit square as (0,0), (1,0), (1,1), (0,1), the corner order that
      // QuadCase uses.
      const float u = (i == 1 || i == 2) ? 1.0f : 0.0f;
      const float v = (i >= 2) ? 1.0f : 0.0f;
      expectMaps(*toQuad, u, v, float(q[size_t(i)].x), float(q[size_t(i)].y), 1e-3f);
    }
    for (int k = 0; k < 50; ++k) {
      const float u = unit(rng);
      const float v = unit(rng);
      // The reference result serves twice: as the expected output of toQuad and as the input of
      // toSquare, which must lead back to (u, v). The second tolerance is tighter because its
      // results lie between 0 and 1, not in the hundreds.
      const TPointF expected = reference.Map(u, v);
      expectMaps(*toQuad, u, v, float(expected.x), float(expected.y), 2e-3f);
      expectMaps(*toSquare, float(expected.x), float(expected.y), u, v, 1e-4f);
    }
  }
}

TEST(PerspectiveTransform, QuadrilateralToQuadrilateralMapsCornerToCorner) {
  const auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f, // grid space
      40, 30, 260, 50, 240, 250, 20, 280);                // image space
  expectMaps(*t, 3.5f, 3.5f, 40, 30, 2e-3f);
  expectMaps(*t, 17.5f, 3.5f, 260, 50, 2e-3f);
  expectMaps(*t, 17.5f, 17.5f, 240, 250, 2e-3f);
  expectMaps(*t, 3.5f, 17.5f, 20, 280, 2e-3f);
}

// --- clampEdgePoints -------------------------------------------------------

TEST(GridSampler, ClampEdgePointsNudgesOnlyWithinOnePixel) {
  // Valid positions are x from 0 to below 10 and y from 0 to below 8. A point whose floor is one
  // step outside is moved to the nearest edge pixel, so x = -0.3 becomes 0 and x = 10 becomes 9.
  // At -1.2 the floor is -2, and the whole call fails.
  const TBitMatrix image(10, 8);
  const float nan = std::nanf("");
  const struct {
    const char *name;
    std::vector<float> points;
    bool ok;
    std::vector<float> after; // checked when ok
  } cases[] = {
      {"inside", {0, 0, 5, 5, 9.9f, 7.9f}, true, {0, 0, 5, 5, 9.9f, 7.9f}},
      {"x -0.3 nudged", {-0.3f, 2, 5, 5, 6, 6}, true, {0, 2, 5, 5, 6, 6}},
      {"x -1.2 fails", {-1.2f, 2, 5, 5, 6, 6}, false, {}},
      {"x = W nudged", {1, 1, 5, 5, 10, 3}, true, {1, 1, 5, 5, 9, 3}},
      {"x = W+1 fails", {1, 1, 5, 5, 11, 3}, false, {}},
      {"y -0.5 and y = H", {2, -0.5f, 5, 5, 3, 8}, true, {2, 0, 5, 5, 3, 7}},
      {"both coordinates", {-0.5f, 8.5f, 5, 5}, true, {0, 7, 5, 5}},
      {"y = H+1 fails at the end", {2, 2, 5, 5, 3, 9}, false, {}},
      // The walk goes on while points are nudged: the second point is
      // examined because the first was moved, and fails.
      {"run of nudged points", {-0.5f, 1, -2.5f, 1, 5, 5}, false, {}},
      // A far point in the middle is not examined when the ends need nothing.
      {"middle not examined", {1, 1, -50, 1, 5, 5}, true, {1, 1, -50, 1, 5, 5}},
      {"not finite fails", {nan, 1, 5, 5}, false, {}},
      {"infinite fails", {1, 1, std::numeric_limits<float>::infinity(), 5}, false, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The points are changed in place, so each case works on a copy of its table entry.
    std::vector<float> points = c.points;
    EXPECT_EQ(clampEdgePoints(image, points), c.ok);
    // A failing call may already have moved some points, as in the run where -0.5 comes before
    // -2.5, so the contents are compared only on success.
    if (c.ok) {
      EXPECT_EQ(points, c.after);
    }
  }
}

// --- sampling a rendered grid ------------------------------------------------

TModuleGrid randomGrid(int dimension, unsigned seed) {
  // The standard fixes the output of mt19937, so a seed gives the same grid on every platform. The
  // cells use its lowest bit directly, because the results of the standard distributions may
  // differ between libraries.
  std::mt19937 rng(seed);
  TModuleGrid grid(dimension, dimension);
  for (int y = 0; y < dimension; ++y)
    for (int x = 0; x < dimension; ++x)
      grid.Set(x, y, (rng() & 1U) != 0);
  return grid;
}

TBitMatrix render(const TModuleGrid &grid, const std::array<TPointF, 4> &quad, int width,
                  int height) {
  return ruvqr::testsupport::RenderGridBits(grid, quad, width, height);
}

int mismatches(const TBitMatrix &sampled, const TModuleGrid &grid) {
  int wrong = 0;
  // The loops follow the size of the expected grid. Reads outside the sampled matrix give false
  // and would count as light modules, which is why callers check the sampled size on its own where
  // it matters.
  for (int y = 0; y < grid.Rows(); ++y)
    for (int x = 0; x < grid.Width(); ++x)
      wrong += sampled.getBit(x, y) != grid.Get(x, y);
  return wrong;
}

TEST(GridSampler, ReadsBackARenderedGridUnderPerspective) {
  for (const int dimension : {21, 57}) {
    const TModuleGrid grid = randomGrid(dimension, static_cast<unsigned>(dimension));
    for (const QuadCase &c : kQuads) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(dimension));
      const auto &q = c.quad;
      const TBitMatrix image = render(grid, q, 300, 300);
      const float d = static_cast<float>(dimension);
      // The grid corners (0,0), (d,0), (d,d), (0,d) are paired in that order with the image
      // corners of the quad. They are the outer corners of the symbol, while the sampler reads
      // module centres, half a module further in.
      const auto sampled = sampleGrid(image, dimension, dimension, 0, 0, d, 0, d, d, 0, d,
                                      float(q[0].x), float(q[0].y), float(q[1].x), float(q[1].y),
                                      float(q[2].x), float(q[2].y), float(q[3].x), float(q[3].y));
      // This must be a fatal check, since the pointer is dereferenced right after it.
      ASSERT_NE(sampled, nullptr);
      EXPECT_EQ(sampled->width(), dimension);
      EXPECT_EQ(sampled->height(), dimension);
      EXPECT_EQ(mismatches(*sampled, grid), 0) << sampled->ToString();
    }
  }
}

TEST(GridSampler, ReadsBackEncodedQrSymbolsOfEverySize) {
  // Real symbols from libzint, versions 1 to 40, each under a perspective
  // that keeps modules at least about 3.5 pixels wide.
  using ruvqr::testsupport::EncodeSymbol;
  using ruvqr::testsupport::TEncodeOptions;
  using ruvqr::testsupport::TSymbology;
  for (const int version : {1, 7, 22, 40}) {
    SCOPED_TRACE(version);
    TEncodeOptions options;
    options.qrVersion = version;
    options.qrEcc = ruvqr::testsupport::TQrEcc::L;
    const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "RUVQR SAMPLER", options);
    // The sizes are 21, 45, 105 and 177 modules. The check confirms that the encoder used the
    // requested version and didn't choose a smaller one for this short text.
    ASSERT_EQ(grid.Width(), 17 + 4 * version);
    // The left side is the shortest at about 690 pixels, so 177 modules get roughly 3.9 pixels
    // each along it.
    const std::array<TPointF, 4> quad{{{30, 50}, {760, 20}, {790, 770}, {20, 740}}};
    const TBitMatrix image = render(grid, quad, 800, 800);
    const float d = static_cast<float>(grid.Width());
    const auto sampled = sampleGrid(image, grid.Width(), grid.Rows(), 0, 0, d, 0, d, d, 0, d, 30,
                                    50, 760, 20, 790, 770, 20, 740);
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(mismatches(*sampled, grid), 0);
  }
}

TEST(GridSampler, SamplesRectangularGridsRowByRow) {
  // 12 x 5 modules of 4 pixels: width and height are not swapped.
  TModuleGrid grid(12, 5);
  // One dark module per column, in row x % 5, draws a repeating diagonal. Swapped axes or a wrong
  // row stride would break the pattern.
  for (int x = 0; x < 12; ++x)
    grid.Set(x, x % 5, true);
  // The quad fills the image exactly, yet no centre touches the border: the last one in a row lies
  // at 11.5 * 4 = 46 of 48 pixels.
  const TBitMatrix image = render(grid, {{{0, 0}, {48, 0}, {48, 20}, {0, 20}}}, 48, 20);
  const auto sampled =
      sampleGrid(image, 12, 5, 0, 0, 12, 0, 12, 5, 0, 5, 0, 0, 48, 0, 48, 20, 0, 20);
  ASSERT_NE(sampled, nullptr);
  EXPECT_EQ(sampled->width(), 12);
  EXPECT_EQ(sampled->height(), 5);
  EXPECT_EQ(mismatches(*sampled, grid), 0);
}

TEST(GridSampler, RefusesGridsOutsideTheImageAndBadDimensions) {
  const TModuleGrid grid = randomGrid(21, 3);
  const TBitMatrix image = render(grid, {{{10, 10}, {94, 10}, {94, 94}, {10, 94}}}, 100, 100);
  // Under the identity a 21 x 21 grid would lie well inside the 100 x 100 image, so the two calls
  // below can fail only because of their dimensions.
  const TPerspectiveTransform identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
  EXPECT_EQ(sampleGrid(image, 0, 21, identity), nullptr);
  EXPECT_EQ(sampleGrid(image, 21, -1, identity), nullptr);
  // 4-pixel modules shifted so that the first column's centres land at
  // x = -2 (Floor -2): beyond the one-pixel allowance.
  const auto shifted =
      sampleGrid(image, 21, 21, 0, 0, 21, 0, 21, 21, 0, 21, -4, 10, 80, 10, 80, 94, -4, 94);
  EXPECT_EQ(shifted, nullptr);
  // First centres at x = -0.5 (Floor -1): nudged onto the edge, sampled.
  const auto nudged = sampleGrid(image, 21, 21, 0, 0, 21, 0, 21, 21, 0, 21, -2.5f, 10, 81.5f, 10,
                                 81.5f, 94, -2.5f, 94);
  // Only success is checked. The sampling quad lies 12.5 pixels, about three modules, to the left
  // of the drawn one, so the bits are not expected to match the grid.
  EXPECT_NE(nudged, nullptr);
  // A degenerate transform (all denominators zero) gives non-finite points.
  const TPerspectiveTransform degenerate(1, 0, 0, 0, 1, 0, 0, 0, 0);
  // The centres have positive coordinates, so dividing them by zero gives infinity, which the edge
  // check refuses.
  EXPECT_EQ(sampleGrid(image, 21, 21, degenerate), nullptr);
}

} // namespace
