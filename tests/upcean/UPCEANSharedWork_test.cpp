// The work the four UPC/EAN readers share on one bitmap: the slanted lines
// sampled once and kept with the bitmap, the start guards of each row and
// line with the digits that follow them (kept in the bitmap's row notes),
// and the EAN-13 passes that the
// UPC-A reader's EAN-13 reader and the EAN-13 reader do not both make when
// they found nothing. Each reader must still find what it finds alone,
// whichever reader looked at the bitmap before it.
#include "upcean_fixture.h"

#include "BinaryBitmap.h"
#include "HybridBinarizer.h"
#include "OneD/EAN13Reader.h"
#include "OneD/EAN8Reader.h"
#include "OneD/UPCAReader.h"
#include "OneD/UPCEReader.h"
#include "RGBLuminanceSource.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TFrame {
  explicit TFrame(TBitmap &bitmap)
      : source(TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height())),
        image(std::make_shared<THybridBinarizer>(source)) {}
  std::shared_ptr<TLuminanceSource> source;
  TBinaryBitmap image;
};

TBitmap Tilted(TSymbology symbology, const char *input, double rotation) {
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = rotation;
  o.antiAlias = true;
  return RenderSymbol(symbology, input, o).image;
}

TDecodeHints TurningHints() {
  TDecodeHints hints;
  hints[TDecodeHintType::TRY_HARDER] = std::monostate{};
  return hints;
}

using TMakeReader = std::function<std::unique_ptr<OneD::TUPCEANReader>()>;
template <class TReader> TMakeReader Make() {
  return [] { return std::make_unique<TReader>(); };
}

// A symbol read by `second` on a bitmap that `first` has already scanned in
// full (and filled with its rows and lines, forwards and backwards, and the
// start guards it found on them). Tilted so far that only the slanted lines
// cross all its bars, or upright (rows) and upside down (reversed rows).
struct TSharedLineCase {
  const char *name;
  TSymbology symbology;
  const char *input;
  double rotation;
  TMakeReader first;
  TMakeReader second;
  const char *text;
  TBarcodeFormat format;
};

std::ostream &operator<<(std::ostream &os, const TSharedLineCase &c) {
  return os << c.name;
}

const TSharedLineCase kSharedLineCases[] = {
    {"UpcEAfterEan13", TSymbology::UpcE, "0123456", 40, Make<OneD::TEAN13Reader>(),
     Make<OneD::TUPCEReader>(), "01234565", TBarcodeFormat::UPC_E},
    {"UpcEBackwardsAfterEan8", TSymbology::UpcE, "1234567", 220, Make<OneD::TEAN8Reader>(),
     Make<OneD::TUPCEReader>(), "12345670", TBarcodeFormat::UPC_E},
    {"Ean8AfterUpcA", TSymbology::Ean8, "9638507", -35, Make<OneD::TUPCAReader>(),
     Make<OneD::TEAN8Reader>(), "96385074", TBarcodeFormat::EAN_8},
    {"Ean8BackwardsAfterUpcE", TSymbology::Ean8, "4219160", 145, Make<OneD::TUPCEReader>(),
     Make<OneD::TEAN8Reader>(), "42191605", TBarcodeFormat::EAN_8},
    {"UpcAAfterEan8", TSymbology::UpcA, "03600029145", 45, Make<OneD::TEAN8Reader>(),
     Make<OneD::TUPCAReader>(), "036000291452", TBarcodeFormat::UPC_A},
    {"Ean13BackwardsAfterUpcE", TSymbology::Ean13, "590123412345", 225, Make<OneD::TUPCEReader>(),
     Make<OneD::TEAN13Reader>(), "5901234123457", TBarcodeFormat::EAN_13},
    // Rows: EAN-8 has four digits after its start guard where EAN-13 and
    // UPC-E have six; a guard another reader gave up on after four digits
    // still leads EAN-8 to its symbol.
    {"Ean8UprightAfterEan13", TSymbology::Ean8, "9638507", 0, Make<OneD::TEAN13Reader>(),
     Make<OneD::TEAN8Reader>(), "96385074", TBarcodeFormat::EAN_8},
    {"Ean8UpsideDownAfterUpcE", TSymbology::Ean8, "4219160", 180, Make<OneD::TUPCEReader>(),
     Make<OneD::TEAN8Reader>(), "42191605", TBarcodeFormat::EAN_8},
    {"UpcEUprightAfterEan8", TSymbology::UpcE, "0123456", 0, Make<OneD::TEAN8Reader>(),
     Make<OneD::TUPCEReader>(), "01234565", TBarcodeFormat::UPC_E},
    {"UpcAUpsideDownAfterUpcE", TSymbology::UpcA, "03600029145", 180, Make<OneD::TUPCEReader>(),
     Make<OneD::TUPCAReader>(), "036000291452", TBarcodeFormat::UPC_A},
};

class UpcEanSharedLines : public ::testing::TestWithParam<TSharedLineCase> {};

TEST_P(UpcEanSharedLines, EachReaderReadsItsOwnSymbolOnLinesAnotherMade) {
  const TSharedLineCase &c = GetParam();
  TBitmap bitmap = Tilted(c.symbology, c.input, c.rotation);
  const TDecodeHints hints = TurningHints();

  // Alone, on a fresh bitmap: what the shared lines must give as well.
  TFrame alone(bitmap);
  const auto expected = c.second()->decode(alone.image, &hints);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(expected->text(), c.text);

  TFrame shared(bitmap);
  const auto other = c.first()->decode(shared.image, &hints);
  EXPECT_EQ(other, nullptr) << other->text();
  const auto r = c.second()->decode(shared.image, &hints);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.text);
  EXPECT_EQ(r->BarcodeFormat(), c.format);
  // The same points in the image, not in the coordinates of a line.
  ASSERT_EQ(r->resultPoints().size(), expected->resultPoints().size());
  for (std::size_t i = 0; i < r->resultPoints().size(); ++i) {
    EXPECT_FLOAT_EQ(r->resultPoints()[i]->x(), expected->resultPoints()[i]->x());
    EXPECT_FLOAT_EQ(r->resultPoints()[i]->y(), expected->resultPoints()[i]->y());
  }
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanSharedLines, ::testing::ValuesIn(kSharedLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An EAN-13 pass that found nothing is skipped only for the same pass with
// the same hints: the retries still run after an empty plain pass, and
// other hints (here ones that allow the slanted lines) get a pass of their
// own.
TEST(UpcEanSharedPasses, AnEmptyPassHidesNeitherTheRetriesNorOtherHints) {
  TBitmap bitmap = Tilted(TSymbology::Ean13, "590123412345", 45);
  const TDecodeHints turning = TurningHints();
  TDecodeHints noSlantedLines = turning;
  noSlantedLines[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = std::vector<std::int32_t>{2, 5};

  TFrame frame(bitmap);
  OneD::TUPCAReader upcA;
  OneD::TEAN13Reader ean13;
  EXPECT_EQ(upcA.decodePass(frame.image, &turning, TReadPass::Plain), nullptr);
  EXPECT_EQ(upcA.decodePass(frame.image, &noSlantedLines, TReadPass::Retries), nullptr);
  EXPECT_EQ(ean13.decodePass(frame.image, &noSlantedLines, TReadPass::Retries), nullptr);
  const auto r = ean13.decodePass(frame.image, &turning, TReadPass::Retries);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "5901234123457");
  EXPECT_EQ(r->BarcodeFormat(), TBarcodeFormat::EAN_13);
  // The UPC-A reader, after the EAN-13 reader found the symbol in that
  // pass, still reads it too (a found symbol leaves no mark).
  const auto again = upcA.decodePass(frame.image, &turning, TReadPass::Retries);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), "5901234123457");
}

} // namespace
