// Frames of the benchmark corpus on which the linear readers once reported a
// wrong text or a symbol that is not there, or missed a clean symbol. Each
// frame is rebuilt from its plan and scanned as the window scans (TRY_HARDER
// and TRY_HARDER_WITHOUT_ROTATION, every reader): the scan may find nothing or
// the printed text, never anything else; clean symbols must be read.

#include "CorpusPlan.h"

#include "DecodeHintType.h"
#include "ReadResult.h"
#include "ScanManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace ruvqr::bench {
namespace {

struct TFrameCase {
  std::string name;
  TFramePlan plan;
  std::string fault;    // what the readers once reported
  bool turning = false; // scanned as the command line does, not as the window
};

void PrintTo(const TFrameCase &c, std::ostream *os) {
  *os << c.name;
}

std::unique_ptr<TDecodeHints> WindowHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

// The add-on's digits, or nothing.
std::string AddOnText(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto extension = std::dynamic_pointer_cast<IStringMetadata>(
            meta->Get(TResultMetadataType::UPC_EAN_EXTENSION)))
      return extension->Value();
  return {};
}

// The command line's hints: turned rows and slanted lines are read too.
std::unique_ptr<TDecodeHints> CommandLineHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  return hints;
}

// The frame scanned as the window does, or with `turning` as the command line
// does.
std::unique_ptr<TReadResult> ScanFrame(const TBuiltFrame &frame, bool turning) {
  TBitmap bitmap = BitmapFromGrey(DecodeGrey(frame.fileBytes));
  TScanManager manager(TBarcodeFormat::NONE, turning ? CommandLineHints() : WindowHints());
  return manager.Scan(bitmap);
}

class OneDReaderFrameTest : public testing::TestWithParam<TFrameCase> {};

TEST_P(OneDReaderFrameTest, ReadsThePrintedTextOrNothing) {
  const TFrameCase &c = GetParam();
  const TBuiltFrame frame = BuildFrame(c.plan);
  const std::unique_ptr<TReadResult> result = ScanFrame(frame, c.turning);
  if (!result)
    return;
  // As the corpus writes it: the main symbol's digits, then the add-on's.
  const std::string addOn = AddOnText(*result);
  const std::string text = result->text() + addOn;
  ASSERT_FALSE(frame.entry.expected.empty())
      << frame.entry.file << ": no symbol, read " << BarcodeFormatName(result->BarcodeFormat())
      << " " << text << " (once: " << c.fault << ")";
  const std::string &expected = frame.entry.expected[0];
  // The main symbol alone, its add-on missed, is no wrong text.
  if (c.plan.group == "EAN_UPC_ADDON" && addOn.empty() && expected.size() > text.size()) {
    EXPECT_EQ(text, expected.substr(0, text.size())) << frame.entry.file;
    return;
  }
  EXPECT_EQ(text, expected) << frame.entry.file << " read as "
                            << BarcodeFormatName(result->BarcodeFormat()) << " (once: " << c.fault
                            << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OneDReaderFrameTest,
    testing::Values(
        // Printed text whose strokes look like bars, with an add-on "found"
        // far from the main symbol.
        TFrameCase{
            "LabelAsUpcE", {kNoSymbolGroup, kNoSymbolLevel, 23, 1920, 1080}, "UPC_E 1117352217"},
        TFrameCase{
            "TextAsUpcE", {kNoSymbolGroup, kNoSymbolLevel, 32, 1920, 1080}, "UPC_E 15670736"},
        TFrameCase{"Code39AsUpcE", {"CODE_39", "camera", 27, 640, 480}, "UPC_E 05772719"},
        // The tail of a longer ITF symbol.
        TFrameCase{"ItfPart", {"ITF", "camera", 5, 1920, 1080}, "ITF 36204186"},
        // The head of an ITF symbol cut off by the frame, beside printed
        // text: a slanted line leaves it through the ends of its bars, into
        // white that reaches the frame's edge.
        TFrameCase{
            "ItfHeadAtSlant", {kNoSymbolGroup, kNoSymbolLevel, 57, 640, 480}, "ITF 141317", true},
        TFrameCase{"Ean8SpuriousAddOn", {"EAN_8", "camera", 8, 1920, 1080}, "EAN_8 3997427382"},
        TFrameCase{"Ean8WrongDigits", {"EAN_8", "camera", 24, 640, 480}, "EAN_8 71881614"},
        TFrameCase{"UpcEWrongDigits", {"UPC_E", "camera", 18, 640, 480}, "UPC_E 16913387"},
        TFrameCase{"UpcEWrongTail", {"UPC_E", "camera", 29, 1920, 1080}, "UPC_E 02270728"},
        // A 2-digit add-on read from the first digits of a 5-digit one.
        TFrameCase{
            "AddOnTwoOfFive", {"EAN_UPC_ADDON", "camera", 7, 640, 480}, "UPC_A 69175880080815"},
        TFrameCase{"Ean13AsUpcA", {"EAN_UPC_ADDON", "camera", 9, 640, 480}, "UPC_A 170107211132"},
        // Bars 1.1 to 1.4 pixels wide read on the image binarizer's rows,
        // where one pixel is most of a module: elements of one module
        // measured as two and back, the check passed, on every row alike.
        TFrameCase{"NarrowCode128Digits", {"CODE_128", "narrow", 19, 640, 480}, "CODE_128 264546"},
        TFrameCase{
            "NarrowCode128Pairs", {"CODE_128", "narrow", 29, 1920, 1080}, "CODE_128 74027144"},
        TFrameCase{"NarrowEan13", {"EAN_13", "narrow", 14, 1920, 1080}, "EAN_13 7428100027100"},
        TFrameCase{"NarrowUpcE1", {"UPC_E", "narrow", 5, 1920, 1080}, "UPC_E 04627948"},
        TFrameCase{"NarrowUpcE2", {"UPC_E", "narrow", 11, 1920, 1080}, "UPC_E 12191925"},
        TFrameCase{"NarrowUpcE3", {"UPC_E", "narrow", 12, 640, 480}, "UPC_E 05916382"},
        TFrameCase{"NarrowUpcE4", {"UPC_E", "narrow", 17, 1920, 1080}, "UPC_E 16426511"},
        TFrameCase{
            "NarrowAddOn", {"EAN_UPC_ADDON", "narrow", 11, 1920, 1080}, "EAN_13 908847394106912"}),
    [](const testing::TestParamInfo<TFrameCase> &info) { return info.param.name; });

class CleanOneDFrameTest : public testing::TestWithParam<TFrameCase> {};

TEST_P(CleanOneDFrameTest, IsRead) {
  const TFrameCase &c = GetParam();
  const TBuiltFrame frame = BuildFrame(c.plan);
  ASSERT_FALSE(frame.entry.expected.empty());
  const std::unique_ptr<TReadResult> result = ScanFrame(frame, c.turning);
  ASSERT_NE(result, nullptr) << frame.entry.file << " (once: " << c.fault << ")";
  EXPECT_EQ(result->text(), frame.entry.expected[0]) << frame.entry.file;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CleanOneDFrameTest,
    testing::Values(
        // Upright 8-digit ITF on a white label with a ten-module margin, grey
        // desk beyond it: blur left a little less than ten narrow widths of
        // white before the start pattern.
        TFrameCase{"ItfMarginBlurred640", {"ITF", "clean", 10, 640, 480}, "nothing"},
        TFrameCase{"ItfMarginBlurred1920", {"ITF", "clean", 2, 1920, 1080}, "nothing"},
        // Narrow ITF (bars 1.2 to 1.4 pixels) on a label among printed text:
        // the text beside the label holds start and end pattern look-alikes
        // on every row through the symbol.
        TFrameCase{"ItfNarrowAmongText1", {"ITF", "narrow", 8, 1920, 1080}, "nothing"},
        TFrameCase{"ItfNarrowAmongText2", {"ITF", "narrow", 14, 1920, 1080}, "nothing"},
        TFrameCase{"ItfNarrowAmongText3", {"ITF", "narrow", 29, 1920, 1080}, "nothing"},
        TFrameCase{
            "ItfNarrowAmongText3Turning", {"ITF", "narrow", 29, 1920, 1080}, "nothing", true}),
    [](const testing::TestParamInfo<TFrameCase> &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::bench
