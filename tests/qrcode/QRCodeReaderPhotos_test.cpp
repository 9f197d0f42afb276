// QR symbols as cameras show them on a desk: held close (modules larger than
// the binarizer's neighbourhood), in hard shadow, over-exposed, dense high
// versions, small and out of focus (alone or among print), several symbols
// in one picture; and frames that must give no text. Every case is scanned through TScanManager with the hints the
// window uses.

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "ImageFile.h"
#include "ScanManager.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"
#include <cstdlib>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

std::unique_ptr<TReadResult> ScanLikeTheWindow(TBitmap &bitmap) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  return manager.Scan(bitmap);
}

std::string randomLetters(std::size_t length, std::uint32_t seed, bool withSpaces) {
  std::mt19937 rng(seed);
  std::string text(length, 'a');
  for (auto &c : text) {
    const auto pick = rng() % (withSpaces ? 27U : 26U);
    c = pick == 26 ? ' ' : static_cast<char>('a' + pick);
  }
  return text;
}

// Multiplies the grey levels left of column `edge` by `factor`: a hard
// shadow edge across the picture.
void HardShadow(TBitmap &bitmap, int edge, double factor) {
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < std::min(edge, bitmap.Width()); ++x) {
      const std::uint32_t rgb = bitmap.GetPixel(x, y);
      std::uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto channel = static_cast<double>((rgb >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(channel * factor)) << shift;
      }
      bitmap.SetPixel(x, y, out);
    }
}

struct TPhotoCase {
  const char *name;
  int version;
  std::string text;
  // Renders the picture the scan gets.
  std::function<TBitmap(const TModuleGrid &)> picture;
  TQrEcc ecc = TQrEcc::Auto;
};

void PrintTo(const TPhotoCase &c, std::ostream *os) {
  *os << c.name;
}

TModuleGrid Encode(const TPhotoCase &c) {
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  encode.qrEcc = c.ecc;
  return EncodeSymbol(TSymbology::QrCode, c.text, encode);
}

// The centre square of a 1920 x 1080 frame: a symbol held close fills it.
TBitmap CloseUp(const TModuleGrid &grid, double moduleSize, double blur, double noise,
                double shading) {
  TRenderOptions o = CameraFrameOptions(1080, 1080, 7);
  o.moduleSize = moduleSize;
  o.blurSigma = blur;
  o.noiseSigma = noise;
  o.shading = shading;
  o.shadingAngle = 30.0;
  return RenderGrid(grid, o).image;
}

// The window's crop of a 640 x 480 frame, the symbol at 4 px per module
// with a narrow margin, its left half in a shadow that keeps `factor` of
// the light.
TBitmap HalfInShadow(const TModuleGrid &grid, double factor) {
  TRenderOptions o = CameraFrameOptions(288, 288, 1);
  o.moduleSize = 4.0;
  o.rotation = 7.0;
  o.quietZone = 2;
  TBitmap image = RenderGrid(grid, o).image;
  HardShadow(image, 142, factor);
  return image;
}

// Glare: everything light is clipped white and the dark modules are pale.
TBitmap OverExposed(const TModuleGrid &grid, std::uint8_t dark) {
  TRenderOptions o = CameraFrameOptions(288, 288, 5);
  o.moduleSize = 4.5;
  o.background = Grey(255);
  o.light = Grey(255);
  o.dark = Grey(dark);
  o.rotation = -8.0;
  return RenderGrid(grid, o).image;
}

// A dense symbol in the centre square of a 1920 x 1080 camera frame.
TBitmap DenseInFrame(const TModuleGrid &grid, double moduleSize, double blur, double rotation) {
  TRenderOptions o = CameraFrameOptions(648, 648, 9);
  o.moduleSize = moduleSize;
  o.blurSigma = blur;
  o.rotation = rotation;
  return RenderGrid(grid, o).image;
}

// The window's crop of a small symbol out of focus: modules of 2 to 2.6
// px, blurred by `blur` (pixels), grey ink on grey paper, some noise. The
// binarizer's blocks turn single modules into noise even where the grid is
// found; the modules' grey levels still tell them apart.
TBitmap SmallOutOfFocus(const TModuleGrid &grid, double moduleSize, double rotation, double blur,
                        std::uint32_t seed) {
  TRenderOptions o = CameraFrameOptions(288, 288, seed);
  o.moduleSize = moduleSize;
  o.rotation = rotation;
  o.blurSigma = blur;
  o.noiseSigma = 4.0;
  o.dark = Grey(60);
  o.light = Grey(200);
  return RenderGrid(grid, o).image;
}

// Whether (x, y) lies inside the quadrilateral `q` (corners in order).
bool InsideQuad(const std::array<TPointF, 4> &q, double x, double y) {
  bool allLeft = true;
  bool allRight = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const TPointF &a = q[i];
    const TPointF &b = q[(i + 1) % 4];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    allLeft = allLeft && cross >= 0.0;
    allRight = allRight && cross <= 0.0;
  }
  return allLeft || allRight;
}

// The window's crop of a small symbol printed among text on a label, with
// a quiet zone of one module, out of focus: lines of letter strokes all
// around it. The dense dark modules and the print pull the block
// binarizers' thresholds above the light rings of the finder patterns,
// which the blur has dimmed.
TBitmap SmallAmongPrint(const TModuleGrid &grid, double moduleSize, double rotation, double blur,
                        std::uint32_t seed) {
  TRenderOptions o = CameraFrameOptions(288, 288, seed);
  o.moduleSize = moduleSize;
  o.rotation = rotation;
  o.quietZone = 1;
  o.background = Grey(192);
  o.light = Grey(192);
  o.dark = Grey(36);
  o.blurSigma = 0.0; // after the print
  o.noiseSigma = 0.0;
  TRenderedSymbol rendered = RenderGrid(grid, o);
  TBitmap &image = rendered.image;
  const std::array<TPointF, 4> &keepOut = rendered.placement.quietZoneCorners;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> strokeWidth(1, 2);
  std::uniform_int_distribution<int> gap(2, 4);
  for (int line = 2; line + 7 < image.Height(); line += 10)
    for (int x = 1; x + 2 < image.Width(); x += strokeWidth(rng) + gap(rng)) {
      const int width = strokeWidth(rng);
      const int top = line + (rng() % 3 == 0 ? 2 : 0);
      for (int y = top; y < line + 7; ++y)
        for (int dx = 0; dx < width; ++dx)
          if (!InsideQuad(keepOut, x + dx + 0.5, y + 0.5))
            image.SetPixel(x + dx, y, Grey(36));
    }
  BlurBitmap(image, blur);
  AddNoise(image, 3.0, seed);
  return image;
}

const std::string kUrl = "https://example.com/desk?id=42";

class QrPhoto : public ::testing::TestWithParam<TPhotoCase> {};

TEST_P(QrPhoto, DecodesTheRenderedText) {
  const TPhotoCase &c = GetParam();
  TBitmap picture = c.picture(Encode(c));
  if (std::getenv("RUVQR_DUMP"))
    WritePng(picture, std::string("/tmp/qrcases/") + c.name + ".png");
  const auto result = ScanLikeTheWindow(picture);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  EXPECT_EQ(result->text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Camera, QrPhoto,
    ::testing::Values(
        TPhotoCase{"Version1Modules48Blurred", 1, "CLOSE UP 1",
                   [](const TModuleGrid &g) { return CloseUp(g, 48.0, 4.0, 6.0, 0.45); }},
        TPhotoCase{"Version2Modules40Blurred", 2, kUrl,
                   [](const TModuleGrid &g) { return CloseUp(g, 40.0, 3.0, 6.0, 0.45); }},
        TPhotoCase{"Version1Modules50Clipped", 1, "CLOSE UP 2",
                   [](const TModuleGrid &g) { return CloseUp(g, 50.0, 2.0, 4.0, 0.3); }},
        TPhotoCase{"HalfInHardShadow", 3, kUrl,
                   [](const TModuleGrid &g) { return HalfInShadow(g, 0.12); }},
        TPhotoCase{"OverExposedLowContrast", 3, kUrl,
                   [](const TModuleGrid &g) { return OverExposed(g, 205); }},
        TPhotoCase{"Version34At3pxBlurred", 34, randomLetters(1150, 34, true),
                   [](const TModuleGrid &g) { return DenseInFrame(g, 3.0, 1.2, 0.0); }},
        TPhotoCase{"Version36At3pxTurned", 36, randomLetters(1300, 36, true),
                   [](const TModuleGrid &g) { return DenseInFrame(g, 3.0, 0.7, 4.0); }},
        TPhotoCase{"Version25At2_5px", 25, randomLetters(700, 25, true),
                   [](const TModuleGrid &g) { return DenseInFrame(g, 2.5, 0.5, 0.0); }},
        TPhotoCase{"Version2At2pxOutOfFocus", 2, "HARD-2",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.0, 0.0, 1.0, 102); },
                   TQrEcc::M},
        TPhotoCase{"Version2At2_3pxTurnedOutOfFocus", 2, "HARD-32",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.3, 33.0, 1.0, 132); },
                   TQrEcc::M},
        TPhotoCase{"Version4At2_3pxOutOfFocus", 4, "HARD-98",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.3, 8.0, 1.0, 198); },
                   TQrEcc::M},
        TPhotoCase{"Version4At2_6pxOutOfFocus", 4, "HARD-113",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.6, 0.0, 1.2, 213); },
                   TQrEcc::L},
        TPhotoCase{"Version6At2pxOutOfFocus", 6, "HARD-146",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.0, 0.0, 1.0, 246); },
                   TQrEcc::M},
        TPhotoCase{"Version6At2_3pxTurnedOutOfFocus", 6, "HARD-176",
                   [](const TModuleGrid &g) { return SmallOutOfFocus(g, 2.3, 33.0, 1.0, 276); },
                   TQrEcc::M},
        TPhotoCase{"Version3At2_4pxAmongPrint", 3, "LOT 035512 EXP 2067-10 SN 5QC",
                   [](const TModuleGrid &g) { return SmallAmongPrint(g, 2.4, -8.0, 1.2, 301); }},
        TPhotoCase{"Version4At2_4pxTurnedAmongPrint", 4, kUrl,
                   [](const TModuleGrid &g) { return SmallAmongPrint(g, 2.4, 30.0, 1.2, 302); }},
        TPhotoCase{"Version2At2_2pxAmongPrint", 2, "LOT 0815 EXP 2031",
                   [](const TModuleGrid &g) { return SmallAmongPrint(g, 2.2, 5.0, 1.1, 303); }},
        TPhotoCase{"Version5At2_6pxAmongPrint", 5, kUrl + "&batch=0815",
                   [](const TModuleGrid &g) { return SmallAmongPrint(g, 2.6, -15.0, 1.2, 304); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Clean, unrotated version 40 symbols of 2000 random lower-case letters and
// spaces at 4 px per module: whether they read must not depend on the data.
class QrVersion40 : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(QrVersion40, DecodesAt4PixelsPerModule) {
  const std::string text = randomLetters(2000, GetParam(), true);
  TEncodeOptions encode;
  encode.qrVersion = 40;
  TRenderOptions o;
  o.moduleSize = 4.0;
  TBitmap picture = RenderSymbol(TSymbology::QrCode, text, o, encode).image;
  if (std::getenv("RUVQR_DUMP"))
    WritePng(picture, "/tmp/qrcases/v40_" + std::to_string(GetParam()) + ".png");
  const auto result = ScanLikeTheWindow(picture);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
}

INSTANTIATE_TEST_SUITE_P(Seeds, QrVersion40, ::testing::Range<std::uint32_t>(1, 13));

// Frames without a symbol, and symbols damaged beyond correction, give no
// text at all however many passes the scan tries.
struct TNothingCase {
  const char *name;
  std::function<TBitmap()> picture;
};

void PrintTo(const TNothingCase &c, std::ostream *os) {
  *os << c.name;
}

class QrNothing : public ::testing::TestWithParam<TNothingCase> {};

TEST_P(QrNothing, GivesNoResult) {
  TBitmap picture = GetParam().picture();
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const auto result = manager.Scan(picture);
  EXPECT_EQ(result, nullptr) << result->text();
}

TBitmap Flat(int width, int height, double shading, double noise, std::uint32_t seed) {
  TBitmap image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y, Grey(200));
  ApplyShading(image, shading, 40.0);
  AddNoise(image, noise, seed);
  return image;
}

// A symbol with a band of its data modules overwritten by a pseudo-random
// pattern: more codewords lost than level L corrects.
TBitmap Damaged(double moduleSize, std::uint32_t seed) {
  TEncodeOptions encode;
  encode.qrVersion = 5;
  encode.qrEcc = TQrEcc::L;
  TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, randomLetters(100, seed, false), encode);
  std::mt19937 rng(seed);
  for (int y = 9; y < grid.Rows() - 9; ++y)
    for (int x = 9; x < grid.Width() - 9; ++x)
      grid.Set(x, y, (rng() & 1U) != 0);
  TRenderOptions o = CameraFrameOptions(288, 288, seed);
  o.moduleSize = moduleSize;
  return RenderGrid(grid, o).image;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QrNothing,
    ::testing::Values(TNothingCase{"FlatDesk640x480", [] { return Flat(640, 480, 0.5, 3.0, 1); }},
                      TNothingCase{"HeavyNoise288", [] { return Flat(288, 288, 0.0, 45.0, 2); }},
                      TNothingCase{"ScrambledVersion5At4px", [] { return Damaged(4.0, 3); }},
                      TNothingCase{"ScrambledVersion5At7px", [] { return Damaged(7.0, 4); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
