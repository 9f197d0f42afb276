// Frames without any linear symbol must give no linear result: printed-text
// patterns, noise, textures, and QR / Data Matrix symbols. Every frame is
// scanned by the four readers here with TRY_HARDER (upright and turned rows,
// both row binarizations).

#include "OneD/OneDReader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace ruvqr::onedtest {
namespace {

constexpr int kSide = 288;
constexpr int kFramesPerKind = 75;

void Fill(TBitmap &bitmap, std::uint32_t rgb) {
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      bitmap.SetPixel(x, y, rgb);
}

void FillRect(TBitmap &bitmap, int left, int top, int width, int height, std::uint32_t rgb) {
  for (int y = std::max(0, top); y < std::min(bitmap.Height(), top + height); ++y)
    for (int x = std::max(0, left); x < std::min(bitmap.Width(), left + width); ++x)
      bitmap.SetPixel(x, y, rgb);
}

// Lines of "words": letters made of thin vertical and horizontal strokes, as
// a phone sees the text printed next to a barcode.
TBitmap PrintedText(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> any(0, 1 << 30);
  TBitmap bitmap(kSide, kSide);
  Fill(bitmap, testsupport::Grey(235));
  const int lineHeight = 10 + any(random) % 14;
  const int stroke = 1 + lineHeight / 10;
  for (int top = 6; top + lineHeight < kSide; top += lineHeight + lineHeight / 2) {
    int x = 4 + any(random) % 10;
    while (x < kSide - 10) {
      const int letters = 1 + any(random) % 9;
      for (int l = 0; l < letters && x < kSide - 10; ++l) {
        const int width = lineHeight / 2 + any(random) % (lineHeight / 2 + 1);
        // One to three stems and up to three bars per letter.
        const int stems = 1 + any(random) % 3;
        for (int s = 0; s < stems; ++s)
          FillRect(bitmap, x + (any(random) % width), top + (any(random) % 3), stroke,
                   lineHeight - any(random) % (lineHeight / 2), testsupport::Grey(30));
        const int bars = any(random) % 4;
        for (int b = 0; b < bars; ++b)
          FillRect(bitmap, x, top + any(random) % lineHeight, width, stroke, testsupport::Grey(30));
        x += width + stroke + 1 + any(random) % 3;
      }
      x += lineHeight / 2 + any(random) % lineHeight;
    }
  }
  testsupport::BlurBitmap(bitmap, 0.4 + (seed % 5) * 0.2);
  testsupport::AddNoise(bitmap, 2.0 + seed % 6, seed);
  return bitmap;
}

// Grey levels of every strength of noise, on light or dark ground.
TBitmap Noise(std::uint32_t seed) {
  TBitmap bitmap(kSide, kSide);
  Fill(bitmap, testsupport::Grey(static_cast<std::uint8_t>(40 + (seed * 37) % 180)));
  testsupport::AddNoise(bitmap, 4.0 + (seed % 12) * 6.0, seed);
  if (seed % 3 == 0)
    testsupport::BlurBitmap(bitmap, 0.5 + (seed % 4) * 0.5);
  return bitmap;
}

// Wood grain, fabric, gratings, checkerboards and irregular stripes.
TBitmap Texture(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TBitmap bitmap(kSide, kSide);
  const int kind = static_cast<int>(seed % 4);
  const double period = 3.0 + unit(random) * 20.0;
  const double angle = unit(random) * 3.14159;
  const double warp = unit(random) * 8.0;
  // Irregular stripes: widths drawn from a continuous range, not in the
  // proportions of any symbology.
  std::vector<double> edges{0.0};
  while (edges.back() < 2.0 * kSide)
    edges.push_back(edges.back() + 2.0 + unit(random) * 9.0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double u = x * std::cos(angle) + y * std::sin(angle);
      const double v = -x * std::sin(angle) + y * std::cos(angle);
      double level = 0.0;
      switch (kind) {
      case 0: // wood grain: warped sinusoid
        level = 0.5 + 0.5 * std::sin((u + warp * std::sin(v / 17.0)) * 6.2832 / period);
        break;
      case 1: // fabric
        level = 0.5 + 0.25 * std::sin(u * 6.2832 / period) + 0.25 * std::sin(v * 6.2832 / period);
        break;
      case 2: { // checkerboard
        const int cu = static_cast<int>(std::floor(u / period));
        const int cv = static_cast<int>(std::floor(v / period));
        level = ((cu + cv) & 1) != 0 ? 1.0 : 0.0;
        break;
      }
      default: { // irregular stripes
        const double w = std::fmod(u + 2.0 * kSide, 2.0 * kSide);
        const auto it = std::upper_bound(edges.begin(), edges.end(), w);
        level = ((it - edges.begin()) & 1) != 0 ? 0.9 : 0.1;
        break;
      }
      }
      bitmap.SetPixel(x, y, testsupport::Grey(static_cast<std::uint8_t>(30 + level * 200)));
    }
  }
  testsupport::BlurBitmap(bitmap, 0.6);
  testsupport::AddNoise(bitmap, 3.0, seed);
  return bitmap;
}

// A QR Code or Data Matrix symbol, turned, at several module sizes.
TBitmap TwoDimensional(std::uint32_t seed) {
  TRenderOptions options;
  options.frameWidth = kSide;
  options.frameHeight = kSide;
  options.moduleSize = 2.0 + (seed % 5);
  options.rotation = (seed * 23) % 360;
  options.antiAlias = seed % 2 == 0;
  options.blurSigma = (seed % 3) * 0.4;
  const std::string text = "RuvWebCamQR #" + std::to_string(seed * 7919);
  const auto symbology =
      seed % 2 == 0 ? testsupport::TSymbology::QrCode : testsupport::TSymbology::DataMatrix;
  return testsupport::RenderToBitmap(symbology, text, options);
}

struct TFrameKind {
  std::string name;
  std::function<TBitmap(std::uint32_t)> make;
};

void PrintTo(const TFrameKind &c, std::ostream *os) {
  *os << c.name;
}

class OneDReaderFalsePositive : public ::testing::TestWithParam<TFrameKind> {};

TEST_P(OneDReaderFalsePositive, NoLinearResult) {
  for (std::uint32_t seed = 1; seed <= kFramesPerKind; ++seed) {
    auto hints = MakeHints({TDecodeHintType::TRY_HARDER});
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] =
        std::vector<TBarcodeFormat>{TBarcodeFormat::CODE_128, TBarcodeFormat::CODE_39,
                                    TBarcodeFormat::CODE_93, TBarcodeFormat::ITF};
    const auto result = ScanWith(GetParam().make(seed), std::move(hints));
    EXPECT_EQ(result, nullptr) << "seed " << seed << ": "
                               << (result ? BarcodeFormatName(result->BarcodeFormat()) : "")
                               << " \"" << TextOf(result) << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, OneDReaderFalsePositive,
                         ::testing::Values(TFrameKind{"PrintedText", PrintedText},
                                           TFrameKind{"Noise", Noise},
                                           TFrameKind{"Texture", Texture},
                                           TFrameKind{"QrAndDataMatrix", TwoDimensional}),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
