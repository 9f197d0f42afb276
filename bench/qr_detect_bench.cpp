// Locating a QR symbol in the scan area the window hands over: the finder
// pattern search alone, and the whole detection (finders, alignment pattern,
// sampling), on binarised camera-like crops:
//  - the 288 x 288 centre square of a 640 x 480 frame, version 4 at 3.5 px
//    per module;
//  - the 648 x 648 centre square of a 1920 x 1080 frame, version 10 at 7 px.
// Binarisation happens once, outside the timed loop.

#include "BinaryBitmap.h"
#include "CameraFrame.h"
#include "Common/BitMatrix.h"
#include "HybridBinarizer.h"
#include "ImageEffects.h"
#include "QrCode/Internal/Detector.h"
#include "QrCode/Internal/FinderPatternFinder.h"
#include "RGBLuminanceSource.h"
#include "SymbolRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TCropCase {
  int frameWidth;
  int frameHeight;
  int version; // 0: a Data Matrix symbol instead, so no QR symbol at all
  double moduleSize;
  bool wholeFrame = false; // the whole frame, not the window's centre square
};

TBitMatrix Binarised(TBitmap image) {
  auto source = TRGBLuminanceSource::CreateFromBitmap(image, image.Width(), image.Height());
  TBinaryBitmap binary(std::make_shared<THybridBinarizer>(source));
  const TBitMatrix *matrix = binary.BlackMatrix();
  if (matrix == nullptr) {
    throw std::runtime_error("no black matrix");
  }
  return *matrix;
}

TBitMatrix BinarisedCrop(const TCropCase &c) {
  TRenderOptions options = CameraFrameOptions(c.frameWidth, c.frameHeight);
  options.moduleSize = c.moduleSize;
  TEncodeOptions encode;
  encode.qrVersion = c.version;
  const TRenderedSymbol frame =
      RenderSymbol(c.version > 0 ? TSymbology::QrCode : TSymbology::DataMatrix,
                   "https://example.com/bench/detect", options, encode);
  return Binarised(c.wholeFrame ? frame.image : CropCentreSquare(frame.image));
}

const TCropCase kSmallCrop{640, 480, 4, 3.5};
const TCropCase kLargeCrop{1920, 1080, 10, 7.0};
// Most frames the window scans hold no QR symbol: the search must give up
// quickly (both scans of a try-harder search run).
const TCropCase kNoQrCrop{640, 480, 0, 4.0};
// The scan reads whole frames too (and their halves and quarters).
const TCropCase kNoQrFrame640{640, 480, 0, 4.0, true};
const TCropCase kNoQrFrame1920{1920, 1080, 0, 7.0, true};

void FinderSearchIn(benchmark::State &state, const TBitMatrix &bits, bool expectSymbol) {
  const TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  for (auto _ : state) {
    QrCode::Internal::TFinderPatternFinder finder(bits);
    auto info = finder.find(&hints);
    if (!info && expectSymbol) {
      state.SkipWithError("finder patterns not found");
      break;
    }
    benchmark::DoNotOptimize(info);
  }
}

void FinderSearch(benchmark::State &state, const TCropCase &c) {
  FinderSearchIn(state, BinarisedCrop(c), c.version > 0);
}

void Detection(benchmark::State &state, const TCropCase &c) {
  const TBitMatrix bits = BinarisedCrop(c);
  const TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  for (auto _ : state) {
    QrCode::Internal::TDetector detector(bits);
    auto result = detector.detect(&hints);
    if (!result) {
      state.SkipWithError("symbol not detected");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void BM_QrFinder_Crop288_V4(benchmark::State &state) {
  FinderSearch(state, kSmallCrop);
}
void BM_QrDetect_Crop288_V4(benchmark::State &state) {
  Detection(state, kSmallCrop);
}
void BM_QrFinder_Crop648_V10(benchmark::State &state) {
  FinderSearch(state, kLargeCrop);
}
void BM_QrDetect_Crop648_V10(benchmark::State &state) {
  Detection(state, kLargeCrop);
}

void BM_QrFinder_Crop288_NoQr(benchmark::State &state) {
  FinderSearch(state, kNoQrCrop);
}

void BM_QrFinder_Frame640_NoQr(benchmark::State &state) {
  FinderSearch(state, kNoQrFrame640);
}
void BM_QrFinder_Frame1920_NoQr(benchmark::State &state) {
  FinderSearch(state, kNoQrFrame1920);
}
// Busy texture: black and white blocks of 2 pixels, many short runs per row.
void BM_QrFinder_Noise640(benchmark::State &state) {
  FinderSearchIn(state, Binarised(NoiseFrame(640, 480, 2, 7)), false);
}

BENCHMARK(BM_QrFinder_Crop288_V4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrDetect_Crop288_V4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrFinder_Crop648_V10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrDetect_Crop648_V10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrFinder_Crop288_NoQr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrFinder_Frame640_NoQr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrFinder_Frame1920_NoQr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrFinder_Noise640)->Unit(benchmark::kMicrosecond);

} // namespace
