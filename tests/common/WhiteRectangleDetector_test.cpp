// The white rectangle detector on drawn shapes.

#include "Common/BitMatrix.h"
#include "Common/Detector/WhiteRectangleDetector.h"
#include "RenderGrid.h"
#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using ruvqr::TResultPointArray;
using ruvqr::Common::TBitMatrix;
using ruvqr::Common::Detector::TWhiteRectangleDetector;

// Starts from an all-white image and blackens one square. The square ends at left + size - 1, so
// size 30 at left 30 covers columns 30 to 59 and touches the right edge of an image 60 wide.
TBitMatrix withSquare(int width, int height, int left, int top, int size) {
  TBitMatrix image(width, height);
  image.setRegion(left, top, size, size);
  return image;
}

// Keeps the order in which detect returned the points, so comparing the result checks the order as
// well as the values. The floats are compared exactly, with no tolerance.
std::vector<std::pair<float, float>> coordinates(const TResultPointArray &points) {
  std::vector<std::pair<float, float>> result;
  for (const auto &p : points)
    result.emplace_back(p->x(), p->y());
  return result;
}

TEST(WhiteRectangleDetector, NeedsTheStartingSquareInsideTheImage) {
  EXPECT_EQ(TWhiteRectangleDetector::New(nullptr), nullptr);
  // One short side is enough for a refusal, whichever side it is. A side of 10 ends at pixel 9,
  // while the smallest accepted image, 11 x 11 below, has its starting square reach from 0 to 10.
  for (const auto &[w, h] : {std::pair{10, 50}, std::pair{50, 10}, std::pair{10, 10}}) {
    const TBitMatrix image(w, h);
    EXPECT_EQ(TWhiteRectangleDetector::New(&image), nullptr) << w << "x" << h;
  }
  const TBitMatrix image(11, 11);
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_NE(detector, nullptr);
  EXPECT_EQ(detector->leftInitValue(), 0);
  EXPECT_EQ(detector->upInitValue(), 0);
  EXPECT_EQ(detector->rightInitValue(), 10);
  EXPECT_EQ(detector->downInitValue(), 10);

  const TBitMatrix big(100, 100);
  // The arguments after the image are the size of the starting square and its centre, x before y.
  // Half the size goes to each side: 5 - 10 = -5 here, and 95 + 10 = 105 in the next line.
  EXPECT_EQ(TWhiteRectangleDetector::New(&big, 20, 5, 50), nullptr);  // left edge at -5
  EXPECT_EQ(TWhiteRectangleDetector::New(&big, 20, 50, 95), nullptr); // bottom at 105
  // The tightest fit that is accepted: x runs from 10 - 10 = 0 to 20 and y from 79 to 89 + 10 =
  // 99, the last row of the image.
  EXPECT_NE(TWhiteRectangleDetector::New(&big, 20, 10, 89), nullptr);
  // A null image is refused here too, with an explicit starting square, although there is no size
  // to hold the square against.
  EXPECT_EQ(TWhiteRectangleDetector::New(nullptr, 10, 5, 5), nullptr);
}

TEST(WhiteRectangleDetector, FindsTheCornersOfADrawnSquare) {
  // Black covers columns and rows 40 .. 59: the corner hits (40,59), (40,40),
  // (59,40), (59,59) are each moved one pixel inwards.
  const TBitMatrix image = withSquare(100, 100, 40, 40, 20);
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_NE(detector, nullptr);
  const TResultPointArray points = detector->detect();
  // The order is part of the check: top left, bottom left, top right, bottom right. The inward
  // step shrinks each coordinate range from 40 .. 59 to 41 .. 58, so (40,59) becomes (41,58) and
  // (59,40) becomes (58,41).
  const std::vector<std::pair<float, float>> expected{{41, 41}, {41, 58}, {58, 41}, {58, 58}};
  EXPECT_EQ(coordinates(points), expected);
}

TEST(WhiteRectangleDetector, FindsNoRectangleWhenThereIsNone) {
  const struct {
    const char *name;
    TBitMatrix image;
  } cases[] = {
      {"all white", TBitMatrix(60, 60)},
      {"all black", withSquare(60, 60, 0, 0, 60)},
      {"touches the left edge", withSquare(60, 60, 0, 20, 25)},
      {"touches the bottom edge", withSquare(60, 60, 20, 30, 30)},
      {"touches the top edge", withSquare(60, 60, 20, 0, 32)},
      {"touches the right edge", withSquare(60, 60, 30, 20, 30)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto detector = TWhiteRectangleDetector::New(&c.image);
    // Each image is 60 x 60 and holds the default starting square, so New must succeed. That there
    // is no rectangle shows only in the empty list from detect, not in a null detector.
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->detect().empty());
  }
}

TEST(WhiteRectangleDetector, ApproximatesTheCornersOfATurnedSquare) {
  // A filled square of side 60 turned by 20 degrees about (100, 100).
  const double angle = 20.0 * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  TBitMatrix image(200, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const double dx = x - 100.0, dy = y - 100.0;
      // Turns the pixel's offset from the centre back by the angle, into the square's own axes.
      // There the square is upright, and a pixel belongs to it when both coordinates lie within 30
      // of the centre.
      const double u = c * dx + s * dy, v = -s * dx + c * dy;
      if (std::abs(u) <= 30 && std::abs(v) <= 30)
        image.setBit(x, y, true);
    }
  }
  std::vector<std::pair<double, double>> corners;
  for (const auto &[u, v] :
       {std::pair{-30, -30}, std::pair{30, -30}, std::pair{30, 30}, std::pair{-30, 30}}) {
    // The opposite turn to the one in the pixel loop, from the square's axes into the image.
    // Corner (-30, -30) lands at about x = 100 - 28.2 + 10.3 = 82.1 and y = 100 - 10.3 - 28.2 =
    // 61.5.
    corners.emplace_back(100 + c * u - s * v, 100 + s * u + c * v);
  }
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_NE(detector, nullptr);
  const TResultPointArray points = detector->detect();
  ASSERT_EQ(points.size(), 4u);
  // Every point lies close to a different corner of the square.
  std::vector<bool> used(4, false);
  // The points are matched by distance, so their order does not matter. Four points that each
  // claim a corner of their own cover all four corners.
  for (const auto &p : points) {
    int nearest = -1;
    // Larger than any distance in this image, so the first corner compared replaces it and nearest
    // no longer holds -1 when it is used as an index.
    double best = 1e9;
    for (int k = 0; k < 4; ++k) {
      const double d =
          std::hypot(p->x() - corners[size_t(k)].first, p->y() - corners[size_t(k)].second);
      if (d < best)
        best = d, nearest = k;
    }
    EXPECT_LT(best, 4.0) << p->ToString();
    // Looked up before the corner is marked below; the other way round, each point would collide
    // with itself.
    EXPECT_FALSE(used[size_t(nearest)]) << p->ToString();
    used[size_t(nearest)] = true;
  }
}

TEST(WhiteRectangleDetector, FramesAnEncodedDataMatrixSymbol) {
  // A 24 x 24 Data Matrix symbol from libzint, 6-pixel modules, turned by
  // 12 degrees about the image centre: each point found lies within about a
  // module of a different corner of the symbol.
  using namespace ruvqr::testsupport;
  TEncodeOptions options;
  options.dmRows = 24;
  options.dmColumns = 24;
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, "white rectangle", options);
  // The corners below assume 24 modules along each side. Another grid size stretched over the same
  // corners would no longer have 6-pixel modules.
  ASSERT_EQ(grid.Width(), 24);
  const double angle = 12.0 * M_PI / 180.0;
  // Half the side of the symbol: 24 modules of 6 pixels make 144.
  const double c = std::cos(angle), s = std::sin(angle), half = 72.0;
  std::array<TPointF, 4> quad;
  // The corners go round the symbol from the top left: top right, bottom right, bottom left, named
  // as they lie before the turn.
  const double us[] = {-half, half, half, -half}, vs[] = {-half, -half, half, half};
  for (size_t k = 0; k < 4; ++k) {
    // The farthest a corner gets from the centre along either axis is 72 * (cos 12 + sin 12),
    // about 85 pixels, so the turned symbol stays well inside the 300 x 300 image with white
    // around it.
    quad[k] = {150 + c * us[k] - s * vs[k], 150 + s * us[k] + c * vs[k]};
  }
  const TBitMatrix image = RenderGridBits(grid, quad, 300, 300);
  const auto detector = TWhiteRectangleDetector::New(&image);
  ASSERT_NE(detector, nullptr);
  const TResultPointArray points = detector->detect();
  ASSERT_EQ(points.size(), 4u);
  std::vector<bool> used(4, false);
  for (const auto &p : points) {
    size_t nearest = 0;
    double best = 1e9;
    for (size_t k = 0; k < 4; ++k) {
      const double d = std::hypot(p->x() - quad[k].x, p->y() - quad[k].y);
      if (d < best)
        best = d, nearest = k;
    }
    // The limit is one and a half modules. Neighbouring corners are 144 pixels apart, so a point
    // this close to one corner cannot be mistaken for another's.
    EXPECT_LT(best, 9.0) << p->ToString();
    EXPECT_FALSE(used[nearest]) << p->ToString();
    used[nearest] = true;
  }
}

TEST(WhiteRectangleDetector, PointsOnRandomImagesStayInsideTheRectangle) {
  // Random blobs on random image sizes: either nothing, or four points that
  // lie on the image (the inward correction keeps them within it).
  std::mt19937 rng(31);
  int found = 0;
  for (int round = 0; round < 200; ++round) {
    // Sides run from 11 to 130. Below 11 New returns null, as the first test shows, and the
    // assertion on the detector would stop the test.
    const int width = 11 + static_cast<int>(rng() % 120);
    const int height = 11 + static_cast<int>(rng() % 120);
    TBitMatrix image(width, height);
    const int blobs = 1 + static_cast<int>(rng() % 6);
    for (int b = 0; b < blobs; ++b) {
      // At least 1 and at most half the width. The width is 11 or more, so width / 2 is at least 5
      // and the remainder is never taken by zero.
      const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(width / 2));
      const int h = 1 + static_cast<int>(rng() % static_cast<unsigned>(height / 2));
      // The largest offset is width - w, which puts the blob's last column on the last column of
      // the image. Blobs may touch the edges but never leave the image.
      const int left = static_cast<int>(rng() % static_cast<unsigned>(width - w + 1));
      const int top = static_cast<int>(rng() % static_cast<unsigned>(height - h + 1));
      image.setRegion(left, top, w, h);
    }
    const auto detector = TWhiteRectangleDetector::New(&image);
    ASSERT_NE(detector, nullptr);
    const TResultPointArray points = detector->detect();
    ASSERT_TRUE(points.empty() || points.size() == 4u);
    // Counts the rounds that gave points. An empty result skips the checks below, so without the
    // count a detector that found nothing in all 200 rounds would pass.
    found += points.empty() ? 0 : 1;
    for (const auto &p : points) {
      EXPECT_GE(p->x(), 0.0f);
      EXPECT_GE(p->y(), 0.0f);
      EXPECT_LT(p->x(), static_cast<float>(width));
      EXPECT_LT(p->y(), static_cast<float>(height));
    }
  }
  EXPECT_GT(found, 0); // the property was exercised
}

} // namespace
