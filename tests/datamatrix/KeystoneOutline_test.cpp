// The outline of a symbol seen at a slant, every side fitted on its own
// through the L's ends (KeystoneOutline.h). The picture is a binarized
// 22 x 22 symbol: a solid L, clock tracks along the far sides, modules
// inside, mapped onto a keystoned quadrilateral whose far sides lean
// against the L by more than the outline fitted from outside allows, with
// or without a dark box two modules beyond the right-hand clock track. The
// four corners found are the symbol's; the outline fitted from outside
// (FittedOutline.h) misses the far corner on the steeper ones.

#include "Common/PerspectiveTransform.h"
#include "Datamatrix/Internal/FittedOutline.h"
#include "Datamatrix/Internal/KeystoneOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using ruvqr::Common::TBitMatrix;
using ruvqr::Common::TPerspectiveTransform;
using namespace ruvqr::Datamatrix::Internal;

constexpr int kModules = 22;
constexpr int kSize = 320;

struct TKeystoneCase {
  const char *name;
  // The symbol's corners: bottom-left, bottom-right, top-right, top-left.
  std::array<TPointD, 4> corners;
  bool darkBoxBeside;
  bool fittedMisses; // the outline fitted from outside misses the far corner
};

void PrintTo(const TKeystoneCase &c, std::ostream *os) {
  *os << c.name;
}

// Dark modules of the symbol: the L along the left and bottom, clock tracks
// along the top and right (dark at the bottom-right corner), a fixed mix of
// modules inside.
bool darkModule(int column, int row) {
  if (column == 0 || row == kModules - 1)
    return true;
  if (row == 0)
    return column % 2 == 0;
  if (column == kModules - 1)
    return (kModules - 1 - row) % 2 == 0;
  return (column * 7 + row * 13 + column * row) % 5 < 2;
}

TBitMatrix Picture(const TKeystoneCase &c) {
  const auto &[bl, br, tr, tl] = c.corners;
  // Image to module space: top-left (0,0), top-right (1,0), bottom-right
  // (1,1), bottom-left (0,1).
  const auto toSquare = TPerspectiveTransform::quadrilateralToSquare(
      static_cast<float>(tl.x), static_cast<float>(tl.y), static_cast<float>(tr.x),
      static_cast<float>(tr.y), static_cast<float>(br.x), static_cast<float>(br.y),
      static_cast<float>(bl.x), static_cast<float>(bl.y));
  TBitMatrix image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = static_cast<float>(x) + 0.5f;
      float v = static_cast<float>(y) + 0.5f;
      toSquare->transformPoint(u, v);
      const double column = u * kModules;
      const double row = v * kModules;
      bool dark = false;
      if (column >= 0 && column < kModules && row >= 0 && row < kModules)
        dark = darkModule(static_cast<int>(column), static_cast<int>(row));
      else if (c.darkBoxBeside)
        dark = column >= kModules + 2 && column < kModules + 6 && row >= 3 && row < kModules - 3;
      if (dark)
        image.setBit(x, y, true);
    }
  return image;
}

double distance(const TPointD &a, const TPointD &b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The module size at the far corner, the finer end of the symbol.
double farModule(const TKeystoneCase &c) {
  return std::min(distance(c.corners[2], c.corners[1]), distance(c.corners[2], c.corners[3])) /
         kModules;
}

class DmKeystoneOutline : public ::testing::TestWithParam<TKeystoneCase> {};

TEST_P(DmKeystoneOutline, FindsTheFourCorners) {
  const TKeystoneCase &c = GetParam();
  const TBitMatrix image = Picture(c);
  const TView view{&image, false};
  const auto &[bl, br, tr, tl] = c.corners;
  // The L's ends as the area search gives them: a pixel or so off.
  const auto outline = keystoneOutline(view, plus(bl, {-1.0, 1.0}), plus(tl, {0.5, -1.0}),
                                       plus(br, {1.0, 0.5}));
  ASSERT_TRUE(outline.has_value());
  const double tolerance = 0.5 * farModule(c);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_LE(distance((*outline)[i], c.corners[i]), tolerance) << "corner " << i;
}

TEST_P(DmKeystoneOutline, OutlineFittedFromOutside) {
  const TKeystoneCase &c = GetParam();
  const TBitMatrix image = Picture(c);
  const TView view{&image, false};
  const auto &[bl, br, tr, tl] = c.corners;
  const auto fitted = fittedOutline(view, plus(bl, {-1.0, 1.0}), plus(tl, {0.5, -1.0}),
                                    plus(br, {1.0, 0.5}));
  const bool found = fitted && distance((*fitted)[2], tr) <= 0.5 * farModule(c);
  EXPECT_EQ(found, !c.fittedMisses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmKeystoneOutline,
    ::testing::Values(
        // The far sides shorter than the L's arms, leaning in by about 9
        // (right) and 12 (top) degrees against them.
        TKeystoneCase{"FarSidesShorter",
                      {TPointD{40, 280}, TPointD{270, 255}, TPointD{255, 60}, TPointD{60, 40}},
                      false, true},
        TKeystoneCase{"FarSidesShorterDarkBoxBeside",
                      {TPointD{40, 280}, TPointD{270, 255}, TPointD{255, 60}, TPointD{60, 40}},
                      true, true},
        // The far sides longer, leaning out by about 9 and 10 degrees: the
        // outline fitted from outside finds this one too.
        TKeystoneCase{"FarSidesLongerDarkBoxBeside",
                      {TPointD{60, 250}, TPointD{225, 265}, TPointD{240, 55}, TPointD{45, 70}},
                      true, false}),
    [](const ::testing::TestParamInfo<TKeystoneCase> &info) {
      return std::string(info.param.name);
    });

} // namespace
