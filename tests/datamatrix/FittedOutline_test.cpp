// The clock-track side fitted from outside (FittedOutline.h): a clock track
// along a slanted edge, a denser row of modules right inside it and a few
// specks of noise outside. The fitted line is the track's outer edge: not
// the inner row, whose edge points are more (it shows wherever the track is
// light), nor the specks beyond it.

#include "Datamatrix/Internal/FittedOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using ruvqr::Common::TBitMatrix;
using namespace ruvqr::Datamatrix::Internal;

struct TEdgeCase {
  const char *name;
  double module;
  // The edge runs y = edgeY + slope * x; it is looked for from the line
  // y = edgeY + guessOffset.
  double slope;
  double guessOffset;
};

void PrintTo(const TEdgeCase &c, std::ostream *os) {
  *os << c.name;
}

constexpr int width = 100;
constexpr int height = 80;
constexpr double edgeY = 30.0;

// Dark below the edge: the clock track (every other module, each a little
// narrower than a module, as blur and the threshold leave a lone dark
// module) and a dark row of modules under it, and specks above the edge.
TBitMatrix ClockTrack(const TEdgeCase &c) {
  TBitMatrix image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double depth = (y + 0.5) - (edgeY + c.slope * (x + 0.5));
      const double along = (x + 0.5) / c.module;
      const bool darkModule = static_cast<int>(std::floor(along)) % 2 == 0 &&
                              std::fabs(along - std::floor(along) - 0.5) < 0.4;
      const bool clock = depth >= 0.0 && depth < c.module && darkModule;
      const bool row = depth >= c.module && depth < 2.0 * c.module;
      if (clock || row)
        image.setBit(x, y, true);
    }
  for (int x = 13; x < width; x += 29) // specks a few pixels outside
    image.setBit(x, static_cast<int>(edgeY + c.slope * x) - 4, true);
  return image;
}

class DmFittedEdge : public ::testing::TestWithParam<TEdgeCase> {};

TEST_P(DmFittedEdge, IsTheClockTracksOuterEdge) {
  const TEdgeCase &c = GetParam();
  const TBitMatrix image = ClockTrack(c);
  const TView view{&image, false};
  const double length = width - 10.0;
  const TPointD base{5.0, edgeY + c.guessOffset};
  const auto edge = fitEdge(view, base, TPointD{1.0, 0.0}, TPointD{0.0, -1.0}, length);
  ASSERT_TRUE(edge.has_value());
  // Where the fitted line crosses x at both ends, against the true edge.
  for (const double t : {0.0, length}) {
    const double fittedY = base.y - (edge->offset + edge->slope * t);
    const double trueY = edgeY + c.slope * (base.x + t);
    EXPECT_NEAR(fittedY, trueY, 1.0) << "at t = " << t;
  }
  EXPECT_GE(edge->support, edge->samples / 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, DmFittedEdge,
                         ::testing::Values(TEdgeCase{"Level", 3.0, 0.0, 0.0},
                                           TEdgeCase{"SlantedDown", 3.0, 0.06, 2.0},
                                           TEdgeCase{"SlantedUp", 2.5, -0.08, -2.0},
                                           TEdgeCase{"LargeModules", 6.0, 0.03, 1.0}),
                         [](const ::testing::TestParamInfo<TEdgeCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
