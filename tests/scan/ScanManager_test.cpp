// The scan's retries when the full-size pass finds nothing: which passes
// run for which hints, at which sizes, through which binarizer, and that
// what a reduced pass finds is reported in the bitmap's coordinates (the
// result's points and the points handed to the callback).

#include "CameraFrame.h"
#include "HybridBinarizer.h"
#include "LocalAverageBinarizer.h"
#include "LocalExtremesBinarizer.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ruvqr {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace ruvqr::testsupport;

// Records every image it is given ("hybrid 300x200", "average 300x200",
// "extremes 300x200")
// and reports a result, with a point at the image's centre, once the image
// is at most `findAtWidth` pixels wide (never when 0).
class TRecordingReader : public IReader {
public:
  TRecordingReader(std::vector<std::string> *log, int findAtWidth)
      : FLog(log), FFindAtWidth(findAtWidth) {}
  using IReader::decode;
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override {
    const bool average =
        std::dynamic_pointer_cast<TLocalAverageBinarizer>(image.Binarizer()) != nullptr;
    const bool extremes =
        std::dynamic_pointer_cast<TLocalExtremesBinarizer>(image.Binarizer()) != nullptr;
    FLog->push_back(std::string(average ? "average " : extremes ? "extremes " : "hybrid ") +
                    std::to_string(image.Width()) + "x" + std::to_string(image.Height()));
    const auto centre = TResultPointHelpers::CreateResultPoint(
        static_cast<float>(image.Width()) / 2.0f, static_cast<float>(image.Height()) / 2.0f);
    if (const auto callback = HintCallback(hints))
      callback(centre);
    if (FFindAtWidth == 0 || image.Width() > FFindAtWidth)
      return nullptr;
    return std::make_unique<TReadResult>("found", TBytes{}, TResultPointArray{centre, nullptr},
                                         TBarcodeFormat::QR_CODE);
  }
  void reset() override {}

private:
  std::vector<std::string> *FLog;
  int FFindAtWidth;
};

TReaderFactory recordingFactory(std::vector<std::string> *log, int findAtWidth) {
  return [=](TBarcodeFormat format, const TDecodeHints *) -> std::shared_ptr<IReader> {
    if (format != TBarcodeFormat::QR_CODE)
      return nullptr;
    return std::make_shared<TRecordingReader>(log, findAtWidth);
  };
}

std::unique_ptr<TDecodeHints> hintsOf(std::initializer_list<TDecodeHintType> types) {
  auto hints = std::make_unique<TDecodeHints>();
  for (const auto type : types)
    (*hints)[type] = std::monostate{};
  return hints;
}

struct TPassCase {
  const char *name;
  std::vector<TDecodeHintType> hints;
  int width;
  int height;
  std::vector<std::string> passes;
};

class ScanPasses : public ::testing::TestWithParam<TPassCase> {};

TEST_P(ScanPasses, RunForTheHintsDownToTheMinimumSize) {
  const TPassCase &c = GetParam();
  std::vector<std::string> log;
  auto hints = std::make_unique<TDecodeHints>();
  for (const auto type : c.hints)
    (*hints)[type] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints), recordingFactory(&log, 0));
  TBitmap bitmap(c.width, c.height);
  EXPECT_EQ(manager.Scan(bitmap), nullptr);
  EXPECT_THAT(log, ElementsAreArray(c.passes));
}

using H = TDecodeHintType;
INSTANTIATE_TEST_SUITE_P(
    Hints, ScanPasses,
    ::testing::Values(
        TPassCase{"NoHintsOnePass", {}, 300, 200, {"hybrid 300x200"}},
        TPassCase{"TryHarderHalvesWhileTheShorterSideKeeps64",
                  {H::TRY_HARDER},
                  300,
                  200,
                  {"hybrid 300x200", "hybrid 150x100", "average 300x200", "extremes 300x200"}},
        TPassCase{"OddSizesRoundUp",
                  {H::TRY_HARDER},
                  641,
                  259,
                  {"hybrid 641x259", "hybrid 321x130", "hybrid 161x65", "average 641x259",
                   "extremes 641x259"}},
        TPassCase{
            "TooSmallToReduce",
            {H::TRY_HARDER},
            127,
            300,
            {"hybrid 127x300", "average 127x300", "extremes 127x300"}},
        TPassCase{"PureBarcodeNeedsNoRetry",
                  {H::TRY_HARDER, H::PURE_BARCODE},
                  300,
                  200,
                  {"hybrid 300x200"}},
        TPassCase{"InversionAtEverySize",
                  {H::TRY_HARDER, H::ENABLE_INVERSION},
                  300,
                  200,
                  {"hybrid 300x200", "hybrid 300x200", "hybrid 150x100", "hybrid 150x100",
                   "average 300x200", "average 300x200", "extremes 300x200", "extremes 300x200"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Linear readers threshold rows on their own, so they read the first pass
// only; the retries belong to the matrix readers.
TEST(ScanRetry, LinearReadersTakePartInTheFirstPassOnly) {
  std::vector<std::string> log;
  const TReaderFactory factory = [&log](TBarcodeFormat format,
                                        const TDecodeHints *) -> std::shared_ptr<IReader> {
    if (format != TBarcodeFormat::QR_CODE && format != TBarcodeFormat::CODE_128)
      return nullptr;
    class TTaggedReader : public IReader {
    public:
      TTaggedReader(std::vector<std::string> *log, std::string tag) : FLog(log), FTag(tag) {}
      using IReader::decode;
      std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *) override {
        FLog->push_back(FTag + " " + std::to_string(image.Width()));
        return nullptr;
      }
      void reset() override {}

    private:
      std::vector<std::string> *FLog;
      std::string FTag;
    };
    return std::make_shared<TTaggedReader>(&log,
                                           format == TBarcodeFormat::QR_CODE ? "qr" : "code128");
  };
  TScanManager manager(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}), factory);
  TBitmap bitmap(300, 200);
  EXPECT_EQ(manager.Scan(bitmap), nullptr);
  EXPECT_THAT(log, ElementsAre("code128 300", "qr 300", "qr 150", "qr 300", "qr 300"));

  // Only linear formats named: nothing to retry.
  log.clear();
  auto linearOnly = hintsOf({H::TRY_HARDER});
  (*linearOnly)[TDecodeHintType::POSSIBLE_FORMATS] =
      std::vector<TBarcodeFormat>{TBarcodeFormat::CODE_128};
  TScanManager linear(TBarcodeFormat::NONE, std::move(linearOnly), factory);
  EXPECT_EQ(linear.Scan(bitmap), nullptr);
  EXPECT_THAT(log, ElementsAre("code128 300"));
}

TEST(ScanRetry, PointsOfAReducedPassAreInTheBitmapsCoordinates) {
  std::vector<std::string> log;
  TScanManager manager(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}), recordingFactory(&log, 100));
  std::vector<std::pair<float, float>> seen;
  manager.setOnResultPoint(
      [&seen](const std::shared_ptr<IResultPoint> &p) { seen.emplace_back(p->x(), p->y()); });
  TBitmap bitmap(400, 300);
  const auto result = manager.Scan(bitmap);
  ASSERT_NE(result, nullptr);
  EXPECT_THAT(log, ElementsAre("hybrid 400x300", "hybrid 200x150", "hybrid 100x75"));
  // The reader saw a 100 x 75 image and put its point at (50, 37.5).
  ASSERT_EQ(result->resultPoints().size(), 2U);
  EXPECT_FLOAT_EQ(result->resultPoints()[0]->x(), 200.0f);
  EXPECT_FLOAT_EQ(result->resultPoints()[0]->y(), 150.0f);
  EXPECT_EQ(result->resultPoints()[1], nullptr);
  EXPECT_THAT(seen, ElementsAre(std::make_pair(200.0f, 150.0f), std::make_pair(200.0f, 150.0f),
                                std::make_pair(200.0f, 150.0f)));
  // The plain callback is back in the hints for the next scan.
  seen.clear();
  TBitmap small(80, 80);
  manager.Scan(small);
  EXPECT_THAT(seen, ElementsAre(std::make_pair(40.0f, 40.0f)));
}

// A real symbol whose modules are far larger than the binarizer's
// neighbourhood: only the reduced passes read it, and its finder centres
// come back where the symbol was drawn.
TEST(ScanRetry, LargeModulesReadAtReducedScaleWithPointsOnTheSymbol) {
  const std::string text = "HELD CLOSE";
  TRenderOptions o = CameraFrameOptions(800, 800, 2);
  o.moduleSize = 36.0;
  o.blurSigma = 3.0;
  o.noiseSigma = 6.0;
  o.shading = 0.45;
  o.shadingAngle = 30.0;
  TEncodeOptions encode;
  encode.qrVersion = 1;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, text, o, encode);

  TBitmap once = rendered.image;
  TScanManager plain(TBarcodeFormat::NONE, nullptr);
  EXPECT_EQ(plain.Scan(once), nullptr);

  TBitmap image = rendered.image;
  TScanManager manager(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}));
  const auto result = manager.Scan(image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
  ASSERT_GE(result->resultPoints().size(), 3U);
  // Bottom-left, top-left and top-right finder centres.
  const TPointF expected[] = {rendered.placement.ModuleToImage(3.5, 17.5),
                              rendered.placement.ModuleToImage(3.5, 3.5),
                              rendered.placement.ModuleToImage(17.5, 3.5)};
  for (int i = 0; i < 3; ++i) {
    const auto &point = result->resultPoints()[static_cast<std::size_t>(i)];
    EXPECT_NEAR(point->x(), expected[i].x, o.moduleSize / 2) << "point " << i;
    EXPECT_NEAR(point->y(), expected[i].y, o.moduleSize / 2) << "point " << i;
  }
}

} // namespace
} // namespace ruvqr
