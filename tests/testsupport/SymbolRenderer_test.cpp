// The renderer draws what it claims: frame size, module size, placement,
// rotation, mirroring, perspective, colours and inversion.

#include "RenderTestUtil.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ruvqr::testsupport {
namespace {

using rendertest::DarkAt;
using rendertest::DarkBox;
using rendertest::LumaAt;
using rendertest::TPixelBox;

// "hello" is a version 1 QR symbol (21 x 21); Code 128 "ABC" is 68 modules
// wide (start, 3 data, check: 11 each, stop 13) and 50 modules high.
const TModuleGrid &Qr21() {
  static const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "hello");
  return grid;
}
const TModuleGrid &Code128Abc() {
  static const TModuleGrid grid = EncodeSymbol(TSymbology::Code128, "ABC");
  return grid;
}

TEST(SymbolRendererFixture, TheFixtureGridsHaveTheStandardSizes) {
  EXPECT_EQ(Qr21().Width(), 21);
  EXPECT_EQ(Qr21().Rows(), 21);
  EXPECT_EQ(Code128Abc().Width(), 68);
  EXPECT_FLOAT_EQ(Code128Abc().TotalHeight(), 50.0f);
}

struct TBoxCase {
  const char *name;
  const TModuleGrid *grid;
  TRenderOptions options;
  int width, height; // expected frame
  TPixelBox dark;    // expected bounding box of the dark pixels
};

TRenderOptions Opt(double moduleSize) {
  TRenderOptions o;
  o.moduleSize = moduleSize;
  return o;
}

std::vector<TBoxCase> BoxCases() {
  std::vector<TBoxCase> cases;
  // Fit frame: (21 + 2*4) * 3 = 87 pixels; symbol from 4*3 = 12 to 12 + 63.
  cases.push_back({"QrFitModule3", &Qr21(), Opt(3), 87, 87, {12, 12, 75, 75}});
  {
    // Centred in 640 x 480: quiet-zone box starts at (640-87)/2 = 276, (480-87)/2 = 196.
    TRenderOptions o = Opt(3);
    o.frameWidth = 640;
    o.frameHeight = 480;
    cases.push_back({"QrCentredIn640x480", &Qr21(), o, 640, 480, {288, 208, 351, 271}});
  }
  {
    // Centre at (100.5, 80.5): 63-pixel symbol spans 69..132 and 49..112.
    TRenderOptions o = Opt(3);
    o.frameWidth = 200;
    o.frameHeight = 200;
    o.centre = TPointF{100.5, 80.5};
    cases.push_back({"QrPlacedAtCentre", &Qr21(), o, 200, 200, {69, 49, 132, 112}});
  }
  {
    // Linear: 68 + 2*10 modules wide, 50 + 2*10 high, at 2 pixels.
    cases.push_back({"Code128Fit", &Code128Abc(), Opt(2), 176, 140, {20, 20, 156, 120}});
  }
  {
    TRenderOptions o = Opt(2);
    o.stretchY = 2.0; // modules 2 wide, 4 high
    cases.push_back({"QrStretchedY", &Qr21(), o, 58, 116, {8, 16, 50, 100}});
  }
  {
    TRenderOptions o = Opt(3);
    o.rotation = 90.0; // a quarter turn keeps the square's box
    cases.push_back({"QrRotated90", &Qr21(), o, 87, 87, {12, 12, 75, 75}});
  }
  {
    // 2.5-pixel modules: 72.5 -> 73 pixels; symbol 10..62.5, pixel 62's centre is outside.
    cases.push_back({"QrFractionalModule", &Qr21(), Opt(2.5), 73, 73, {10, 10, 62, 62}});
  }
  {
    TRenderOptions o = Opt(1);
    o.quietZone = 0;
    cases.push_back({"QrNoQuietZone", &Qr21(), o, 21, 21, {0, 0, 21, 21}});
  }
  {
    TRenderOptions o = Opt(3);
    o.quietZone = 1;
    // Quiet-zone box 69 pixels: left (101 - 69) / 2 = 16; top floor((50 - 69) / 2) = -10,
    // so the symbol (from -7) is cut at both the top and the bottom.
    o.frameWidth = 101;
    o.frameHeight = 50;
    cases.push_back({"QrClippedByFrame", &Qr21(), o, 101, 50, {19, 0, 82, 50}});
  }
  return cases;
}

class SymbolRendererBox : public testing::TestWithParam<TBoxCase> {};

TEST_P(SymbolRendererBox, FrameSizeAndDarkBoundingBox) {
  const TBoxCase &c = GetParam();
  const TRenderedSymbol r = RenderGrid(*c.grid, c.options);
  EXPECT_EQ(r.image.Width(), c.width);
  EXPECT_EQ(r.image.Height(), c.height);
  const TPixelBox box = DarkBox(r.image);
  EXPECT_EQ(box.left, c.dark.left);
  EXPECT_EQ(box.top, c.dark.top);
  EXPECT_EQ(box.right, c.dark.right);
  EXPECT_EQ(box.bottom, c.dark.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolRendererBox, testing::ValuesIn(BoxCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the grid's corners land, worked out by hand for a 21 x 21 grid drawn
// at one pixel per module without quiet zone (frame 21 x 21).
struct TCornerCase {
  const char *name;
  double rotation;
  bool mirror;
  std::array<TPointF, 4> shift;
  std::array<TPointF, 4> expected; // logical TL, TR, BR, BL
};

const TCornerCase kCornerCases[] = {
    {"Upright", 0, false, {}, {{{0, 0}, {21, 0}, {21, 21}, {0, 21}}}},
    {"Clockwise90", 90, false, {}, {{{21, 0}, {21, 21}, {0, 21}, {0, 0}}}},
    {"HalfTurn", 180, false, {}, {{{21, 21}, {0, 21}, {0, 0}, {21, 0}}}},
    {"Clockwise270", 270, false, {}, {{{0, 21}, {0, 0}, {21, 0}, {21, 21}}}},
    {"Mirrored", 0, true, {}, {{{21, 0}, {0, 0}, {0, 21}, {21, 21}}}},
    {"Shifted",
     0,
     false,
     {{{1, 2}, {-3, 4}, {-2, -1}, {2, -2}}},
     {{{1, 2}, {18, 4}, {19, 20}, {2, 19}}}},
};

class SymbolRendererCorners : public testing::TestWithParam<TCornerCase> {};

TEST_P(SymbolRendererCorners, CornersLandWhereTheGeometrySays) {
  const TCornerCase &c = GetParam();
  TRenderOptions o = Opt(1);
  o.quietZone = 0;
  o.rotation = c.rotation;
  o.mirror = c.mirror;
  o.cornerShift = c.shift;
  o.frameWidth = 21;
  o.frameHeight = 21;
  const TRenderedSymbol r = RenderGrid(Qr21(), o);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.placement.corners[i].x, c.expected[i].x, 1e-9) << "corner " << i;
    EXPECT_NEAR(r.placement.corners[i].y, c.expected[i].y, 1e-9) << "corner " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolRendererCorners, testing::ValuesIn(kCornerCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A QR symbol has finder patterns in three corners; the module grid's
// bottom-right corner has none. Rotating clockwise by 90 degrees moves that
// corner one place clockwise on screen; mirroring moves it to the left.
enum TCorner { TopLeft, TopRight, BottomRight, BottomLeft };

struct TFinderCase {
  double rotation;
  bool mirror;
  TCorner withoutFinder;
};

bool FinderAt(const TBitmap &image, TCorner corner, int quiet, int m) {
  // Sample the 7 x 7 module block in that corner of the image, counting
  // modules inwards from the image edge (the pattern is symmetric).
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 7; ++i) {
      const int ring = std::max(std::abs(i - 3), std::abs(j - 3));
      const bool finderDark = ring != 2; // rings: 3 dark, 2 light, <= 1 dark
      int x = (quiet + i) * m + m / 2;
      int y = (quiet + j) * m + m / 2;
      if (corner == TopRight || corner == BottomRight)
        x = image.Width() - 1 - x;
      if (corner == BottomLeft || corner == BottomRight)
        y = image.Height() - 1 - y;
      if (DarkAt(image, x, y) != finderDark)
        return false;
    }
  return true;
}

class SymbolRendererOrientation : public testing::TestWithParam<TFinderCase> {};

TEST_P(SymbolRendererOrientation, FinderPatternsFollowRotationAndMirroring) {
  const TFinderCase &c = GetParam();
  TRenderOptions o = Opt(2);
  o.rotation = c.rotation;
  o.mirror = c.mirror;
  const TRenderedSymbol r = RenderGrid(Qr21(), o);
  for (const TCorner corner : {TopLeft, TopRight, BottomRight, BottomLeft})
    EXPECT_EQ(FinderAt(r.image, corner, 4, 2), corner != c.withoutFinder) << "corner " << corner;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolRendererOrientation,
    testing::Values(TFinderCase{0, false, BottomRight}, TFinderCase{90, false, BottomLeft},
                    TFinderCase{180, false, TopLeft}, TFinderCase{270, false, TopRight},
                    TFinderCase{0, true, BottomLeft}, TFinderCase{90, true, TopLeft}),
    [](const testing::TestParamInfo<TFinderCase> &info) {
      return "Rotation" + std::to_string(static_cast<int>(info.param.rotation)) +
             (info.param.mirror ? "Mirrored" : "");
    });

// Every module, looked up through the reported placement, has the grid's
// colour in the picture: the placement is usable by detector tests under any
// distortion.
struct TModuleCase {
  const char *name;
  TSymbology symbology;
  const char *text;
  TRenderOptions options;
};

std::vector<TModuleCase> ModuleCases() {
  std::vector<TModuleCase> cases;
  const auto add = [&](const char *name, TSymbology s, const char *text, auto tweak) {
    TRenderOptions o = Opt(3);
    tweak(o);
    cases.push_back({name, s, text, o});
  };
  add("QrPlain", TSymbology::QrCode, "plain", [](TRenderOptions &) {});
  add("QrRotated33AntiAliased", TSymbology::QrCode, "rotated", [](TRenderOptions &o) {
    o.rotation = 33;
    o.antiAlias = true;
    o.moduleSize = 3.5;
  });
  add("QrMirroredRotated200", TSymbology::QrCode, "mirrored", [](TRenderOptions &o) {
    o.mirror = true;
    o.rotation = 200;
    o.moduleSize = 4;
  });
  add("QrPerspective", TSymbology::QrCode, "perspective", [](TRenderOptions &o) {
    o.moduleSize = 4;
    o.cornerShift = {{{8, 5}, {-6, 2}, {-10, -9}, {4, -3}}};
  });
  add("DataMatrixStretchedRotated", TSymbology::DataMatrix, "Data Matrix", [](TRenderOptions &o) {
    o.rotation = -12;
    o.stretchY = 1.25;
  });
  add("DataMatrixInverted", TSymbology::DataMatrix, "inverted", [](TRenderOptions &o) {
    o.invert = true; // dark modules are drawn light: checked below
  });
  add("Code128Rotated", TSymbology::Code128, "ABC-123", [](TRenderOptions &o) {
    o.rotation = 10;
    o.moduleSize = 3;
  });
  add("QrCameraLike", TSymbology::QrCode, "camera", [](TRenderOptions &o) {
    o.moduleSize = 4;
    o.frameWidth = 320;
    o.frameHeight = 240;
    o.antiAlias = true;
    o.blurSigma = 0.6;
    o.noiseSigma = 3;
    o.light = Grey(220);
    o.dark = Grey(40);
    o.background = Grey(120);
    o.rotation = 7;
    o.centre = TPointF{140.25, 130.75};
  });
  return cases;
}

class SymbolRendererModules : public testing::TestWithParam<TModuleCase> {};

TEST_P(SymbolRendererModules, EveryModuleCentreHasTheGridColour) {
  const TModuleCase &c = GetParam();
  const TModuleGrid grid = EncodeSymbol(c.symbology, c.text);
  const TRenderedSymbol r = RenderGrid(grid, c.options);
  int wrong = 0;
  for (int y = 0; y < grid.Rows(); ++y)
    for (int x = 0; x < grid.Width(); ++x) {
      const TPointF p = r.placement.ModuleCentre(x, y); // linear rows: mid-bar
      const int px = static_cast<int>(std::floor(p.x));
      const int py = static_cast<int>(std::floor(p.y));
      ASSERT_TRUE(px >= 0 && py >= 0 && px < r.image.Width() && py < r.image.Height());
      if (DarkAt(r.image, px, py) != (grid.Get(x, y) != c.options.invert))
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolRendererModules, testing::ValuesIn(ModuleCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Rotation neither adds nor loses modules: the ink in the picture stays the
// dark-module area at any angle (anti-aliased coverage, white surroundings).
class SymbolRendererInk : public testing::TestWithParam<double> {};

TEST_P(SymbolRendererInk, InkAreaEqualsDarkModuleAreaAtAnyAngle) {
  const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "ink area at any angle");
  TRenderOptions o = Opt(3);
  o.antiAlias = true;
  o.rotation = GetParam();
  o.frameWidth = 200;
  o.frameHeight = 200;
  const TRenderedSymbol r = RenderGrid(grid, o);
  double ink = 0.0;
  for (int y = 0; y < r.image.Height(); ++y)
    for (int x = 0; x < r.image.Width(); ++x)
      ink += (255.0 - LumaAt(r.image, x, y)) / 255.0;
  const double expected = grid.DarkCount() * 9.0;
  EXPECT_NEAR(ink, expected, expected * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Angles, SymbolRendererInk,
                         testing::Values(0.0, 17.0, 45.0, 90.0, 133.5, 270.0, -61.0),
                         [](const testing::TestParamInfo<double> &info) {
                           const int tenths = static_cast<int>(info.param * 10);
                           return (tenths < 0 ? "Minus" : "") + std::to_string(std::abs(tenths)) +
                                  "TenthsDegrees";
                         });

// Colours: exactly the requested dark, light and background levels appear
// (no anti-aliasing), in the areas the geometry gives; inversion swaps dark
// and light over symbol and quiet zone, never the background.
struct TColourCase {
  const char *name;
  bool invert;
};

class SymbolRendererColours : public testing::TestWithParam<TColourCase> {};

TEST_P(SymbolRendererColours, LevelsAndAreas) {
  TRenderOptions o = Opt(2);
  o.dark = Grey(60);
  o.light = Grey(190);
  o.background = Grey(100);
  o.frameWidth = 100;
  o.frameHeight = 90;
  o.invert = GetParam().invert;
  const TRenderedSymbol r = RenderGrid(Qr21(), o);
  std::map<std::uint32_t, int> histogram;
  for (int y = 0; y < r.image.Height(); ++y)
    for (int x = 0; x < r.image.Width(); ++x)
      ++histogram[r.image.GetPixel(x, y)];
  const int darkArea = Qr21().DarkCount() * 4;
  const int symbolArea = 29 * 29 * 4; // with the quiet zone
  const int lightArea = symbolArea - darkArea;
  ASSERT_EQ(histogram.size(), 3u);
  EXPECT_EQ(histogram[Grey(100)], 100 * 90 - symbolArea);
  EXPECT_EQ(histogram[Grey(60)], o.invert ? lightArea : darkArea);
  EXPECT_EQ(histogram[Grey(190)], o.invert ? darkArea : lightArea);
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolRendererColours,
                         testing::Values(TColourCase{"DarkOnLight", false},
                                         TColourCase{"LightOnDark", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A mirrored rendering is the plain one flipped left to right, pixel for pixel.
class SymbolRendererMirror : public testing::TestWithParam<TSymbology> {};

TEST_P(SymbolRendererMirror, MirrorIsAHorizontalFlip) {
  const TModuleGrid grid =
      EncodeSymbol(GetParam(), GetParam() == TSymbology::Ean13 ? "5901234123457" : "MIRROR 123");
  TRenderOptions o = Opt(2);
  const TRenderedSymbol plain = RenderGrid(grid, o);
  o.mirror = true;
  const TRenderedSymbol mirrored = RenderGrid(grid, o);
  ASSERT_EQ(plain.image.Width(), mirrored.image.Width());
  ASSERT_EQ(plain.image.Height(), mirrored.image.Height());
  const int w = plain.image.Width();
  int differing = 0;
  for (int y = 0; y < plain.image.Height(); ++y)
    for (int x = 0; x < w; ++x)
      differing += plain.image.GetPixel(x, y) != mirrored.image.GetPixel(w - 1 - x, y);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SymbolRendererMirror,
                         testing::Values(TSymbology::QrCode, TSymbology::DataMatrix,
                                         TSymbology::Code128, TSymbology::Ean13),
                         [](const auto &info) { return std::string(SymbologyName(info.param)); });

// The middle row of a rendered linear symbol reads back as its module
// pattern, with the start and stop patterns the symbology's standard gives.
struct TLinearCase {
  TSymbology symbology;
  const char *text;
  int modules;
  const char *start;
  const char *stop;
};

const TLinearCase kLinearCases[] = {
    {TSymbology::Code128, "ABC", 68, "11010010000", "1100011101011"}, // start B, stop
    {TSymbology::Code93, "ABC", 64, "101011110", "1010111101"},       // '*', '*' + bar
    {TSymbology::Ean13, "5901234123457", 95, "101", "101"},           // guard bars
    {TSymbology::Ean8, "96385074", 67, "101", "101"},
    {TSymbology::UpcA, "012345678905", 95, "101", "101"},
    {TSymbology::UpcE, "01234565", 51, "101", "010101"},
    // Add-ons: 7-module gap, then start "1011"; every digit pattern ends in a bar.
    {TSymbology::Ean13, "5901234123457+12", 95 + 7 + 20, "101", "1"},
    {TSymbology::Ean13, "5901234123457+12345", 95 + 7 + 47, "101", "1"},
};

class SymbolRendererLinear : public testing::TestWithParam<TLinearCase> {};

TEST_P(SymbolRendererLinear, MiddleRowReadsBackAsTheModulePattern) {
  const TLinearCase &c = GetParam();
  const TModuleGrid grid = EncodeSymbol(c.symbology, c.text);
  ASSERT_EQ(grid.Width(), c.modules);
  const int m = 2;
  const TRenderedSymbol r = RenderGrid(grid, Opt(m));
  const int y = r.image.Height() / 2;
  std::string row;
  for (int x = 0; x < grid.Width(); ++x)
    row += DarkAt(r.image, (10 + x) * m + m / 2, y) ? '1' : '0';
  // Quiet zones are light.
  for (int x = 0; x < 10 * m; ++x) {
    EXPECT_FALSE(DarkAt(r.image, x, y));
    EXPECT_FALSE(DarkAt(r.image, r.image.Width() - 1 - x, y));
  }
  EXPECT_EQ(row.substr(0, std::string(c.start).size()), c.start);
  EXPECT_EQ(row.substr(row.size() - std::string(c.stop).size()), c.stop);
  if (c.modules > 95) {
    EXPECT_EQ(row.substr(92, 3 + 7 + 4), "101"
                                         "0000000"
                                         "1011");
  }
  std::string expected;
  for (int x = 0; x < grid.Width(); ++x)
    expected += grid.Get(x, 0) ? '1' : '0';
  EXPECT_EQ(row, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolRendererLinear, testing::ValuesIn(kLinearCases),
                         [](const testing::TestParamInfo<TLinearCase> &info) {
                           return std::string(SymbologyName(info.param.symbology)) + "_" +
                                  std::to_string(info.index);
                         });

// Several symbols drawn into one frame: each DrawGrid touches only its own
// quiet-zone square and leaves the earlier symbol intact.
TEST(SymbolRendererDrawGrid, TwoSymbolsInOneFrameKeepEachOther) {
  const TModuleGrid second =
      TModuleGrid::FromStrings({"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"});
  TBitmap frame(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      frame.SetPixel(x, y, Grey(128));
  TRenderOptions a = Opt(2);
  a.centre = TPointF{50, 50}; // 29 modules * 2 = 58 pixels: 21..79
  const TSymbolPlacement pa = DrawGrid(frame, Qr21(), a);
  TRenderOptions b = Opt(4);
  b.quietZone = 1;
  b.centre = TPointF{150, 50}; // 7 modules * 4 = 28 pixels: 136..164
  const TSymbolPlacement pb = DrawGrid(frame, second, b);

  const TRenderedSymbol alone = RenderGrid(Qr21(), Opt(2));
  int changed = 0, wrong = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inA = x >= 21 && x < 79 && y >= 21 && y < 79;
      const bool inB = x >= 136 && x < 164 && y >= 36 && y < 64;
      if (inA)
        wrong += frame.GetPixel(x, y) != alone.image.GetPixel(x - 21, y - 21);
      else if (!inB)
        changed += frame.GetPixel(x, y) != Grey(128);
    }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(wrong, 0);
  // The hand-made grid's corner module (dark) and its neighbour (light).
  EXPECT_TRUE(DarkAt(frame, 141, 41));
  EXPECT_FALSE(DarkAt(frame, 145, 41));
  EXPECT_NEAR(pa.corners[0].x, 29.0, 1e-9);
  EXPECT_NEAR(pb.corners[2].y, 60.0, 1e-9);
}

TEST(SymbolRendererErrors, BadOptionsAreRejected) {
  TRenderOptions zeroModule = Opt(0);
  EXPECT_THROW(RenderGrid(Qr21(), zeroModule), std::invalid_argument);
  TRenderOptions negativeFrame = Opt(2);
  negativeFrame.frameWidth = -5;
  EXPECT_THROW(RenderGrid(Qr21(), negativeFrame), std::invalid_argument);
  EXPECT_THROW(RenderGrid(TModuleGrid{}, Opt(2)), std::invalid_argument);
}

TEST(SymbolRendererFormat, ThirtyTwoBitFramesHoldTheSamePicture) {
  TRenderOptions o = Opt(2);
  const TRenderedSymbol rgb = RenderGrid(Qr21(), o);
  o.pixelFormat = TPixelFormat::pf32bit;
  const TRenderedSymbol rgba = RenderGrid(Qr21(), o);
  ASSERT_EQ(rgba.image.PixelFormat(), TPixelFormat::pf32bit);
  ASSERT_EQ(rgba.image.Width(), rgb.image.Width());
  int differing = 0;
  for (int y = 0; y < rgb.image.Height(); ++y)
    for (int x = 0; x < rgb.image.Width(); ++x)
      differing += rgb.image.GetPixel(x, y) != rgba.image.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace ruvqr::testsupport
