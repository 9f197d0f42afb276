// QR detector: the sampled module grid must equal the grid that was drawn,
// whatever the version, size, rotation, mirror and perspective; the points
// must be where the renderer put the patterns; pictures without a symbol give
// no result.

#include "QrLocateFixture.h"

#include "BitMatrixConversion.h"
#include "CameraFrame.h"
#include "Common/PerspectiveTransform.h"
#include "ImageEffects.h"
#include "QrCode/Internal/AlignmentPatternFinder.h"
#include "QrCode/Internal/Detector.h"
#include "QrCode/Internal/FinderPattern.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;
using namespace ruvqr::testsupport;
using qrlocate::TCorner;

// Mismatching modules between a sampled matrix and the drawn grid; with
// `transposed` the matrix is compared with the grid's mirror image about its
// main diagonal (what a left-right mirrored symbol samples into).
int Mismatches(const TBitMatrix &bits, const TModuleGrid &grid, bool transposed) {
  if (bits.width() != grid.Width() || bits.height() != grid.Rows()) {
    return -1;
  }
  int mismatches = 0;
  for (int y = 0; y < grid.Rows(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const bool drawn = transposed ? grid.Get(y, x) : grid.Get(x, y);
      mismatches += bits.getBit(x, y) != drawn ? 1 : 0;
    }
  }
  return mismatches;
}

TModuleGrid QrGrid(int version, const std::string &text = "DETECTOR") {
  TEncodeOptions encode;
  encode.qrVersion = version;
  return EncodeSymbol(TSymbology::QrCode, text, encode);
}

TRenderOptions FramedOptions(const TModuleGrid &grid, double moduleSize) {
  TRenderOptions options;
  options.moduleSize = moduleSize;
  const double diagonal = (grid.Width() + 8) * moduleSize * 1.45;
  options.frameWidth = options.frameHeight = static_cast<int>(diagonal) + 16;
  return options;
}

// --------------------------------------------------- every version, upright

TEST(DetectorVersions, SamplesTheDrawnGridForEveryVersion) {
  for (int version = 1; version <= 40; ++version) {
    const TModuleGrid grid = QrGrid(version);
    const double moduleSize = version <= 20 ? 3.0 : 2.0;
    TRenderOptions options;
    options.moduleSize = moduleSize;
    const TRenderedSymbol rendered = RenderGrid(grid, options);
    const TBitMatrix bits = qrlocate::Threshold(rendered.image);

    TDetector detector(bits);
    const auto result = detector.detect();
    ASSERT_NE(result, nullptr) << "version " << version;
    EXPECT_EQ(Mismatches(result->bits(), grid, false), 0) << "version " << version;
    // The alignment pattern is used from version 2 on.
    ASSERT_EQ(result->points().size(), version == 1 ? 3u : 4u) << "version " << version;
    if (version > 1) {
      const TPointF expected = qrlocate::AlignmentCentre(rendered.placement);
      EXPECT_LT(qrlocate::Distance(*result->points()[3], expected), 0.5 * moduleSize)
          << "version " << version << ": " << qrlocate::Describe(*result->points()[3], expected);
    }
  }
}

// ---------------------------------------- fractional module sizes

// At a fractional module size the finder patterns are a pixel narrower or
// wider than 7 modules, and on large symbols the centre distance divided by
// that module size misses the dimension by a module or two. Symbols of
// version 7 and up state their version, which settles it.
TEST(DetectorVersions, FractionalModuleSizesStillGiveTheRightDimension) {
  struct TCase {
    int version;
    double moduleSize;
    double rotation;
  };
  const TCase cases[] = {{2, 2.5, 0},  {5, 3.3, 0},  {6, 2.7, 0},    {7, 2.6, 0},
                         {11, 2.5, 0}, {16, 2.4, 0}, {20, 3.3, 0},   {25, 3.0, 30},
                         {32, 2.6, 0}, {40, 2.3, 0}, {14, 3.0, 17.0}};
  for (const auto &c : cases) {
    const TModuleGrid grid = QrGrid(c.version, "FRACTIONAL");
    TRenderOptions options = FramedOptions(grid, c.moduleSize);
    options.rotation = c.rotation;
    const TBitMatrix bits = qrlocate::Threshold(RenderGrid(grid, options).image);
    TDetector detector(bits);
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    const auto result = detector.detect(&hints);
    ASSERT_NE(result, nullptr) << "version " << c.version << " at " << c.moduleSize;
    EXPECT_EQ(result->bits().width(), grid.Width()) << "version " << c.version;
    EXPECT_EQ(Mismatches(result->bits(), grid, false), 0)
        << "version " << c.version << " at " << c.moduleSize;
  }
}

// ------------------------------------------------------- distorted symbols

struct TGeometryCase {
  std::string name;
  int version;
  double moduleSize;
  double rotation;
  bool mirror;
  double perspective;
  double blur;
};

std::string GeometryName(const testing::TestParamInfo<TGeometryCase> &info) {
  return info.param.name;
}
void PrintTo(const TGeometryCase &c, std::ostream *os) {
  *os << c.name;
}

class DetectorGeometry : public testing::TestWithParam<TGeometryCase> {};

TEST_P(DetectorGeometry, SamplesTheDrawnGridAndReportsThePatterns) {
  const TGeometryCase &c = GetParam();
  const TModuleGrid grid = QrGrid(c.version, "GEOMETRY " + c.name);
  TRenderOptions options = FramedOptions(grid, c.moduleSize);
  options.rotation = c.rotation;
  options.mirror = c.mirror;
  const double p = c.perspective;
  options.cornerShift = {TPointF{0, 0}, TPointF{-p, p / 2}, TPointF{-p, -p / 2}, TPointF{0, 0}};
  options.blurSigma = c.blur;
  const TRenderedSymbol rendered = RenderGrid(grid, options);
  const TBitMatrix bits =
      c.blur > 0 ? qrlocate::BinariseHybrid(rendered.image) : qrlocate::Threshold(rendered.image);

  TResultPointArray reported;
  auto hints = TDecodeHints{
      {TDecodeHintType::TRY_HARDER, std::monostate{}},
      {TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
       std::make_shared<TResultPointEventObject>(
           [&](const std::shared_ptr<IResultPoint> &point) { reported.push_back(point); })}};
  TDetector detector(bits);
  const auto result = detector.detect(&hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Mismatches(result->bits(), grid, c.mirror), 0) << result->bits().ToString();

  const TCorner bottomLeft = c.mirror ? TCorner::TopRight : TCorner::BottomLeft;
  const TCorner topRight = c.mirror ? TCorner::BottomLeft : TCorner::TopRight;
  const auto &points = result->points();
  ASSERT_EQ(points.size(), c.version == 1 ? 3u : 4u);
  const TPointF expected[] = {qrlocate::FinderCentre(rendered.placement, bottomLeft),
                              qrlocate::FinderCentre(rendered.placement, TCorner::TopLeft),
                              qrlocate::FinderCentre(rendered.placement, topRight),
                              qrlocate::AlignmentCentre(rendered.placement)};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_LT(qrlocate::Distance(*points[i], expected[i]), 0.6 * c.moduleSize)
        << "point " << i << ": " << qrlocate::Describe(*points[i], expected[i]);
    // Every point of the result was announced through the callback first.
    const bool announced = std::any_of(reported.begin(), reported.end(), [&](const auto &r) {
      return qrlocate::Distance(*r, {points[i]->x(), points[i]->y()}) < 1.5 * c.moduleSize;
    });
    EXPECT_TRUE(announced) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Distortions, DetectorGeometry,
                         testing::Values(TGeometryCase{"v1_m2", 1, 2.0, 0, false, 0, 0},
                                         TGeometryCase{"v2_r90", 2, 4.0, 90, false, 0, 0},
                                         TGeometryCase{"v3_r180", 3, 4.0, 180, false, 0, 0},
                                         TGeometryCase{"v4_r270", 4, 3.0, 270, false, 0, 0},
                                         TGeometryCase{"v5_r12", 5, 4.0, 12, false, 0, 0},
                                         TGeometryCase{"v6_r37", 6, 4.0, 37, false, 0, 0},
                                         TGeometryCase{"v7_r45", 7, 4.0, 45, false, 0, 0},
                                         TGeometryCase{"v8_r200", 8, 4.0, 200, false, 0, 0},
                                         TGeometryCase{"v2_mirror", 2, 4.0, 0, true, 0, 0},
                                         TGeometryCase{"v9_mirror_r70", 9, 4.0, 70, true, 0, 0},
                                         TGeometryCase{"v4_perspective", 4, 4.0, 0, false, 14, 0},
                                         TGeometryCase{"v10_perspective_r20", 10, 4.0, 20, false,
                                                       16, 0},
                                         TGeometryCase{"v15_r8", 15, 3.0, 8, false, 0, 0},
                                         TGeometryCase{"v25_r30", 25, 3.0, 30, false, 0, 0},
                                         TGeometryCase{"v40_r3", 40, 3.0, 3, false, 0, 0},
                                         TGeometryCase{"v3_blur", 3, 5.0, 0, false, 0, 1.0},
                                         TGeometryCase{"v6_blur_r25", 6, 5.0, 25, false, 6, 0.8}),
                         GeometryName);

// -------------------------------- symbols without an alignment pattern

// Version 1 has no alignment pattern, and a symbol whose pattern is damaged
// has none to offer: the three finder centres alone misplace the far corner
// of a slanted symbol. Its corner is traced from the finder edges instead.
TEST(DetectorWithoutAlignment, SlantedSymbolsSampleExactly) {
  struct TCase {
    const char *name;
    int version;
    bool blotAlignment;
    double rotation;
    bool mirror;
    TPointF topLeftShift, topRightShift, bottomRightShift;
    double moduleSize = 5.0;
  };
  const TCase cases[] = {
      {"v1 top narrower 8%", 1, false, 0, false, {7, 0}, {-7, 0}, {0, 0}},
      {"v1 top narrower 14%", 1, false, 0, false, {12, 0}, {-12, 0}, {0, 0}},
      {"v1 right narrower, turned", 1, false, 25, false, {0, 0}, {0, 9}, {0, -9}},
      {"v1 mirrored, turned", 1, false, 160, true, {8, 0}, {-8, 0}, {0, 0}},
      {"v1 bottom narrower", 1, false, 290, false, {0, 0}, {0, 0}, {-10, 0}},
      {"v2 alignment pattern wiped", 2, true, 12, false, {9, 0}, {-9, 0}, {0, 0}},
      // At 45 degrees a row crosses the alignment pattern's modules sqrt(2)
      // times as long as the module size: the search expects that, and finds
      // the pattern where the traced corner puts it.
      {"v2 at 45 degrees, slanted", 2, false, 45, false, {4.9, 0}, {-4.9, 0}, {0, 0}, 6.0},
  };
  for (const auto &c : cases) {
    TModuleGrid grid = QrGrid(c.version, "SLANT");
    if (c.blotAlignment) {
      const int centre = grid.Width() - 7;
      for (int y = centre - 2; y <= centre + 2; ++y) {
        for (int x = centre - 2; x <= centre + 2; ++x) {
          grid.Set(x, y, false);
        }
      }
    }
    TRenderOptions options = FramedOptions(grid, c.moduleSize);
    options.rotation = c.rotation;
    options.mirror = c.mirror;
    const TPointF bottomLeftShift{-c.bottomRightShift.x, c.bottomRightShift.y};
    options.cornerShift = {c.topLeftShift, c.topRightShift, c.bottomRightShift,
                           c.bottomRightShift.x != 0 ? bottomLeftShift : TPointF{0, 0}};
    const TRenderedSymbol rendered = RenderGrid(grid, options);
    const TBitMatrix bits = qrlocate::Threshold(rendered.image);
    TDetector detector(bits);
    const auto result = detector.detect();
    ASSERT_NE(result, nullptr) << c.name;
    if (c.version == 1 || c.blotAlignment) {
      EXPECT_EQ(result->points().size(), 3u) << c.name;
    } else {
      // The alignment pattern, found where it was drawn.
      ASSERT_EQ(result->points().size(), 4u) << c.name;
      const double at = grid.Width() - 6.5;
      const TPointF drawn = rendered.placement.ModuleToImage(at, at);
      EXPECT_LT(std::hypot(result->points()[3]->x() - drawn.x, result->points()[3]->y() - drawn.y),
                c.moduleSize)
          << c.name;
    }
    EXPECT_EQ(Mismatches(result->bits(), grid, c.mirror), 0) << c.name;
  }
}

// ------------------------------------------- symbol in a camera frame crop

TEST(DetectorCameraFrame, SamplesTheSymbolInTheWindowsCrop) {
  for (const double moduleSize : {3.0, 3.5, 4.0}) {
    TEncodeOptions encode;
    encode.qrVersion = 4;
    const std::string text = "camera crop " + std::to_string(moduleSize);
    const TRenderedSymbol frame =
        MakeCameraFrame(TSymbology::QrCode, text, moduleSize, std::nullopt, encode);
    const TBitMatrix bits = qrlocate::BinariseHybrid(CropCentreSquare(frame.image));
    TDetector detector(bits);
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    const auto result = detector.detect(&hints);
    ASSERT_NE(result, nullptr) << moduleSize;
    EXPECT_EQ(Mismatches(result->bits(), QrGrid(4, text), false), 0) << moduleSize;
  }
}

// ------------------------------------------------ symbol near the border

// A turned symbol whose finder centres lie close to the picture's border:
// the run measured away from the other pattern is cut by the border.
TEST(DetectorNearBorder, TurnedSymbolTouchingTheBorderKeepsItsDimension) {
  for (const double rotation : {20.0, 30.0, -25.0}) {
    const TModuleGrid grid = QrGrid(4, "BORDER");
    TRenderOptions options;
    options.moduleSize = 4.0;
    options.rotation = rotation;
    options.quietZone = 1;
    // Just big enough for the turned symbol: the finders are a few modules
    // from the edges.
    const double half =
        (grid.Width() / 2.0 + 1.0) * 4.0 *
        (std::fabs(std::cos(rotation * M_PI / 180)) + std::fabs(std::sin(rotation * M_PI / 180)));
    options.frameWidth = options.frameHeight = static_cast<int>(2 * half) + 2;
    const TRenderedSymbol rendered = RenderGrid(grid, options);
    const TBitMatrix bits = qrlocate::Threshold(rendered.image);
    TDetector detector(bits);
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    const auto result = detector.detect(&hints);
    ASSERT_NE(result, nullptr) << rotation;
    EXPECT_EQ(Mismatches(result->bits(), grid, false), 0) << rotation;
  }
}

// ------------------------------------------------------ dimension estimate

TEST(DetectorDimension, CentreDistancesRoundToTheNearestLegalDimension) {
  struct TCase {
    float acrossTop, down; // centre distances in module sizes
    std::int32_t dimension;
  };
  const TCase cases[] = {
      {14.0f, 14.0f, 21},    // version 1
      {12.5f, 13.5f, 21},    // halves to even: 12 + 14 = 26 >> 1 = 13, + 7 = 20 -> 21
      {13.5f, 13.5f, 21},    // 14 + 14: 21
      {18.0f, 18.0f, 25},    // version 2
      {20.0f, 21.0f, 27},    // 3 mod 4: no version follows
      {22.0f, 22.0f, 29},    // version 3
      {19.4f, 18.6f, 25},    // 19 + 19 >> 1 = 19, + 7 = 26 -> 25
      {170.0f, 170.0f, 177}, // version 40
  };
  for (const auto &c : cases) {
    const float moduleSize = 3.0f;
    const TResultPoint topLeft(10.0f, 10.0f);
    const TResultPoint topRight(10.0f + c.acrossTop * moduleSize, 10.0f);
    const TResultPoint bottomLeft(10.0f, 10.0f + c.down * moduleSize);
    EXPECT_EQ(TDetector::dimensionFromFinders(topLeft, topRight, bottomLeft, moduleSize),
              c.dimension)
        << c.acrossTop << " x " << c.down;
  }
}

TEST(DetectorDimension, NearDimensionsAreTheLegalNeighbours) {
  struct TCase {
    std::int32_t estimate;
    std::vector<std::int32_t> near;
  };
  const TCase cases[] = {
      {39, {37, 41}}, // between versions 5 and 6
      {27, {25, 29}}, // between versions 2 and 3
      {33, {29, 37}}, // version 4: versions 3 and 5
      {21, {25}},     // version 1 has none below
      {177, {173}},   // version 40 has none above
      {175, {173, 177}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TDetector::dimensionsNear(c.estimate), c.near) << c.estimate;
  }
}

// A detector whose module size comes out 6 % too large, as blur can make
// it: the finder centres of a version 6 symbol (41 modules) are then 32
// modules apart instead of 34, a dimension of 39 that no version has.
class TOverestimatingDetector : public TDetector {
public:
  using TDetector::TDetector;
  float estimateModuleSize(const IResultPoint &topLeft, const IResultPoint &topRight,
                           const IResultPoint &bottomLeft) override {
    return TDetector::estimateModuleSize(topLeft, topRight, bottomLeft) * 1.06f;
  }
};

TEST(DetectorDimension, AnotherDimensionSamplesTheDrawnGrid) {
  const TModuleGrid grid = QrGrid(6);
  TRenderOptions options = FramedOptions(grid, 3.0);
  options.rotation = 10.0;
  const TRenderedSymbol rendered = RenderGrid(grid, options);
  const TBitMatrix bits = qrlocate::Threshold(rendered.image);
  TOverestimatingDetector detector(bits);
  EXPECT_EQ(detector.detect(), nullptr);
  EXPECT_EQ(detector.lastTransform(), nullptr);
  ASSERT_EQ(detector.firstTriple().size(), 3u);
  const TFinderPatternInfo info(detector.firstTriple());
  EXPECT_EQ(detector.estimatedDimension(info), 39);

  const auto result = detector.detectWithDimension(info, 41);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Mismatches(result->bits(), grid, false), 0);
  // The grid sampled is the one lastTransform() maps: the top-left finder
  // centre lands where it was drawn.
  ASSERT_NE(detector.lastTransform(), nullptr);
  float x = 3.5f;
  float y = 3.5f;
  detector.lastTransform()->transformPoint(x, y);
  const TPointF drawn = rendered.placement.ModuleToImage(3.5, 3.5);
  EXPECT_NEAR(x, drawn.x, 1.0);
  EXPECT_NEAR(y, drawn.y, 1.0);
}

// ------------------------------------------------------ alignment search

TModuleGrid AlignmentPatternGrid() {
  auto grid = TModuleGrid::FromStrings({"#####", "#...#", "#.#.#", "#...#", "#####"});
  grid.SetDefaultQuietZone(1);
  return grid;
}

TEST(AlignmentSearch, FindsThePatternInItsWindow) {
  struct TCase {
    double moduleSize, centreX, centreY;
    int left, top, width, height; // window
    bool found;
  };
  const TCase cases[] = {
      {4.0, 50.0, 50.0, 30, 30, 40, 40, true}, // window centred on it
      {4.0, 50.0, 50.0, 35, 44, 40, 40, true}, // pattern near the window's top
      {3.0, 41.5, 60.5, 20, 40, 45, 45, true},
      {4.0, 50.0, 50.0, 70, 70, 25, 25, false}, // window misses it
  };
  for (const auto &c : cases) {
    TBitmap image(100, 100);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        image.SetPixel(x, y, 0xFFFFFF);
      }
    }
    TRenderOptions options;
    options.moduleSize = c.moduleSize;
    options.centre = TPointF{c.centreX, c.centreY};
    DrawGrid(image, AlignmentPatternGrid(), options);
    const TBitMatrix bits = qrlocate::Threshold(image);
    int announced = 0;
    TAlignmentPatternFinder finder(bits, c.left, c.top, c.width, c.height,
                                   static_cast<float>(c.moduleSize),
                                   [&](const std::shared_ptr<IResultPoint> &) { ++announced; });
    const auto pattern = finder.find();
    if (!c.found) {
      EXPECT_EQ(pattern, nullptr);
      continue;
    }
    ASSERT_NE(pattern, nullptr) << c.centreX << "," << c.centreY;
    EXPECT_NEAR(pattern->x(), c.centreX, 0.5);
    EXPECT_NEAR(pattern->y(), c.centreY, 0.5);
    EXPECT_NEAR(pattern->estimatedModuleSize(), c.moduleSize, 0.5);
    EXPECT_GE(announced, 1);
  }
}

// A window one row high sees the pattern once: that single sighting is still
// the answer.
TEST(AlignmentSearch, PatternSeenOnceIsReturned) {
  TBitmap image(100, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      image.SetPixel(x, y, 0xFFFFFF);
    }
  }
  TRenderOptions options;
  options.moduleSize = 4.0;
  options.centre = TPointF{50.0, 50.0};
  DrawGrid(image, AlignmentPatternGrid(), options);
  const TBitMatrix bits = qrlocate::Threshold(image);
  TAlignmentPatternFinder finder(bits, 30, 50, 40, 1, 4.0f, nullptr);
  const auto pattern = finder.find();
  ASSERT_NE(pattern, nullptr);
  EXPECT_FLOAT_EQ(pattern->x(), 50.0f);
  EXPECT_FLOAT_EQ(pattern->y(), 50.0f);
}

// ------------------------------------------------------------ no symbol

TEST(DetectorDegenerate, PicturesWithoutASymbolGiveNoResult) {
  struct TCase {
    std::string name;
    TBitmap image;
  };
  std::vector<TCase> cases;
  cases.push_back({"blank", qrlocate::WhiteFrame(160, 120)});
  cases.push_back({"noise", testsupport::NoiseFrame(300, 300, 1, 11)});
  {
    TBitmap one = qrlocate::WhiteFrame(200, 200);
    qrlocate::DrawFinderPattern(one, 6.0, 100.0, 100.0);
    cases.push_back({"single finder pattern", one});
  }
  {
    // Centres only 10 modules apart: a "symbol" of 17 modules, smaller than
    // version 1.
    TBitmap close = qrlocate::WhiteFrame(200, 200);
    qrlocate::DrawFinderPattern(close, 4.0, 60.0, 60.0);
    qrlocate::DrawFinderPattern(close, 4.0, 100.0, 60.0);
    qrlocate::DrawFinderPattern(close, 4.0, 60.0, 100.0);
    cases.push_back({"patterns too close", close});
  }
  {
    // 20 and 21 modules apart: 27 modules, not a QR dimension.
    TBitmap odd = qrlocate::WhiteFrame(300, 300);
    qrlocate::DrawFinderPattern(odd, 4.0, 60.0, 60.0);
    qrlocate::DrawFinderPattern(odd, 4.0, 140.0, 60.0);
    qrlocate::DrawFinderPattern(odd, 4.0, 60.0, 144.0);
    cases.push_back({"dimension 3 mod 4", odd});
  }
  {
    // Three patterns whose implied fourth corner lies below the picture.
    TBitmap outside = qrlocate::WhiteFrame(200, 150);
    qrlocate::DrawFinderPattern(outside, 3.0, 20.0, 100.0);
    qrlocate::DrawFinderPattern(outside, 3.0, 100.0, 20.0);
    qrlocate::DrawFinderPattern(outside, 3.0, 180.0, 100.0);
    cases.push_back({"grid leaves the picture", outside});
  }
  for (const auto &c : cases) {
    const TBitMatrix bits = qrlocate::Threshold(c.image);
    for (const bool tryHarder : {false, true}) {
      TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
      TDetector detector(bits);
      EXPECT_EQ(detector.detect(tryHarder ? &hints : nullptr), nullptr) << c.name;
    }
  }
}

// Random module matrices and random pictures: whatever comes out, nothing
// crashes and a result always carries a legal square grid.
TEST(DetectorDegenerate, RandomPicturesNeverBreakIt) {
  std::mt19937 random(2024);
  for (int round = 0; round < 60; ++round) {
    const int width = 20 + static_cast<int>(random() % 200);
    const int height = 20 + static_cast<int>(random() % 200);
    const int blob = 1 + static_cast<int>(random() % 6);
    const TBitMatrix bits =
        testsupport::ThresholdBitmap(testsupport::NoiseFrame(width, height, blob, random()));
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    TDetector detector(bits);
    const auto result = detector.detect(&hints);
    if (result) {
      EXPECT_EQ(result->bits().width(), result->bits().height());
      EXPECT_EQ(result->bits().width() % 4, 1);
      EXPECT_GE(result->points().size(), 3u);
    }
  }
}

} // namespace
