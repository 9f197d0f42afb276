// Module grid read from grey levels: a small blurred symbol whose grid is
// known reads (nearly) as drawn, more closely than a binarized picture
// sampled at the same points; its timing patterns show for the grid's own
// dimension and not for a wrong one.

#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"
#include "HybridBinarizer.h"
#include "ImageEffects.h"
#include "QrCode/Internal/ModuleLevelSampler.h"
#include "RGBLuminanceSource.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;
using namespace ruvqr::testsupport;

int Mismatches(const TBitMatrix &bits, const TModuleGrid &grid) {
  int mismatches = 0;
  for (int y = 0; y < grid.Rows(); ++y)
    for (int x = 0; x < grid.Width(); ++x)
      mismatches += bits.getBit(x, y) != grid.Get(x, y) ? 1 : 0;
  return mismatches;
}

// Module space of a `dimension` grid onto the drawn symbol's corners.
std::unique_ptr<Common::TPerspectiveTransform> DrawnGrid(const TSymbolPlacement &placement,
                                                         int dimension) {
  const auto d = static_cast<float>(dimension);
  const auto &c = placement.corners;
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, d, 0.0f, d, d, 0.0f, d, static_cast<float>(c[0].x), static_cast<float>(c[0].y),
      static_cast<float>(c[1].x), static_cast<float>(c[1].y), static_cast<float>(c[2].x),
      static_cast<float>(c[2].y), static_cast<float>(c[3].x), static_cast<float>(c[3].y));
}

struct TBlurredCase {
  const char *name;
  int version;
  double moduleSize;
  double blur;
  double rotation;
};

void PrintTo(const TBlurredCase &c, std::ostream *os) {
  *os << c.name;
}

class ModuleLevels : public testing::TestWithParam<TBlurredCase> {};

TEST_P(ModuleLevels, ReadTheDrawnGridCloserThanTheBinarizedPicture) {
  const TBlurredCase &c = GetParam();
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "MODULE LEVELS", encode);
  TRenderOptions o;
  o.moduleSize = c.moduleSize;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.dark = Grey(60);
  o.light = Grey(200);
  o.background = Grey(200);
  o.frameWidth = o.frameHeight = 160;
  const TRenderedSymbol rendered = RenderGrid(grid, o);
  TBitmap image = rendered.image;
  BlurBitmap(image, c.blur);
  const auto source = TRGBLuminanceSource::CreateFromBitmap(image, image.Width(), image.Height());
  const int dimension = grid.Width();
  const auto transform = DrawnGrid(rendered.placement, dimension);

  TModuleLevelSampler levels(*source, dimension, *transform);
  EXPECT_TRUE(levels.showsTimingPatterns());
  const auto plain = levels.bits(0.0f);
  const auto unbled = levels.bits(1.0f);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(unbled, nullptr);

  THybridBinarizer binarizer(source);
  const auto binarized =
      Common::sampleGrid(*binarizer.BlackMatrix(), dimension, dimension, *transform);
  ASSERT_NE(binarized, nullptr);
  const int binarizedMismatches = Mismatches(*binarized, grid);
  // Taking the neighbours' bleeding back reads a blurred grid best, with a
  // quarter of the binarized picture's errors at most.
  const int unbledMismatches = Mismatches(*unbled, grid);
  EXPECT_LE(unbledMismatches, Mismatches(*plain, grid));
  EXPECT_LE(4 * unbledMismatches, binarizedMismatches)
      << unbledMismatches << " against " << binarizedMismatches;

  // A grid a version too large over the same corners: its timing
  // patterns do not show.
  const auto tooLarge = DrawnGrid(rendered.placement, dimension + 4);
  TModuleLevelSampler wrong(*source, dimension + 4, *tooLarge);
  EXPECT_FALSE(wrong.showsTimingPatterns());
}

INSTANTIATE_TEST_SUITE_P(Blurred, ModuleLevels,
                         testing::Values(TBlurredCase{"Version2At2px", 2, 2.0, 1.0, 0.0},
                                         TBlurredCase{"Version4At2_3pxTurned", 4, 2.3, 1.1, 20.0},
                                         TBlurredCase{"Version6At2_5px", 6, 2.5, 1.3, 5.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ModuleLevels, GridLeavingThePictureGivesNothing) {
  TEncodeOptions encode;
  encode.qrVersion = 1;
  const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "EDGE", encode);
  TRenderOptions o;
  o.moduleSize = 3.0;
  TBitmap image = RenderGrid(grid, o).image;
  const auto source = TRGBLuminanceSource::CreateFromBitmap(image, image.Width(), image.Height());
  // Module space shifted so that the last columns lie beyond the right edge.
  const float side = static_cast<float>(image.Width());
  const auto transform = Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      0.0f, 0.0f, 21.0f, 0.0f, 21.0f, 21.0f, 0.0f, 21.0f, side / 2.0f, 0.0f, side * 1.5f, 0.0f,
      side * 1.5f, side, side / 2.0f, side);
  TModuleLevelSampler levels(*source, 21, *transform);
  EXPECT_EQ(levels.bits(0.0f), nullptr);
  EXPECT_LT(levels.level(20, 0), 0.0f);
  EXPECT_GE(levels.level(0, 0), 0.0f);
}

} // namespace
