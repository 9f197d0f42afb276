// End to end: EAN/UPC symbols encoded by libzint, rendered, distorted and
// scanned through TScanManager; row-level cases of the guard and quiet-zone
// rules on hand-built rows.

#include "upcean_fixture.h"

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "OneD/EAN13Reader.h"
#include "OneD/EAN8Reader.h"
#include "OneD/UPCAReader.h"
#include "OneD/UPCEReader.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using upcean::IntMeta;
using upcean::Scan;
using upcean::StringMeta;
using upcean::TScanSetup;

// ---------------------------------------------------------------------------
// Each format over a few numbers, with no format named (the window's case).

struct TFormatCase {
  const char *name;
  TSymbology symbology;
  const char *input; // what zint is given
  const char *text;  // what the engine reports
  TBarcodeFormat format;
  const char *country; // POSSIBLE_COUNTRY, "<none>" when absent
};

std::ostream &operator<<(std::ostream &os, const TFormatCase &c) {
  return os << c.name;
}

const TFormatCase kFormatCases[] = {
    {"Ean13Poland", TSymbology::Ean13, "590123412345", "5901234123457", TBarcodeFormat::EAN_13,
     "PL"},
    {"Ean13Germany", TSymbology::Ean13, "4006381333931", "4006381333931", TBarcodeFormat::EAN_13,
     "DE"},
    {"Ean13Japan", TSymbology::Ean13, "4902520242204", "4902520242204", TBarcodeFormat::EAN_13,
     "JP"},
    {"Ean13Isbn", TSymbology::Ean13, "978014300723", "9780143007234", TBarcodeFormat::EAN_13,
     "<none>"},
    {"Ean13AllNines", TSymbology::Ean13, "999999999999", "9999999999994", TBarcodeFormat::EAN_13,
     "<none>"},
    {"Ean8", TSymbology::Ean8, "9638507", "96385074", TBarcodeFormat::EAN_8, "<none>"},
    {"Ean8Zeros", TSymbology::Ean8, "0000000", "00000000", TBarcodeFormat::EAN_8, "<none>"},
    {"Ean8Mixed", TSymbology::Ean8, "4219160", "42191605", TBarcodeFormat::EAN_8, "<none>"},
    {"UpcA", TSymbology::UpcA, "03600029145", "036000291452", TBarcodeFormat::UPC_A, "US/CA"},
    // The prefix is looked up on the 13-digit form: 003, not 039.
    {"UpcAPrefix03", TSymbology::UpcA, "03904701355", "039047013551", TBarcodeFormat::UPC_A,
     "US/CA"},
    {"UpcAAllDigits", TSymbology::UpcA, "12345678901", "123456789012", TBarcodeFormat::UPC_A,
     "US/CA"},
    {"UpcE", TSymbology::UpcE, "0123456", "01234565", TBarcodeFormat::UPC_E, "<none>"},
    {"UpcENumberSystem1", TSymbology::UpcE, "1234567", "12345670", TBarcodeFormat::UPC_E, "<none>"},
};

class UpcEanFormats : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(UpcEanFormats, RoundTripWithNoFormatNamed) {
  const TFormatCase &c = GetParam();
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = Scan(RenderSymbol(c.symbology, c.input, o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.text);
  EXPECT_EQ(r->BarcodeFormat(), c.format);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::POSSIBLE_COUNTRY), c.country);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::UPC_EAN_EXTENSION), "<none>");
  ASSERT_EQ(r->resultPoints().size(), 2u);
  EXPECT_LT(r->resultPoints()[0]->x(), r->resultPoints()[1]->x());
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanFormats, ::testing::ValuesIn(kFormatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Geometry and image quality: every format under each condition.

constexpr int kAnyOrientation = -1; // read upright or turned: not checked

struct TConditionCase {
  const char *name;
  TRenderOptions options;
  bool tryHarder = true;
  bool withoutRotation = true;
  bool found = true;
  int orientation = -999; // expected ORIENTATION, -999 = none
};

std::ostream &operator<<(std::ostream &os, const TConditionCase &c) {
  return os << c.name;
}

TRenderOptions Options(double moduleSize, const auto &change) {
  TRenderOptions o;
  o.moduleSize = moduleSize;
  change(o);
  return o;
}

const TConditionCase kConditions[] = {
    {"UpsideDown", Options(3.0, [](TRenderOptions &o) { o.rotation = 180; })},
    {"VerticalTryHarder", Options(3.0, [](TRenderOptions &o) { o.rotation = 90; }), true, false,
     true, 270},
    {"VerticalDownTryHarder", Options(3.0, [](TRenderOptions &o) { o.rotation = 270; }), true,
     false, true, 270},
    {"VerticalWithoutRotation", Options(3.0, [](TRenderOptions &o) { o.rotation = 90; }), true,
     true, false},
    {"VerticalNoHints", Options(3.0, [](TRenderOptions &o) { o.rotation = 90; }), false, false,
     false},
    // Tilted so far that no row or column crosses every bar: read along
    // slanted lines, only when the image may be turned.
    {"Tilt30TryHarder",
     Options(3.0,
             [](TRenderOptions &o) {
               o.rotation = 30;
               o.antiAlias = true;
             }),
     true, false},
    {"Tilt45TryHarder",
     Options(3.0,
             [](TRenderOptions &o) {
               o.rotation = -45;
               o.antiAlias = true;
             }),
     true, false, true, kAnyOrientation},
    {"Tilt60TryHarder",
     Options(3.0,
             [](TRenderOptions &o) {
               o.rotation = 60;
               o.antiAlias = true;
             }),
     true, false, true, kAnyOrientation},
    {"TiltPlus10", Options(3.0,
                           [](TRenderOptions &o) {
                             o.rotation = 10;
                             o.antiAlias = true;
                           })},
    {"TiltMinus10", Options(3.0,
                            [](TRenderOptions &o) {
                              o.rotation = -10;
                              o.antiAlias = true;
                            })},
    {"TiltPlus5UpsideDown", Options(3.0,
                                    [](TRenderOptions &o) {
                                      o.rotation = 185;
                                      o.antiAlias = true;
                                    })},
    {"Perspective", Options(3.0,
                            [](TRenderOptions &o) {
                              o.antiAlias = true;
                              o.cornerShift[1] = {0.0f, 25.0f};
                              o.cornerShift[2] = {0.0f, -25.0f};
                              o.frameWidth = 420;
                              o.frameHeight = 300;
                            })},
    // 1.5 px modules drawn as alternating 1- and 2-pixel modules; with
    // anti-aliased edges 1.75 px (see the report on finer bars).
    {"Bars1_5px", Options(1.5, [](TRenderOptions &o) { (void)o; })},
    {"Bars1_75pxAntiAliased", Options(1.75, [](TRenderOptions &o) { o.antiAlias = true; })},
    {"Bars2px", Options(2.0, [](TRenderOptions &o) { o.antiAlias = true; })},
    {"Bars2_5px", Options(2.5, [](TRenderOptions &o) { o.antiAlias = true; })},
    {"Bars7px", Options(7.0, [](TRenderOptions &o) { (void)o; })},
    {"Blur", Options(3.0,
                     [](TRenderOptions &o) {
                       o.antiAlias = true;
                       o.blurSigma = 1.2;
                     })},
    {"MotionBlur", Options(4.0,
                           [](TRenderOptions &o) {
                             o.antiAlias = true;
                             o.motionBlurLength = 3.0;
                           })},
    {"Noise", Options(3.0,
                      [](TRenderOptions &o) {
                        o.antiAlias = true;
                        o.noiseSigma = 25.0;
                      })},
    {"UnevenLight", Options(3.0,
                            [](TRenderOptions &o) {
                              o.antiAlias = true;
                              o.shading = 0.6;
                              o.frameWidth = 420;
                              o.frameHeight = 260;
                            })},
    {"LowContrast", Options(3.0,
                            [](TRenderOptions &o) {
                              o.dark = 0x707070;
                              o.light = 0xB0B0B0;
                              o.background = 0xB0B0B0;
                            })},
    {"InFrame", Options(2.0,
                        [](TRenderOptions &o) {
                          o.antiAlias = true;
                          o.frameWidth = 400;
                          o.frameHeight = 300;
                          o.background = 0x808080;
                          o.centre = TPointF{230.0f, 130.0f};
                        })},
};

struct TSymbolUnderTest {
  const char *name;
  TSymbology symbology;
  const char *input;
  const char *text;
};

const TSymbolUnderTest kSymbols[] = {
    {"Ean13", TSymbology::Ean13, "590123412345", "5901234123457"},
    {"Ean8", TSymbology::Ean8, "9638507", "96385074"},
    {"UpcA", TSymbology::UpcA, "03600029145", "036000291452"},
    {"UpcE", TSymbology::UpcE, "0123456", "01234565"},
};

class UpcEanConditions
    : public ::testing::TestWithParam<std::tuple<TConditionCase, TSymbolUnderTest>> {};

TEST_P(UpcEanConditions, RoundTrip) {
  const auto &[condition, symbol] = GetParam();
  TScanSetup setup;
  setup.tryHarder = condition.tryHarder;
  setup.withoutRotation = condition.withoutRotation;
  const auto r = Scan(RenderSymbol(symbol.symbology, symbol.input, condition.options).image, setup);
  if (!condition.found) {
    EXPECT_EQ(r, nullptr) << r->text();
    return;
  }
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), symbol.text);
  if (condition.orientation != kAnyOrientation) {
    EXPECT_EQ(IntMeta(*r, TResultMetadataType::ORIENTATION), condition.orientation);
  }
}

// The window's hints never turn the image: a wide symbol tilted by 45
// degrees, which no row crosses, stays unread there.
TEST(UpcEanSlantedLines, NotWithTheWindowsHints) {
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = 45;
  o.antiAlias = true;
  const TBitmap image = RenderSymbol(TSymbology::Ean13, "590123412345", o).image;
  EXPECT_EQ(Scan(image), nullptr);
  TScanSetup turning;
  turning.withoutRotation = false;
  const auto r = Scan(image, turning);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "5901234123457");
  // The points lie on the slanted line that read the symbol, across its
  // middle, falling from left to right.
  ASSERT_EQ(r->resultPoints().size(), 2u);
  const auto &p0 = r->resultPoints()[0];
  const auto &p1 = r->resultPoints()[1];
  EXPECT_GT(p1->x() - p0->x(), 150.0f);
  EXPECT_GT(p1->y() - p0->y(), 0.3f * (p1->x() - p0->x()));
  EXPECT_LT(p1->y() - p0->y(), 1.1f * (p1->x() - p0->x()));
  EXPECT_NEAR((p0->x() + p1->x()) / 2, image.Width() / 2.0f, 25.0f);
  EXPECT_NEAR((p0->y() + p1->y()) / 2, image.Height() / 2.0f, 25.0f);
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanConditions,
                         ::testing::Combine(::testing::ValuesIn(kConditions),
                                            ::testing::ValuesIn(kSymbols)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Points of a rotated read come back in the upright image: the symbol's
// left-to-right axis runs down the picture for a symbol turned 90 degrees
// clockwise.
TEST(UpcEanRotation, PointsOfAVerticalSymbolLieOnItsAxis) {
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = 90;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::Ean13, "590123412345", o);
  TScanSetup setup;
  setup.withoutRotation = false;
  const auto r = Scan(rendered.image, setup);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->resultPoints().size(), 2u);
  const float axisX = static_cast<float>(rendered.image.Width()) / 2.0f;
  const float halfHeight = static_cast<float>(rendered.image.Height()) / 2.0f;
  for (const auto &p : r->resultPoints())
    EXPECT_NEAR(p->x(), axisX, 0.4f * axisX);
  EXPECT_LT(r->resultPoints()[0]->y(), halfHeight);
  EXPECT_GT(r->resultPoints()[1]->y(), halfHeight);
}

// ---------------------------------------------------------------------------
// The window's case: a 640 x 480 webcam-like frame, cropped to the centre
// square, scanned with TRY_HARDER and TRY_HARDER_WITHOUT_ROTATION.

struct TCameraCase {
  const char *name;
  TSymbology symbology;
  const char *input;
  const char *text;
  double moduleSize;
};

std::ostream &operator<<(std::ostream &os, const TCameraCase &c) {
  return os << c.name;
}

const TCameraCase kCameraCases[] = {
    {"Ean13_2px", TSymbology::Ean13, "4006381333931", "4006381333931", 2.0},
    {"Ean13_2_6px", TSymbology::Ean13, "590123412345", "5901234123457", 2.6},
    {"Ean8_3px", TSymbology::Ean8, "9638507", "96385074", 3.0},
    {"UpcA_2px", TSymbology::UpcA, "03600029145", "036000291452", 2.0},
    {"UpcE_3_5px", TSymbology::UpcE, "0123456", "01234565", 3.5},
};

class UpcEanCameraFrame : public ::testing::TestWithParam<TCameraCase> {};

TEST_P(UpcEanCameraFrame, CentreCropReads) {
  const TCameraCase &c = GetParam();
  const TRenderedSymbol frame = MakeCameraFrame(c.symbology, c.input, c.moduleSize);
  ASSERT_EQ(frame.image.Width(), 640);
  const auto r = Scan(CropCentreSquare(frame.image));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanCameraFrame, ::testing::ValuesIn(kCameraCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Row-level rules, on rows built module by module.

const std::string kEan13Modules = upcean::ModuleString(TSymbology::Ean13, "590123412345");

TEST(UpcEanRow, DecodesARowWithGuardWideQuietZones) {
  OneD::TEAN13Reader reader;
  auto row = upcean::RowFromModules(kEan13Modules, 3, 4);
  const auto r = reader.decodeRow(7, *row, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "5901234123457");
  ASSERT_EQ(r->resultPoints().size(), 2u);
  // Middle of the start guard (3..6) and of the end guard (95..98).
  EXPECT_EQ(r->resultPoints()[0]->x(), 4.0f);
  EXPECT_EQ(r->resultPoints()[1]->x(), 96.0f);
  EXPECT_EQ(r->resultPoints()[0]->y(), 7.0f);
}

TEST(UpcEanRow, StartGuardCloserToTheEdgeThanItsWidthIsSkipped) {
  OneD::TEAN13Reader reader;
  auto row = upcean::RowFromModules(kEan13Modules, 2, 10);
  EXPECT_EQ(reader.decodeRow(0, *row, nullptr), nullptr);
  // With the row as it came, the reader leaves it unchanged.
  EXPECT_EQ(row->Bits(), upcean::RowFromModules(kEan13Modules, 2, 10)->Bits());
}

// A bar, a space and a bar with a white margin left of the symbol pass for a
// start guard; the row is read from the symbol's own guard after it. Also
// through the whole scan: every row of the picture has the decoy.
TEST(UpcEanRow, DecoyGuardBeforeTheSymbolIsPassedOver) {
  const std::string decoyed = "#.#......" + kEan13Modules;
  OneD::TEAN13Reader reader;
  const auto r = reader.decodeRow(0, *upcean::RowFromModules(decoyed, 10, 10), nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "5901234123457");
  EXPECT_EQ(r->resultPoints()[0]->x(), 10.0f + 9 + 1);

  TRenderOptions o;
  o.moduleSize = 3.0;
  TModuleGrid grid = TModuleGrid::FromStrings({decoyed});
  grid.SetRowHeight(0, 40.0f);
  grid.SetDefaultQuietZone(10);
  const auto scanned = Scan(RenderGrid(grid, o).image);
  ASSERT_NE(scanned, nullptr);
  EXPECT_EQ(scanned->text(), "5901234123457");
}

TEST(UpcEanRow, EndQuietZoneReachingTheLastModuleFails) {
  OneD::TEAN13Reader reader;
  // Three white modules after the end guard end exactly at the row's end.
  auto row = upcean::RowFromModules(kEan13Modules, 10, 3);
  EXPECT_EQ(reader.decodeRow(0, *row, nullptr), nullptr);
  auto wider = upcean::RowFromModules(kEan13Modules, 10, 4);
  EXPECT_NE(reader.decodeRow(0, *wider, nullptr), nullptr);
}

TEST(UpcEanRow, BlackModuleInTheTrailingQuietZoneFails) {
  OneD::TEAN13Reader reader;
  auto row = upcean::RowFromModules(kEan13Modules + "..#", 10, 10);
  EXPECT_EQ(reader.decodeRow(0, *row, nullptr), nullptr);
}

TEST(UpcEanRow, WrongCheckDigitFails) {
  // 5901234123457 with its last digit 7 (set C 1312) replaced by 8 (1213).
  std::string modules = kEan13Modules;
  const std::string seven = "#...#..", eight = "#..#...";
  const std::size_t at = modules.rfind(seven);
  ASSERT_NE(at, std::string::npos);
  modules.replace(at, 7, eight);
  OneD::TEAN13Reader reader;
  EXPECT_EQ(reader.decodeRow(0, *upcean::RowFromModules(modules, 10, 10), nullptr), nullptr);
  EXPECT_NE(reader.decodeRow(0, *upcean::RowFromModules(kEan13Modules, 10, 10), nullptr), nullptr);
}

TEST(UpcEanRow, CallbackHearsTheDigitEndAndTheEndGuard) {
  std::vector<std::pair<float, float>> heard;
  TScanSetup setup;
  setup.callback = [&](const std::shared_ptr<IResultPoint> &p) {
    heard.emplace_back(p->x(), p->y());
  };
  setup.format = TBarcodeFormat::EAN_13;
  TRenderOptions o;
  o.moduleSize = 2.0;
  o.quietZone = 10;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::Ean13, "590123412345", o);
  const auto r = Scan(rendered.image, setup);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(heard.size(), 2u);
  // The digits end at module 92 of the symbol, the end guard's middle is at
  // 93.5 (quiet zone 10 modules of 2 px in front).
  EXPECT_EQ(heard[0].first, 20.0f + 92 * 2);
  EXPECT_NEAR(heard[1].first, 20.0f + 93.5f * 2, 1.0f);
  EXPECT_EQ(heard[0].second, r->resultPoints()[0]->y());
}

// ---------------------------------------------------------------------------
// No false positives: frames without an EAN/UPC symbol give no UPC/EAN
// result, with and without rotation.

enum class TClutter { Text, Noise, Stripes, Checks, Qr, DataMatrix, Code128 };

struct TClutterCase {
  TClutter kind;
  std::uint32_t seed;
};

std::string ClutterName(TClutter kind) {
  switch (kind) {
  case TClutter::Text:
    return "Text";
  case TClutter::Noise:
    return "Noise";
  case TClutter::Stripes:
    return "Stripes";
  case TClutter::Checks:
    return "Checks";
  case TClutter::Qr:
    return "Qr";
  case TClutter::DataMatrix:
    return "DataMatrix";
  case TClutter::Code128:
    return "Code128";
  }
  return "?";
}

void FillRect(TBitmap &b, int x0, int y0, int w, int h, std::uint32_t grey) {
  for (int y = std::max(0, y0); y < std::min(b.Height(), y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(b.Width(), x0 + w); ++x)
      b.SetPixel(x, y, grey * 0x010101U);
}

TBitmap ClutterFrame(const TClutterCase &c) {
  std::mt19937 rng(c.seed);
  const auto uniform = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  const int width = 240, height = 180;
  TBitmap b(width, height);
  FillRect(b, 0, 0, width, height, static_cast<std::uint32_t>(uniform(190, 255)));
  switch (c.kind) {
  case TClutter::Text: {
    // Lines of glyph-like strokes: vertical stems, bowls and gaps, the
    // rhythm of printed text that a row scan crosses.
    const int size = uniform(8, 20);
    for (int top = 4; top + size < height; top += size + uniform(3, 10)) {
      int x = uniform(2, 12);
      while (x < width - 4) {
        const int glyph = uniform(3, size);
        const int stem = std::max(1, size / uniform(5, 9));
        FillRect(b, x, top, stem, size, 20);
        if (uniform(0, 1) == 1)
          FillRect(b, x + glyph - stem, top + size / 3, stem, size - size / 3, 20);
        if (uniform(0, 2) == 0)
          FillRect(b, x, top + uniform(0, size - stem), glyph, stem, 20);
        x += glyph + uniform(1, size / 2 + 1);
        if (uniform(0, 6) == 0)
          x += size; // a word gap
      }
    }
    break;
  }
  case TClutter::Noise: {
    const int level = uniform(40, 200);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto g =
            static_cast<std::uint32_t>(std::clamp(uniform(0, 255) * level / 200, 0, 255));
        b.SetPixel(x, y, g * 0x010101U);
      }
    break;
  }
  case TClutter::Stripes: {
    // Vertical bars of random widths, like a bar code without its structure.
    const int unit = uniform(1, 4);
    for (int x = uniform(0, 20); x < width;) {
      const int bar = unit * uniform(1, 4);
      FillRect(b, x, 0, bar, height, 0);
      x += bar + unit * uniform(1, 4);
    }
    break;
  }
  case TClutter::Checks: {
    const int cell = uniform(2, 9);
    for (int y = 0; y < height; y += cell)
      for (int x = 0; x < width; x += cell)
        if (uniform(0, 1) == 1)
          FillRect(b, x, y, cell, cell, 0);
    break;
  }
  case TClutter::Qr:
  case TClutter::DataMatrix:
  case TClutter::Code128: {
    const TSymbology symbology = c.kind == TClutter::Qr           ? TSymbology::QrCode
                                 : c.kind == TClutter::DataMatrix ? TSymbology::DataMatrix
                                                                  : TSymbology::Code128;
    std::string text;
    const int length = uniform(4, 30);
    for (int i = 0; i < length; ++i)
      text += static_cast<char>(uniform(0, 1) == 0 ? '0' + uniform(0, 9) : 'A' + uniform(0, 25));
    TRenderOptions o;
    o.moduleSize = symbology == TSymbology::Code128 ? uniform(10, 25) / 10.0 : uniform(2, 5);
    o.rotation = uniform(-20, 20);
    o.antiAlias = true;
    o.frameWidth = width;
    o.frameHeight = height;
    return RenderSymbol(symbology, text, o).image;
  }
  }
  return b;
}

class UpcEanNoFalsePositives : public ::testing::TestWithParam<TClutterCase> {};

TEST_P(UpcEanNoFalsePositives, SymbolFreeFrameGivesNoUpcEanResult) {
  TScanSetup setup;
  setup.formats = upcean::UpcEanFormats();
  setup.withoutRotation = false; // rotation too: twice the rows
  const auto r = Scan(ClutterFrame(GetParam()), setup);
  EXPECT_EQ(r, nullptr) << BarcodeFormatName(r->BarcodeFormat()) << ":" << r->text();
}

std::vector<TClutterCase> ClutterCases() {
  std::vector<TClutterCase> cases;
  const TClutter kinds[] = {TClutter::Text,   TClutter::Noise, TClutter::Stripes,
                            TClutter::Checks, TClutter::Qr,    TClutter::DataMatrix,
                            TClutter::Code128};
  for (const TClutter kind : kinds)
    for (std::uint32_t seed = 1; seed <= 45; ++seed)
      cases.push_back({kind, seed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanNoFalsePositives, ::testing::ValuesIn(ClutterCases()),
                         [](const auto &info) {
                           return ClutterName(info.param.kind) + "_" +
                                  std::to_string(info.param.seed);
                         });

// ---------------------------------------------------------------------------
// Random rows never crash any of the readers, forwards or backwards, and are
// left as they came.

TEST(UpcEanRandomRows, NeverCrash) {
  OneD::TEAN13Reader ean13;
  OneD::TEAN8Reader ean8;
  OneD::TUPCAReader upcA;
  OneD::TUPCEReader upcE;
  OneD::TUPCEANReader *readers[] = {&ean13, &ean8, &upcA, &upcE};
  std::mt19937 rng(12345);
  TDecodeHints hints;
  hints[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = std::vector<std::int32_t>{2};
  for (int i = 0; i < 3000; ++i) {
    const int size = 1 + static_cast<int>(rng() % 400);
    auto row = TBitArrayHelpers::CreateBitArray(size);
    // Runs of 1 to 4 bits, sometimes a symbol's modules in the middle.
    bool black = (rng() & 1U) != 0;
    for (int x = 0; x < size;) {
      const int run = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < run && x < size; ++k, ++x)
        row->SetBit(x, black);
      black = !black;
    }
    if (i % 5 == 0 && size > 120) {
      const int at = static_cast<int>(rng() % static_cast<unsigned>(size - 100));
      for (int k = 0; k < 95 && at + k < size; ++k)
        if (kEan13Modules[static_cast<std::size_t>(k)] == '#')
          row->SetBit(at + k, true);
    }
    const auto copy = *row;
    for (OneD::TUPCEANReader *reader : readers) {
      const auto r = reader->decodeRow(i, *row, i % 2 == 0 ? &hints : nullptr);
      if (r) {
        EXPECT_TRUE(OneD::TUPCEANReader::standardCheckDigitValid(r->text()) ||
                    r->BarcodeFormat() == TBarcodeFormat::UPC_E);
      }
      ASSERT_EQ(row->Bits(), copy.Bits());
    }
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Every digit of a symbol is seven modules of one module width. The digit
// patterns are matched each on its own scale, so without a check of the
// widths runs of very different sizes (bars of other symbologies, text) can
// pass as digits: digits drawn at alternating scales must not read.

namespace widthcheck {

// The EAN-8 96385074 as guard and digit segments, each drawn with its own
// module width.
std::shared_ptr<IBitArray> Ean8WithDigitScales(const std::vector<int> &scales) {
  const std::string modules = upcean::ModuleString(TSymbology::Ean8, "9638507");
  // Start guard, 4 digits, middle guard, 4 digits, end guard.
  std::vector<std::pair<int, int>> segments{{0, 3}};
  int at = 3;
  for (int i = 0; i < 4; ++i, at += 7)
    segments.emplace_back(at, 7);
  segments.emplace_back(at, 5);
  at += 5;
  for (int i = 0; i < 4; ++i, at += 7)
    segments.emplace_back(at, 7);
  segments.emplace_back(at, 3);
  std::vector<bool> bits(30, false);
  for (std::size_t s = 0; s < segments.size(); ++s)
    for (int m = 0; m < segments[s].second; ++m)
      for (int k = 0; k < scales[s % scales.size()]; ++k)
        bits.push_back(modules[static_cast<std::size_t>(segments[s].first + m)] == '#');
  bits.resize(bits.size() + 30, false);
  auto row = TBitArrayHelpers::CreateBitArray(static_cast<int>(bits.size()));
  for (std::size_t i = 0; i < bits.size(); ++i)
    row->SetBit(static_cast<int>(i), bits[i]);
  return row;
}

} // namespace widthcheck

TEST(UpcEanRow, DigitsOfOneWidthRead) {
  OneD::TEAN8Reader reader;
  const auto r = reader.decodeRow(0, *widthcheck::Ean8WithDigitScales({3}), nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "96385074");
}

TEST(UpcEanRow, DigitsOfAlternatingWidthsAreRejected) {
  OneD::TEAN8Reader reader;
  EXPECT_EQ(reader.decodeRow(0, *widthcheck::Ean8WithDigitScales({2, 5}), nullptr), nullptr);
  EXPECT_EQ(reader.decodeRow(0, *widthcheck::Ean8WithDigitScales({3, 3, 7}), nullptr), nullptr);
}
namespace {

// An EAN-8 symbol smeared sideways by motion and noise: only a few rows far
// apart read it, never two close together. Those rows vote for the read
// (EAN-8 needs a second row) and it is returned; a frame where the close
// rows alone confirm it reads as before.
struct TSparseCase {
  const char *name;
  double moduleSize;
  double rotation;
  double motion;
  double noise;
  std::uint32_t seed;
};

std::ostream &operator<<(std::ostream &os, const TSparseCase &c) {
  return os << c.name;
}

class UpcEanSparseRows : public ::testing::TestWithParam<TSparseCase> {};

TEST_P(UpcEanSparseRows, ReadWhenOnlyRowsFarApartReadIt) {
  const TSparseCase &c = GetParam();
  ruvqr::testsupport::TRenderOptions o;
  o.moduleSize = c.moduleSize;
  o.rotation = c.rotation;
  o.frameWidth = 640;
  o.frameHeight = 480;
  o.light = ruvqr::testsupport::Grey(200);
  o.dark = ruvqr::testsupport::Grey(56);
  o.shading = 0.4;
  o.blurSigma = 0.6;
  o.motionBlurLength = c.motion;
  o.noiseSigma = c.noise;
  o.noiseSeed = c.seed;
  const auto r = upcean::Scan(
      ruvqr::testsupport::RenderSymbol(ruvqr::testsupport::TSymbology::Ean8, "1626242", o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "16262423");
  EXPECT_EQ(r->BarcodeFormat(), ruvqr::TBarcodeFormat::EAN_8);
}

const TSparseCase kSparseCases[] = {
    {"Motion1_25Noise2_3", 2.10, -1.0, 1.25, 2.3, 15},
    {"Motion1_15Noise3_5", 2.06, 1.0, 1.15, 3.5, 33},
    {"CloseRowsConfirm", 2.08, 0.0, 1.0, 2.0, 4},
};

INSTANTIATE_TEST_SUITE_P(All, UpcEanSparseRows, ::testing::ValuesIn(kSparseCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
