// Symbols rendered with libzint, decoded through TScanManager as the window
// does: the whole pipeline from bitmap to text with the real readers.
#include "CameraFrame.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

namespace ruvqr {
namespace {

using testsupport::TRenderOptions;
using testsupport::TSymbology;

// The window's hints, plus whatever a case adds.
std::unique_ptr<TDecodeHints> windowHints(bool inversion) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  // The key is added only when wanted, because its mere presence counts; there is no stored false.
  if (inversion)
    (*hints)[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
  return hints;
}

// Common starting point for the cases here. Each caller gets its own copy and may change it
// freely.
TRenderOptions scanArea() {
  TRenderOptions options = testsupport::CameraFrameOptions(288, 288);
  options.moduleSize = 5.0;
  return options;
}

const char *const kText = "RuvWebCamQR frame";

struct RoundTripCase {
  const char *name;
  bool invert;          // light modules on a dark ground
  bool enableInversion; // ENABLE_INVERSION hint
  TPixelFormat pixelFormat;
  double shading; // fraction of the light lost across the frame
  bool found;
};

class ScanRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ScanRoundTrip, DecodesWhatWasRendered) {
  const auto &c = GetParam();
  TRenderOptions options = scanArea();
  options.invert = c.invert;
  // With inversion the modules are light, so the ground must be nearly black to keep the contrast.
  if (c.invert)
    options.background = 0x101010;
  options.pixelFormat = c.pixelFormat;
  options.shading = c.shading;
  TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::QrCode, kText, options);
  // Makes sure the renderer delivered the requested format. Otherwise the 32-bit case could start
  // out as 24-bit, and the conversion check after the scan would prove nothing.
  ASSERT_EQ(bitmap.PixelFormat(), c.pixelFormat);

  TScanManager manager(TBarcodeFormat::NONE, windowHints(c.enableInversion));
  const auto result = manager.Scan(bitmap);
  // Scan converts the caller's own bitmap, and does so whether or not a symbol is found.
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  // Leaves before the checks below, which would dereference a null result.
  if (!c.found) {
    EXPECT_EQ(result, nullptr);
    return;
  }
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), kText);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  // A QR symbol has three finder patterns, each giving a point; an alignment pattern may add
  // another, hence no exact count.
  EXPECT_GE(result->resultPoints().size(), 3U);
}

// The two LightOnDark cases differ only in the hint, so the hint alone must account for the
// different outcome.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanRoundTrip,
    ::testing::Values(RoundTripCase{"DarkOnLight", false, false, TPixelFormat::pf24bit, 0.0, true},
                      RoundTripCase{"ThirtyTwoBit", false, false, TPixelFormat::pf32bit, 0.0, true},
                      RoundTripCase{"UnevenLight", false, false, TPixelFormat::pf24bit, 0.6, true},
                      RoundTripCase{"LightOnDarkWithoutInversion", true, false,
                                    TPixelFormat::pf24bit, 0.0, false},
                      RoundTripCase{"LightOnDarkWithInversion", true, true, TPixelFormat::pf24bit,
                                    0.0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanRoundTrip, QrCodeFormatAlone) {
  TBitmap qr = testsupport::RenderToBitmap(TSymbology::QrCode, kText, scanArea());
  TScanManager manager(TBarcodeFormat::QR_CODE, windowHints(false));
  // NONE gives all readers, a named format just its own. ASSERT stops the test if the list is not
  // the single reader intended.
  ASSERT_EQ(manager.multiFormatReader().readers()->size(), 1U);
  const auto result = manager.Scan(qr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), kText);
}

// One manager serves all frames, as in continuous scanning. The texts differ and a blank frame
// follows each symbol, so a result left over from an earlier scan would be caught either way.
TEST(ScanRoundTrip, OneManagerScansManyFrames) {
  TScanManager manager(TBarcodeFormat::NONE, windowHints(true));
  for (const char *text : {"first", "second", "third"}) {
    TBitmap bitmap = testsupport::RenderToBitmap(TSymbology::QrCode, text, scanArea());
    const auto result = manager.Scan(bitmap);
    ASSERT_NE(result, nullptr) << text;
    EXPECT_EQ(result->text(), text);
    TBitmap blank(288, 288);
    EXPECT_EQ(manager.Scan(blank), nullptr);
  }
}

} // namespace
} // namespace ruvqr
