// Finder pattern search: the ratio test, merging of sightings, the choice and
// order of the three centres, and the search on rendered symbols.

#include "QrLocateFixture.h"

#include "CameraFrame.h"
#include "Exceptions.h"
#include "ImageEffects.h"
#include "QrCode/Internal/FinderPattern.h"
#include "QrCode/Internal/FinderPatternFinder.h"
#include "QrCode/Internal/FinderPatternInfo.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;
using namespace ruvqr::testsupport;
using qrlocate::TCorner;

// ---------------------------------------------------------------- ratio test

struct TRatioCase {
  TFinderPatternFinder::TStateCount counts;
  bool passes;
};

TEST(FinderRatioTest, AcceptsOneOneThreeOneOneWithinHalfAModule) {
  const std::vector<TRatioCase> cases = {
      {{1, 1, 3, 1, 1}, true},                            // smallest possible pattern
      {{2, 2, 6, 2, 2}, true},  {{1, 1, 2, 1, 1}, false}, // total 6: too small whatever the shape
      {{0, 2, 6, 2, 2}, false},                           // a missing run
      {{2, 2, 4, 3, 3}, false},                           // |512 - 768| = 256 is not below 256
      {{2, 2, 6, 2, 3}, true},  // total 15: every run within 274 of its share
      {{4, 4, 4, 4, 4}, false}, // centre too thin
      {{3, 3, 9, 3, 3}, true},  {{3, 1, 9, 3, 3}, false}, // one white ring much too thin
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TFinderPatternFinder::hasFinderRatios(c.counts), c.passes)
        << c.counts[0] << "," << c.counts[1] << "," << c.counts[2] << "," << c.counts[3] << ","
        << c.counts[4];
  }
}

// ------------------------------------------------------- merging sightings

TEST(FinderPatternMerge, RepeatedSightingsAverageIntoOneCandidate) {
  auto pattern = TFinderPatternHelpers::CreateFinderPattern(10.0f, 20.0f, 4.0f);
  ASSERT_TRUE(pattern->matchesCentre(4.0f, 21.0f, 12.0f));
  pattern = pattern->averagedWith(21.0f, 12.0f, 5.0f);
  pattern = pattern->averagedWith(22.0f, 11.0f, 6.0f);
  EXPECT_EQ(pattern->count(), 3);
  EXPECT_FLOAT_EQ(pattern->x(), 11.0f);
  EXPECT_FLOAT_EQ(pattern->y(), 21.0f);
  EXPECT_FLOAT_EQ(pattern->estimatedModuleSize(), 5.0f);

  // Sightings more than one module away, or of a very different size, are
  // other patterns.
  EXPECT_FALSE(pattern->matchesCentre(5.0f, 21.0f, 16.5f));
  EXPECT_FALSE(pattern->matchesCentre(5.0f, 26.5f, 11.0f));
  EXPECT_FALSE(pattern->matchesCentre(10.5f, 21.0f, 11.0f)); // 5.5 off, more than 5
  EXPECT_TRUE(pattern->matchesCentre(10.0f, 21.0f, 11.0f));  // 5 off, not more than 5
}

// ------------------------------------------------------------ ordering three

TEST(FinderOrder, CornerOppositeLongestSideIsTopLeftAndTurnIsPositive) {
  struct TCase {
    std::vector<std::pair<float, float>> input;
    std::pair<float, float> bottomLeft, topLeft, topRight;
  };
  const std::vector<TCase> cases = {
      // upright, in every input order
      {{{0, 0}, {100, 0}, {0, 100}}, {0, 100}, {0, 0}, {100, 0}},
      {{{100, 0}, {0, 100}, {0, 0}}, {0, 100}, {0, 0}, {100, 0}},
      {{{0, 100}, {0, 0}, {100, 0}}, {0, 100}, {0, 0}, {100, 0}},
      // turned 90 degrees clockwise: top-left now at the top right
      {{{100, 0}, {100, 100}, {0, 0}}, {0, 0}, {100, 0}, {100, 100}},
      // left-right mirror image: bottom-left and top-right come out exchanged
      // relative to the printed symbol
      {{{100, 0}, {0, 0}, {100, 100}}, {0, 0}, {100, 0}, {100, 100}},
  };
  for (const auto &c : cases) {
    TFinderPatternArray patterns;
    for (const auto &[x, y] : c.input) {
      patterns.push_back(TFinderPatternHelpers::CreateFinderPattern(x, y, 1.0f));
    }
    TFinderPatternHelpers::orderBestPatterns(patterns);
    const TFinderPatternInfo info(patterns);
    EXPECT_EQ(std::make_pair(info.bottomLeft()->x(), info.bottomLeft()->y()), c.bottomLeft);
    EXPECT_EQ(std::make_pair(info.topLeft()->x(), info.topLeft()->y()), c.topLeft);
    EXPECT_EQ(std::make_pair(info.topRight()->x(), info.topRight()->y()), c.topRight);
  }
}

TEST(FinderOrder, RejectsAnythingButThreePatterns) {
  TFinderPatternArray two = {TFinderPatternHelpers::CreateFinderPattern(0, 0, 1),
                             TFinderPatternHelpers::CreateFinderPattern(1, 1, 1)};
  EXPECT_THROW(TFinderPatternHelpers::orderBestPatterns(two), EArgumentException);
  TFinderPatternArray withNull = {two[0], two[1], nullptr};
  EXPECT_THROW(TFinderPatternHelpers::orderBestPatterns(withNull), EArgumentException);
}

// ------------------------------------------------ search on rendered symbols

struct TRenderCase {
  std::string name;
  double moduleSize;
  double rotation;
  bool mirror;
  double perspective; // pixels the top-right / bottom-right corners are pulled in
  int version;
};

std::string CaseName(const testing::TestParamInfo<TRenderCase> &info) {
  return info.param.name;
}
void PrintTo(const TRenderCase &c, std::ostream *os) {
  *os << c.name;
}

// A row crosses a turned square on a longer chord: the module size measured
// along rows grows by 1 / cos of the angle to the nearest axis.
double RowModuleSize(double moduleSize, double rotationDegrees) {
  double folded = std::fmod(std::fabs(rotationDegrees), 90.0);
  if (folded > 45.0) {
    folded = 90.0 - folded;
  }
  return moduleSize / std::cos(folded * 3.14159265358979 / 180.0);
}

class FinderOnRenderedSymbol : public testing::TestWithParam<TRenderCase> {};

TEST_P(FinderOnRenderedSymbol, FindsTheThreeCentresWhereTheyWereDrawn) {
  const TRenderCase &c = GetParam();
  TRenderOptions options;
  options.moduleSize = c.moduleSize;
  options.rotation = c.rotation;
  options.mirror = c.mirror;
  const double p = c.perspective;
  options.cornerShift = {TPointF{0, 0}, TPointF{-p, p / 2}, TPointF{-p, -p / 2}, TPointF{0, 0}};
  const double side = (17 + 4 * c.version + 8) * c.moduleSize * 1.5 + 20;
  options.frameWidth = options.frameHeight = static_cast<int>(side);
  options.background = 0xFFFFFF;
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  const TRenderedSymbol rendered =
      RenderSymbol(TSymbology::QrCode, "FINDER TEST 0123456789", options, encode);
  const TBitMatrix bits = qrlocate::Threshold(rendered.image);

  std::vector<std::shared_ptr<IResultPoint>> reported;
  TFinderPatternFinder finder(
      bits, [&](const std::shared_ptr<IResultPoint> &point) { reported.push_back(point); });
  TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  const auto info = finder.find(&hints);
  ASSERT_NE(info, nullptr);

  // In a mirror image the search cannot tell bottom-left from top-right: it
  // names them by their on-screen arrangement (the decoder retries mirrored).
  const TCorner bottomLeft = c.mirror ? TCorner::TopRight : TCorner::BottomLeft;
  const TCorner topRight = c.mirror ? TCorner::BottomLeft : TCorner::TopRight;
  const double tolerance = 0.5 * c.moduleSize;
  const auto &placement = rendered.placement;
  const struct {
    const char *what;
    const std::shared_ptr<IFinderPattern> &found;
    TPointF expected;
  } checks[] = {
      {"bottomLeft", info->bottomLeft(), qrlocate::FinderCentre(placement, bottomLeft)},
      {"topLeft", info->topLeft(), qrlocate::FinderCentre(placement, TCorner::TopLeft)},
      {"topRight", info->topRight(), qrlocate::FinderCentre(placement, topRight)},
  };
  for (const auto &check : checks) {
    EXPECT_LT(qrlocate::Distance(*check.found, check.expected), tolerance)
        << check.what << ": " << qrlocate::Describe(*check.found, check.expected);
    EXPECT_NEAR(check.found->estimatedModuleSize(), RowModuleSize(c.moduleSize, c.rotation),
                0.25 * c.moduleSize)
        << check.what;
  }
  // Every new candidate was reported once through the callback, and the
  // chosen ones are among them.
  EXPECT_EQ(reported.size(), finder.possibleCenters().size());
  EXPECT_GE(reported.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Geometry, FinderOnRenderedSymbol,
                         testing::Values(TRenderCase{"m2_upright", 2.0, 0, false, 0, 1},
                                         TRenderCase{"m3_upright", 3.0, 0, false, 0, 4},
                                         TRenderCase{"m4_upright", 4.0, 0, false, 0, 2},
                                         TRenderCase{"m7_upright", 7.0, 0, false, 0, 1},
                                         TRenderCase{"m3_5_fractional", 3.5, 0, false, 0, 6},
                                         TRenderCase{"m4_r90", 4.0, 90, false, 0, 3},
                                         TRenderCase{"m4_r180", 4.0, 180, false, 0, 3},
                                         TRenderCase{"m4_r270", 4.0, 270, false, 0, 3},
                                         TRenderCase{"m4_r17", 4.0, 17, false, 0, 3},
                                         TRenderCase{"m5_r33", 5.0, 33, false, 0, 5},
                                         TRenderCase{"m5_r45", 5.0, 45, false, 0, 2},
                                         TRenderCase{"m4_r301", 4.0, 301, false, 0, 7},
                                         TRenderCase{"m4_mirror", 4.0, 0, true, 0, 3},
                                         TRenderCase{"m4_mirror_r120", 4.0, 120, true, 0, 3},
                                         TRenderCase{"m4_perspective", 4.0, 0, false, 12, 4},
                                         TRenderCase{"m4_perspective_r25", 4.0, 25, false, 10, 4},
                                         TRenderCase{"m2_v10", 2.0, 0, false, 0, 10},
                                         TRenderCase{"m3_v25_r10", 3.0, 10, false, 0, 25}),
                         CaseName);

// ------------------------------------------------ a camera frame and its crop

TEST(FinderOnCameraFrame, FindsCentresInTheFrameAndInTheWindowsCrop) {
  TEncodeOptions encode;
  encode.qrVersion = 4;
  const TRenderedSymbol frame =
      MakeCameraFrame(TSymbology::QrCode, "https://example.com/camera", 3.5, std::nullopt, encode);
  const TScanSquare crop = CentreSquare(frame.image.Width(), frame.image.Height());

  struct TView {
    const char *name;
    TBitmap image;
    double dx, dy;
  };
  const TView views[] = {
      {"frame", frame.image, 0, 0},
      {"crop", CropCentreSquare(frame.image), double(crop.left), double(crop.top)}};
  for (const auto &view : views) {
    const TBitMatrix bits = qrlocate::BinariseHybrid(view.image);
    TFinderPatternFinder finder(bits);
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    const auto info = finder.find(&hints);
    ASSERT_NE(info, nullptr) << view.name;
    const auto near = [&](const std::shared_ptr<IFinderPattern> &found, TCorner corner) {
      TPointF expected = qrlocate::FinderCentre(frame.placement, corner);
      expected.x -= view.dx;
      expected.y -= view.dy;
      return qrlocate::Distance(*found, expected) < 0.5 * 3.5;
    };
    EXPECT_TRUE(near(info->bottomLeft(), TCorner::BottomLeft)) << view.name;
    EXPECT_TRUE(near(info->topLeft(), TCorner::TopLeft)) << view.name;
    EXPECT_TRUE(near(info->topRight(), TCorner::TopRight)) << view.name;
  }
}

// ------------------------------------------- small, blurred camera symbols

// At 2 to 3 pixels per module, blur and binarisation leave white rings a
// pixel thinner than half a module allows. Trying harder finds them anyway.
TEST(FinderOnCameraFrame, TryingHarderFindsSmallBlurredPatterns) {
  struct TCase {
    int version;
    double moduleSize;
    double rotation;
    double blur;
    double noise;
  };
  const TCase cases[] = {
      {4, 3.0, 0, 1.0, 10}, {2, 2.5, 0, 0.6, 3}, {1, 2.0, 10, 0.0, 3}, {7, 3.0, 30, 1.0, 3}};
  for (const auto &c : cases) {
    TRenderOptions options = CameraFrameOptions(640, 480, 3);
    options.moduleSize = c.moduleSize;
    options.rotation = c.rotation;
    options.blurSigma = c.blur;
    options.noiseSigma = c.noise;
    TEncodeOptions encode;
    encode.qrVersion = c.version;
    const TRenderedSymbol frame = RenderSymbol(TSymbology::QrCode, "small", options, encode);
    const TScanSquare crop = CentreSquare(640, 480);
    const TBitMatrix bits = qrlocate::BinariseHybrid(CropCentreSquare(frame.image));
    TFinderPatternFinder finder(bits);
    TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
    const auto info = finder.find(&hints);
    ASSERT_NE(info, nullptr) << "version " << c.version << " at " << c.moduleSize;
    const std::pair<const std::shared_ptr<IFinderPattern> &, TCorner> found[] = {
        {info->bottomLeft(), TCorner::BottomLeft},
        {info->topLeft(), TCorner::TopLeft},
        {info->topRight(), TCorner::TopRight}};
    for (const auto &[pattern, corner] : found) {
      const TPointF expected = ToCrop(qrlocate::FinderCentre(frame.placement, corner), crop);
      EXPECT_LT(qrlocate::Distance(*pattern, expected), 0.6 * c.moduleSize)
          << "version " << c.version << ": " << qrlocate::Describe(*pattern, expected);
    }
  }
}

// ---------------------------------------------------------- row sampling

// A version-1 symbol at 2 px per module whose three finder centres (6 rows
// each) all fall between the rows 6, 13, 20, ... that a 1000-row image is
// scanned at by default. Only the every-third-row scan of TRY_HARDER sees them.
TEST(FinderRowSampling, TryHarderScansEveryThirdRow) {
  TRenderOptions options;
  options.moduleSize = 2.0;
  options.frameWidth = 200;
  options.frameHeight = 1000;
  // Module grid top at y = 3: finder centre stones cover rows 7..12 and 35..40.
  options.centre = TPointF{100.0, 3.0 + 21.0};
  TEncodeOptions encode;
  encode.qrVersion = 1;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, "ROWS", options, encode);
  const TBitMatrix bits = qrlocate::Threshold(rendered.image);

  TFinderPatternFinder plain(bits);
  EXPECT_EQ(plain.find(nullptr), nullptr);

  TFinderPatternFinder harder(bits);
  TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  const auto info = harder.find(&hints);
  ASSERT_NE(info, nullptr);
  EXPECT_LT(qrlocate::Distance(*info->topLeft(),
                               qrlocate::FinderCentre(rendered.placement, TCorner::TopLeft)),
            1.0);
}

// ----------------------------------------------------- choosing three centres

TEST(FinderChoice, PatternOfAnotherSizeIsLeftOut) {
  TBitmap image = qrlocate::WhiteFrame(400, 400);
  qrlocate::DrawFinderPattern(image, 4.0, 60.0, 60.0);
  qrlocate::DrawFinderPattern(image, 4.0, 200.0, 60.0);
  qrlocate::DrawFinderPattern(image, 4.0, 60.0, 200.0);
  qrlocate::DrawFinderPattern(image, 12.0, 300.0, 300.0); // a much larger look-alike
  const TBitMatrix bits = qrlocate::Threshold(image);

  TFinderPatternFinder finder(bits);
  TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  const auto info = finder.find(&hints);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(finder.possibleCenters().size(), 3u); // the odd one was dropped
  EXPECT_NEAR(info->topLeft()->x(), 60.0f, 1.0f);
  EXPECT_NEAR(info->topLeft()->y(), 60.0f, 1.0f);
  EXPECT_NEAR(info->topRight()->x(), 200.0f, 1.0f);
  EXPECT_NEAR(info->bottomLeft()->y(), 200.0f, 1.0f);
}

// ---------------------------------------------------------- rows as runs

// Rows are read 32 pixels at a time: patterns that touch either end of a row
// must be seen whatever the width is against the word size (the five runs
// that end at the row's end are looked at after the last column).
TEST(FinderRowRuns, PatternsTouchingEitherEndOfTheRowAreFound) {
  const std::vector<std::string> pattern = {"#######", "#.....#", "#.###.#", "#.###.#",
                                            "#.###.#", "#.....#", "#######"};
  constexpr int kModule = 3;
  constexpr int kSide = 7 * kModule;
  for (const int width : {21, 31, 32, 33, 63, 64, 65, 96, 100}) {
    for (const bool atRight : {false, true}) {
      const int left = atRight ? width - kSide : 0;
      const int top = 6;
      TBitMatrix bits(width, kSide + 12);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          bits.setBit(left + x, top + y, pattern[y / kModule][x / kModule] == '#');
      TFinderPatternFinder finder(bits);
      const auto centres = finder.findAllCandidates(nullptr);
      ASSERT_EQ(centres.size(), 1u) << "width " << width << (atRight ? " right" : " left");
      EXPECT_FLOAT_EQ(centres[0]->x(), static_cast<float>(left) + kSide / 2.0f);
      EXPECT_FLOAT_EQ(centres[0]->y(), static_cast<float>(top) + kSide / 2.0f);
    }
  }
}

// ------------------------------------------------------------ no symbol

TEST(FinderDegenerate, NoThreePatternsMeansNoResult) {
  struct TCase {
    const char *name;
    TBitmap image;
  };
  std::vector<TCase> cases;
  cases.push_back({"blank", qrlocate::WhiteFrame(120, 90)});
  {
    TBitmap black(64, 64);
    cases.push_back({"all black", black});
  }
  cases.push_back({"salt and pepper", testsupport::NoiseFrame(200, 150, 1, 7)});
  {
    TBitmap one = qrlocate::WhiteFrame(150, 150);
    qrlocate::DrawFinderPattern(one, 5.0, 75.0, 75.0);
    cases.push_back({"single pattern", one});
  }
  {
    TBitmap two = qrlocate::WhiteFrame(200, 150);
    qrlocate::DrawFinderPattern(two, 5.0, 50.0, 75.0);
    qrlocate::DrawFinderPattern(two, 5.0, 150.0, 75.0);
    cases.push_back({"two patterns", two});
  }
  {
    TBitmap edge = qrlocate::WhiteFrame(100, 100);
    qrlocate::DrawFinderPattern(edge, 4.0, 14.0, 0.0); // cut by the top edge
    qrlocate::DrawFinderPattern(edge, 4.0, 86.0, 0.0);
    qrlocate::DrawFinderPattern(edge, 4.0, 0.0, 86.0); // cut by the left edge
    cases.push_back({"patterns cut by the border", edge});
  }
  {
    TBitmap tiny(1, 1);
    cases.push_back({"one pixel", tiny});
  }
  for (const auto &c : cases) {
    const TBitMatrix bits = qrlocate::Threshold(c.image);
    for (const bool tryHarder : {false, true}) {
      TFinderPatternFinder finder(bits);
      TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
      EXPECT_EQ(finder.find(tryHarder ? &hints : nullptr), nullptr)
          << c.name << (tryHarder ? " (try harder)" : "");
    }
  }
}

// ------------------------------------------- every candidate, scanned once

// A search that confirmed fewer than two centres went over every row as
// findAllCandidates() does: the detector takes its candidates from that scan
// instead of scanning again, so they must be the same, in the same order.
// A search that skipped rows towards a third pattern keeps none.
TEST(FinderEveryCandidate, FindsScanStandsForTheFullScanUnlessRowsWereSkipped) {
  struct TCase {
    const char *name;
    TBitmap image;
    bool kept;
  };
  std::vector<TCase> cases;
  // Four finder-like spots, each seen once.
  cases.push_back({"noise of two-pixel blocks", testsupport::NoiseFrame(300, 300, 2, 32), true});
  {
    TBitmap one = testsupport::NoiseFrame(200, 150, 3, 11);
    qrlocate::DrawFinderPattern(one, 5.0, 100.0, 75.0);
    cases.push_back({"one pattern on noise", one, true});
  }
  {
    TBitmap symbol = qrlocate::WhiteFrame(200, 200);
    qrlocate::DrawFinderPattern(symbol, 4.0, 40.0, 40.0);
    qrlocate::DrawFinderPattern(symbol, 4.0, 160.0, 40.0);
    qrlocate::DrawFinderPattern(symbol, 4.0, 40.0, 160.0);
    cases.push_back({"three patterns", symbol, false});
  }
  for (const auto &c : cases) {
    const TBitMatrix bits = qrlocate::Threshold(c.image);
    for (const bool tryHarder : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tryHarder ? " (try harder)" : ""));
      TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
      const TDecodeHints *used = tryHarder ? &hints : nullptr;
      TFinderPatternFinder searching(bits);
      searching.find(used);
      const auto &every = searching.everyCandidate();
      ASSERT_EQ(every.has_value(), c.kept);
      if (!every)
        continue;
      TFinderPatternFinder full(bits);
      const TFinderPatternArray expected = full.findAllCandidates(used);
      ASSERT_EQ(every->size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ((*every)[i]->x(), expected[i]->x()) << i;
        EXPECT_FLOAT_EQ((*every)[i]->y(), expected[i]->y()) << i;
        EXPECT_FLOAT_EQ((*every)[i]->estimatedModuleSize(), expected[i]->estimatedModuleSize())
            << i;
        EXPECT_EQ((*every)[i]->count(), expected[i]->count()) << i;
      }
    }
  }
}

// ------------------------------------------------------------ bounded work

// A frame tiled with finder-like squares, one pixel per module: thousands of
// patterns that each pass every cross-check. Each sighting is compared with
// every candidate, so without a bound the search grows with the square of
// the pixels (a 2000 x 2000 tile took 17 s).
TEST(FinderBoundedWork, TiledFinderSquaresStopTheSearchAtTheCandidateLimit) {
  const std::vector<std::string> tile = {"#######.", "#.....#.", "#.###.#.", "#.###.#.",
                                         "#.###.#.", "#.....#.", "#######.", "........"};
  constexpr int kSide = 2000;
  TBitMatrix bits(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      bits.setBit(x, y, tile[y % 8][x % 8] == '#');
  for (const bool tryHarder : {false, true}) {
    SCOPED_TRACE(tryHarder ? "try harder" : "normal");
    std::size_t reported = 0;
    TFinderPatternFinder finder(bits, [&](const auto &) { ++reported; });
    TDecodeHints hints;
    if (tryHarder)
      hints[TDecodeHintType::TRY_HARDER] = std::monostate{};
    finder.find(&hints);
    // Each pass (try harder may run a second, relaxed one) stops at the limit.
    EXPECT_GE(reported, TFinderPatternFinder::maximumCandidates);
    EXPECT_LE(reported, 2 * TFinderPatternFinder::maximumCandidates);
    EXPECT_LE(finder.possibleCenters().size(), TFinderPatternFinder::maximumCandidates);
  }
}

} // namespace
