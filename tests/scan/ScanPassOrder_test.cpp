// The order of the attempts in one scan: every reader's plain pass before
// any reader's costly retries (the image turned 90 degrees, rows binarized
// from their own edges, slanted lines), with the real readers behind a
// factory that logs each pass it hands on; and that what only a retry finds
// is still found.

#include "ReaderRegistry.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ruvqr {
namespace {

using namespace ruvqr::testsupport;
using H = TDecodeHintType;

// A real reader that logs "FORMAT plain" or "FORMAT retries" for each pass
// it is asked for, then hands the pass on.
class TLoggingReader : public IReader, public IMultipleReader {
public:
  TLoggingReader(std::shared_ptr<IReader> inner, std::string name, std::vector<std::string> *log)
      : FInner(std::move(inner)), FName(std::move(name)), FLog(log) {}
  using IReader::decode;
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override {
    if (auto result = decodePass(image, hints, TReadPass::Plain))
      return result;
    return decodePass(image, hints, TReadPass::Retries);
  }
  std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) override {
    note(pass);
    return FInner->decodePass(image, hints, pass);
  }
  TReadResults decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) override {
    TReadResults all = decodeMultiplePass(image, hints, TReadPass::Plain);
    for (auto &result : decodeMultiplePass(image, hints, TReadPass::Retries))
      all.push_back(std::move(result));
    return all;
  }
  TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                  TReadPass pass) override {
    note(pass);
    auto *multiple = dynamic_cast<IMultipleReader *>(FInner.get());
    if (multiple != nullptr)
      return multiple->decodeMultiplePass(image, hints, pass);
    TReadResults results;
    if (auto result = FInner->decodePass(image, hints, pass))
      results.push_back(std::move(result));
    return results;
  }
  void reset() override { FInner->reset(); }

private:
  void note(TReadPass pass) {
    FLog->push_back(FName + (pass == TReadPass::Plain ? " plain" : " retries"));
  }

  std::shared_ptr<IReader> FInner;
  std::string FName;
  std::vector<std::string> *FLog;
};

TReaderFactory loggingFactory(std::vector<std::string> *log) {
  return [log](TBarcodeFormat format, const TDecodeHints *hints) -> std::shared_ptr<IReader> {
    auto inner = CreateReader(format, hints);
    if (!inner)
      return nullptr;
    return std::make_shared<TLoggingReader>(std::move(inner), BarcodeFormatName(format), log);
  };
}

std::unique_ptr<TDecodeHints> hintsOf(std::initializer_list<TDecodeHintType> types) {
  auto hints = std::make_unique<TDecodeHints>();
  for (const auto type : types)
    (*hints)[type] = std::monostate{};
  return hints;
}

struct TPlaced {
  TSymbology symbology;
  std::string text;
  double x;
  double y;
  double rotation;
  double moduleSize;
};

// A camera-like 640 x 480 frame: grey desk, the symbols, blur and noise.
TBitmap drawFrame(const std::vector<TPlaced> &items, bool lightOnDark = false) {
  TBitmap frame(640, 480);
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      frame.SetPixel(x, y, lightOnDark ? 0x303030 : 0xB4B4B4);
  for (const TPlaced &item : items) {
    TRenderOptions options;
    options.moduleSize = item.moduleSize;
    options.centre = TPointF{item.x, item.y};
    options.rotation = item.rotation;
    options.antiAlias = true;
    options.light = lightOnDark ? Grey(30) : Grey(225);
    options.dark = lightOnDark ? Grey(225) : Grey(30);
    DrawGrid(frame, EncodeSymbol(item.symbology, item.text), options);
  }
  BlurBitmap(frame, 0.5);
  AddNoise(frame, 2.0, 11);
  return frame;
}

// Index of the first entry ending in `suffix`, or the log's size.
std::size_t firstWith(const std::vector<std::string> &log, const std::string &suffix) {
  const auto it = std::find_if(log.begin(), log.end(), [&](const std::string &entry) {
    return entry.size() >= suffix.size() &&
           entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
  return static_cast<std::size_t>(it - log.begin());
}

std::optional<int> orientation(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IIntegerMetadata>(
            meta->Get(TResultMetadataType::ORIENTATION)))
      return value->Value();
  return std::nullopt;
}

const TPlaced kUprightQr{TSymbology::QrCode, "plain pass first", 460, 240, 0, 4};
const TPlaced kTurnedCode128{TSymbology::Code128, "TURNED-128", 160, 240, 90, 2};

// A QR frame with rotation allowed (ruvqr-scan's default hints): the QR
// reader's plain pass finds it; no linear reader turns the image first.
TEST(ScanPassOrder, QrFrameRunsNoRetries) {
  for (const bool lightOnDark : {false, true}) {
    SCOPED_TRACE(lightOnDark ? "light on dark, inversion on" : "dark on light");
    std::vector<std::string> log;
    auto hints = lightOnDark ? hintsOf({H::TRY_HARDER, H::ENABLE_INVERSION})
                             : hintsOf({H::TRY_HARDER});
    TScanManager manager(TBarcodeFormat::NONE, std::move(hints), loggingFactory(&log));
    TBitmap frame = drawFrame({kUprightQr}, lightOnDark);
    const auto result = manager.Scan(frame);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
    EXPECT_EQ(result->text(), kUprightQr.text);
    EXPECT_EQ(firstWith(log, " retries"), log.size()) << ::testing::PrintToString(log);
    // The eight linear readers, then QR; on light-on-dark frames all ten
    // readers on the frame as it is first.
    EXPECT_EQ(log.size(), lightOnDark ? 19u : 9u) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "QR_CODE plain");
  }
}

// A Code 128 symbol turned 90 degrees is found by a retry, after every
// reader's plain pass, and comes back upright-mapped with its orientation.
TEST(ScanPassOrder, TurnedLinearSymbolIsFoundByTheRetries) {
  std::vector<std::string> log;
  TScanManager manager(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}), loggingFactory(&log));
  TBitmap frame = drawFrame({kTurnedCode128});
  const auto result = manager.Scan(frame);
  ASSERT_NE(result, nullptr) << ::testing::PrintToString(log);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
  EXPECT_EQ(result->text(), kTurnedCode128.text);
  EXPECT_EQ(orientation(*result), std::optional<int>(270));
  const std::size_t firstRetry = firstWith(log, " retries");
  ASSERT_LT(firstRetry, log.size());
  EXPECT_EQ(firstRetry, 10u) << ::testing::PrintToString(log);
  EXPECT_EQ(firstWith(log, " plain"), 0u);
  for (std::size_t i = firstRetry; i < log.size(); ++i)
    EXPECT_THAT(log[i], ::testing::EndsWith(" retries"));

  // The window's hints forbid turning: the turned symbol is not read.
  TScanManager upright(TBarcodeFormat::NONE,
                       hintsOf({H::TRY_HARDER, H::TRY_HARDER_WITHOUT_ROTATION}));
  TBitmap again = drawFrame({kTurnedCode128});
  const auto none = upright.Scan(again);
  EXPECT_TRUE(none == nullptr || none->BarcodeFormat() != TBarcodeFormat::CODE_128);
}

// Two symbols, one that only a retry reads and one that a plain pass
// reads: Scan gives the latter, whatever the readers' order; ScanAll gives
// both, the plain passes' finds first in its log.
TEST(ScanPassOrder, PlainFindWinsOverRetryFindOnAFrameWithTwoSymbols) {
  std::vector<std::string> log;
  TScanManager manager(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}), loggingFactory(&log));
  TBitmap frame = drawFrame({kTurnedCode128, kUprightQr});
  const auto result = manager.Scan(frame);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  EXPECT_EQ(result->text(), kUprightQr.text);
  EXPECT_EQ(firstWith(log, " retries"), log.size());

  log.clear();
  TScanManager all(TBarcodeFormat::NONE, hintsOf({H::TRY_HARDER}), loggingFactory(&log));
  TBitmap frame2 = drawFrame({kTurnedCode128, kUprightQr});
  const auto results = all.ScanAll(frame2);
  std::vector<std::string> texts;
  for (const auto &found : results)
    texts.push_back(found->text());
  EXPECT_THAT(texts, ::testing::UnorderedElementsAre(kUprightQr.text, kTurnedCode128.text));
  // The full-size pass: ten plain passes, then ten retries.
  ASSERT_GE(log.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i)
    EXPECT_THAT(log[i], ::testing::EndsWith(i < 10 ? " plain" : " retries")) << i;
}

} // namespace
} // namespace ruvqr
