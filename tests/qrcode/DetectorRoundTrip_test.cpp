// The QR path end to end on pictures that strain the locating stage: small
// blurred modules, slanted symbols without an alignment pattern, large
// versions at fractional module sizes, symbols that fill the scan area at an
// angle. Scanned the way the window does: the centre square of a camera
// frame, format NONE (every reader), TRY_HARDER and TRY_HARDER_WITHOUT_ROTATION.

#include "CameraFrame.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

std::unique_ptr<TReadResult> ScanLikeTheWindow(TBitmap crop) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  return manager.Scan(crop);
}

struct TCameraCase {
  std::string name;
  int frameWidth, frameHeight;
  int version;
  double moduleSize;
  double rotation;
  double blur;
  double noise;
  double slant; // pixels each top corner moves towards the middle
};

void PrintTo(const TCameraCase &c, std::ostream *os) {
  *os << c.name;
}

class LocatingRoundTrip : public testing::TestWithParam<TCameraCase> {};

TEST_P(LocatingRoundTrip, DecodesTheCentreCrop) {
  const TCameraCase &c = GetParam();
  TRenderOptions options = CameraFrameOptions(c.frameWidth, c.frameHeight, 9);
  options.moduleSize = c.moduleSize;
  options.rotation = c.rotation;
  options.blurSigma = c.blur;
  options.noiseSigma = c.noise;
  options.cornerShift = {TPointF{c.slant, 0}, TPointF{-c.slant, 0}, TPointF{0, 0}, TPointF{0, 0}};
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  const std::string text = c.name.substr(0, 12);
  const TRenderedSymbol frame = RenderSymbol(TSymbology::QrCode, text, options, encode);
  const auto result = ScanLikeTheWindow(CropCentreSquare(frame.image));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
}

INSTANTIATE_TEST_SUITE_P(Camera, LocatingRoundTrip,
                         testing::Values(
                             // small modules, blurred: the finder's second, looser pass
                             TCameraCase{"v4_m3_blurred", 640, 480, 4, 3.0, 0, 1.0, 10, 0},
                             TCameraCase{"v2_m2_5_turned", 640, 480, 2, 2.5, 10, 0.6, 3, 0},
                             TCameraCase{"v7_m3_blurred_turned", 640, 480, 7, 3.0, 30, 1.0, 3, 0},
                             // no alignment pattern, photographed at a slant
                             TCameraCase{"v1_m6_slanted", 640, 480, 1, 6.0, 0, 0.6, 3, 12},
                             TCameraCase{"v1_m5_slanted_turned", 640, 480, 1, 5.0, 35, 0.6, 3, 10},
                             // at 45 degrees the alignment search takes something else for the
                             // pattern; the corner traced from the finder edges exposes it
                             TCameraCase{"v2_m6_r45_slanted", 640, 480, 2, 6.0, 45, 0.0, 3, 4.86},
                             // large versions at fractional module sizes: the version blocks
                             // settle the dimension
                             TCameraCase{"v11_m2_5", 640, 480, 11, 2.5, 0, 0.4, 3, 0},
                             TCameraCase{"v20_m4_5_turned", 1920, 1080, 20, 4.5, 20, 0.6, 3, 0},
                             TCameraCase{"v30_m3_3", 1920, 1080, 30, 3.3, 0, 0.6, 3, 0},
                             // a symbol filling the scan area at an angle: the run across each
                             // finder is cut by the crop's border
                             TCameraCase{"v4_m5_5_fills_crop", 640, 480, 4, 5.5, 30, 0.6, 3, 0}),
                         [](const testing::TestParamInfo<TCameraCase> &info) {
                           return info.param.name;
                         });

} // namespace
