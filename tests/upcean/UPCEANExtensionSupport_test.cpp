// The 2- and 5-digit add-ons: read after every main format through
// TScanManager, their metadata, the ALLOWED_EAN_EXTENSIONS hint, and the
// price and checksum rules of the 5-digit add-on.

#include "upcean_fixture.h"

#include "BinaryBitmap.h"
#include "HybridBinarizer.h"
#include "OneD/EAN13Reader.h"
#include "RGBLuminanceSource.h"
#include "OneD/UPCEANExtension5Support.h"
#include "OneD/UPCEANExtensionSupport.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using upcean::Scan;
using upcean::StringMeta;
using upcean::TScanSetup;

constexpr const char *kNone = "<none>";

struct TAddOnCase {
  const char *name;
  TSymbology symbology;
  const char *input;
  int gap; // light modules before the add-on, 0 = zint's default
  const char *text;
  const char *addOn;
  const char *issueNumber;
  const char *price;
};

std::ostream &operator<<(std::ostream &os, const TAddOnCase &c) {
  return os << c.name;
}

const TAddOnCase kAddOnCases[] = {
    {"Ean13Two", TSymbology::Ean13, "590123412345+12", 0, "5901234123457", "12", "12", kNone},
    {"Ean13TwoParity3", TSymbology::Ean13, "590123412345+07", 0, "5901234123457", "07", "07",
     kNone},
    {"Ean13TwoGap12", TSymbology::Ean13, "590123412345+99", 12, "5901234123457", "99", "99", kNone},
    {"Ean13FiveDollars", TSymbology::Ean13, "978054466825+52495", 0, "9780544668256", "52495",
     kNone, "$24.95"},
    {"Ean13FivePounds", TSymbology::Ean13, "978054466825+00199", 0, "9780544668256", "00199", kNone,
     "\xC2\xA3"
     "1.99"},
    {"Ean13FiveNoCurrency", TSymbology::Ean13, "978054466825+12345", 0, "9780544668256", "12345",
     kNone, "23.45"},
    {"Ean13FiveNoPrice", TSymbology::Ean13, "978054466825+90000", 0, "9780544668256", "90000",
     kNone, ""},
    {"Ean13FiveComplimentary", TSymbology::Ean13, "978054466825+99991", 0, "9780544668256", "99991",
     kNone, "0.00"},
    {"Ean13FiveUsed", TSymbology::Ean13, "978054466825+99990", 0, "9780544668256", "99990", kNone,
     "Used"},
    {"Ean8Two", TSymbology::Ean8, "9638507+34", 0, "96385074", "34", "34", kNone},
    {"UpcAFive", TSymbology::UpcA, "03600029145+51234", 0, "036000291452", "51234", kNone,
     "$12.34"},
    {"UpcATwoGap9", TSymbology::UpcA, "03600029145+05", 9, "036000291452", "05", "05", kNone},
    {"UpcETwo", TSymbology::UpcE, "0123456+81", 0, "01234565", "81", "81", kNone},
    {"UpcEFiveGap10", TSymbology::UpcE, "0123456+54321", 10, "01234565", "54321", kNone, "$43.21"},
};

class UpcEanAddOns : public ::testing::TestWithParam<TAddOnCase> {};

TEST_P(UpcEanAddOns, ReadWithTheirMetadata) {
  const TAddOnCase &c = GetParam();
  TEncodeOptions e;
  e.addOnGap = c.gap;
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = Scan(RenderGrid(EncodeSymbol(c.symbology, c.input, e), o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.text);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::UPC_EAN_EXTENSION), c.addOn);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::ISSUE_NUMBER), c.issueNumber);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::SUGGESTED_PRICE), c.price);
  // The symbol's two points, then the add-on's guard middle and end.
  ASSERT_EQ(r->resultPoints().size(), 4u);
  EXPECT_LT(r->resultPoints()[1]->x(), r->resultPoints()[2]->x());
  EXPECT_LT(r->resultPoints()[2]->x(), r->resultPoints()[3]->x());
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanAddOns, ::testing::ValuesIn(kAddOnCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An upside-down symbol with its add-on: the reversed row reads both.
TEST(UpcEanAddOnsTurned, UpsideDownSymbolKeepsItsAddOn) {
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = 180;
  const auto r = Scan(RenderSymbol(TSymbology::Ean13, "978054466825+52495", o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "9780544668256");
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::SUGGESTED_PRICE), "$24.95");
}

// The frame's middle row, where the scan starts, crosses the symbol below
// its add-on: the add-on's lower part is covered (as where an add-on's bars
// end above the symbol's bottom, or a turned label lifts it). The rows
// further up read the add-on, and the result keeps it.
struct TAddOnOffRowCase {
  const char *name;
  double rotation;
  double centreY; // the symbol's centre; the middle row is y = 240
};

std::ostream &operator<<(std::ostream &os, const TAddOnOffRowCase &c) {
  return os << c.name;
}

class UpcEanAddOnOffTheMiddleRow : public ::testing::TestWithParam<TAddOnOffRowCase> {};

TEST_P(UpcEanAddOnOffTheMiddleRow, IsReadOnRowsFurtherOff) {
  const TAddOnOffRowCase &c = GetParam();
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = c.rotation;
  o.frameWidth = 640;
  o.frameHeight = 480;
  o.centre = TPointF{320.0, c.centreY};
  auto rendered = RenderGrid(EncodeSymbol(TSymbology::Ean13, "590123412345+52495"), o);
  const TSymbolPlacement &p = rendered.placement;
  // From three modules after the main symbol's end guard to the add-on's
  // end and beyond, the lower 45 % of the bars' height.
  const TPointF a = p.ModuleToImage(95 + 3, p.modulesHigh * 0.55);
  const TPointF b = p.ModuleToImage(p.modulesWide + p.quietZone, p.modulesHigh + p.quietZone);
  const int x0 = static_cast<int>(std::min(a.x, b.x));
  const int x1 = static_cast<int>(std::max(a.x, b.x)) + 1;
  const int y0 = static_cast<int>(std::min(a.y, b.y));
  const int y1 = static_cast<int>(std::max(a.y, b.y)) + 1;
  ASSERT_TRUE(y0 < 240 && 240 < y1) << "the middle row must miss the add-on";
  for (int y = std::max(0, y0); y < std::min(480, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(640, x1); ++x)
      rendered.image.SetPixel(x, y, 0xFFFFFFU);

  const auto r = Scan(std::move(rendered.image));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "5901234123457");
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::UPC_EAN_EXTENSION), "52495");
}

const TAddOnOffRowCase kAddOnOffRowCases[] = {
    {"Upright", 0.0, 190.0},
    {"UpsideDown", 180.0, 290.0},
};

INSTANTIATE_TEST_SUITE_P(All, UpcEanAddOnOffTheMiddleRow, ::testing::ValuesIn(kAddOnOffRowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The image's binarizer breaks the add-on's bars on every row (specks in
// its spaces, as a row threshold pushed up by a dark ground and noise
// leaves them) while the symbol reads: the rows binarized from their edges
// read the add-on, in the one-symbol and the every-symbol scan. Without
// the specks the binarizer's rows read it themselves.
class SpeckledAddOnBinarizer : public THybridBinarizer {
public:
  SpeckledAddOnBinarizer(std::shared_ptr<TLuminanceSource> source, int x0, int x1)
      : THybridBinarizer(std::move(source)), FX0(x0), FX1(x1) {}
  std::shared_ptr<IBitArray> GetBlackRow(int y, std::shared_ptr<IBitArray> row) override {
    auto black = THybridBinarizer::GetBlackRow(y, std::move(row));
    if (black)
      for (int x = FX0; x < FX1 && x < black->Size(); x += 5)
        black->SetBit(x, true);
    return black;
  }

private:
  int FX0;
  int FX1;
};

TEST(UpcEanAddOnOnEdgeRows, ReadWhereTheBinarizersRowsBreakIt) {
  TRenderOptions o;
  o.moduleSize = 4.0;
  o.frameWidth = 640;
  o.frameHeight = 300;
  o.antiAlias = true;
  const auto rendered = RenderGrid(EncodeSymbol(TSymbology::Ean13, "590123412345+13"), o);
  TBitmap image = rendered.image;
  BlurBitmap(image, 0.8);
  const TSymbolPlacement &p = rendered.placement;
  const int x0 = static_cast<int>(p.ModuleToImage(95 + 3, 0).x);
  const int x1 = static_cast<int>(p.ModuleToImage(p.modulesWide, 0).x);
  const auto source = TRGBLuminanceSource::CreateFromBitmap(image, image.Width(), image.Height());
  TDecodeHints hints;
  hints[TDecodeHintType::TRY_HARDER] = std::monostate{};
  hints[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  for (const bool speckled : {false, true}) {
    // A bitmap keeps the rows it made: each scan gets its own.
    const auto binarizer = [&]() -> std::shared_ptr<TBinarizer> {
      if (speckled)
        return std::make_shared<SpeckledAddOnBinarizer>(source, x0, x1);
      return std::make_shared<THybridBinarizer>(source);
    };
    {
      TBinaryBitmap bitmap(binarizer());
      OneD::TEAN13Reader reader;
      const auto plain = reader.decodePass(bitmap, &hints, TReadPass::Plain);
      ASSERT_NE(plain, nullptr) << speckled;
      EXPECT_EQ(plain->text(), "5901234123457");
      EXPECT_EQ(StringMeta(*plain, TResultMetadataType::UPC_EAN_EXTENSION), "13") << speckled;
    }
    {
      TBinaryBitmap bitmap(binarizer());
      OneD::TEAN13Reader reader;
      const TReadResults every = reader.decodeMultiplePass(bitmap, &hints, TReadPass::Plain);
      ASSERT_EQ(every.size(), 1U) << speckled;
      EXPECT_EQ(StringMeta(*every[0], TResultMetadataType::UPC_EAN_EXTENSION), "13") << speckled;
    }
  }
}

// ALLOWED_EAN_EXTENSIONS: a present add-on must have an allowed length; a
// symbol without add-on is read whatever the list says.
struct TAllowedCase {
  const char *name;
  const char *input;
  std::vector<std::int32_t> allowed;
  bool found;
};

std::ostream &operator<<(std::ostream &os, const TAllowedCase &c) {
  return os << c.name;
}

const TAllowedCase kAllowedCases[] = {
    {"TwoWhenFiveAllowed", "590123412345+12", {5}, false},
    {"TwoWhenTwoAllowed", "590123412345+12", {2}, true},
    {"TwoWhenBothAllowed", "590123412345+12", {2, 5}, true},
    {"FiveWhenTwoAllowed", "590123412345+12345", {2}, false},
    {"FiveWhenFiveAllowed", "590123412345+12345", {5}, true},
    {"NoAddOnWhenFiveAllowed", "590123412345", {5}, true},
    {"NoAddOnWhenNothingAllowed", "590123412345", {}, true},
    {"TwoWhenNothingAllowed", "590123412345+12", {}, false},
};

class UpcEanAllowedExtensions : public ::testing::TestWithParam<TAllowedCase> {};

TEST_P(UpcEanAllowedExtensions, DecideWhetherTheSymbolReads) {
  const TAllowedCase &c = GetParam();
  TScanSetup setup;
  setup.allowedExtensions = c.allowed;
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = Scan(RenderSymbol(TSymbology::Ean13, c.input, o).image, setup);
  EXPECT_EQ(r != nullptr, c.found);
  if (r) {
    EXPECT_EQ(r->text(), "5901234123457");
  }
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanAllowedExtensions, ::testing::ValuesIn(kAllowedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The same digit from the other number set: its four runs in reverse order,
// still space first.
std::string OtherSet(const std::string &digit) {
  std::vector<int> runs;
  for (std::size_t i = 0; i < digit.size();) {
    std::size_t j = i;
    while (j < digit.size() && digit[j] == digit[i])
      ++j;
    runs.push_back(static_cast<int>(j - i));
    i = j;
  }
  std::string out;
  bool dark = false;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it, dark = !dark)
    out += std::string(static_cast<std::size_t>(*it), dark ? '#' : '.');
  return out;
}

// Row level: a 5-digit add-on whose parity does not fit is read again from
// the same guard as two digits.
TEST(UpcEanAddOnRow, FiveDigitsWithWrongParityFallBackToTwo) {
  // 20102: check value 5, digits 2 and 3 from set B. Its first two digits,
  // both from set A, are a valid 2-digit add-on (20 mod 4 = 0).
  std::string modules = upcean::ModuleString(TSymbology::Ean13, "590123412345+20102");
  const std::size_t guard = modules.find("#.##", 95);
  ASSERT_NE(guard, std::string::npos);
  const auto row = upcean::RowFromModules(modules, 12, 12);
  OneD::TUPCEANExtensionSupport extension;
  const auto five = extension.decodeRow(3, *row, 12 + 95);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->text(), "20102");

  // The fifth digit (after the 4-module guard and four digits with their
  // 2-module separators) drawn from set B breaks the parity.
  const std::size_t fifth = guard + 4 + 4 * 9;
  modules.replace(fifth, 7, OtherSet(modules.substr(fifth, 7)));
  const auto r = extension.decodeRow(3, *upcean::RowFromModules(modules, 12, 12), 12 + 95);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "20");
  EXPECT_EQ(r->BarcodeFormat(), TBarcodeFormat::UPC_EAN_EXTENSION);
  EXPECT_EQ(StringMeta(*r, TResultMetadataType::ISSUE_NUMBER), "20");
  ASSERT_EQ(r->resultPoints().size(), 2u);
  EXPECT_EQ(r->resultPoints()[0]->y(), 3.0f);
}

TEST(UpcEanAddOnRow, TwoDigitsWithTheWrongParityFail) {
  // "12" with its first digit from set B: 12 mod 4 = 0 wants both from set A.
  std::string modules = upcean::ModuleString(TSymbology::Ean13, "590123412345+12");
  const std::size_t guard = modules.find("#.##", 95);
  ASSERT_NE(guard, std::string::npos);
  const std::size_t first = guard + 4;
  ASSERT_EQ(modules.substr(first, 7), "..##..#"); // 1 from set A: 2 2 2 1
  modules.replace(first, 7, OtherSet(modules.substr(first, 7)));
  OneD::TUPCEANExtensionSupport extension;
  EXPECT_EQ(extension.decodeRow(0, *upcean::RowFromModules(modules, 12, 12), 12 + 95), nullptr);
}

// Blur widens thin bars: "27" (both digits from set B) whose 7 (runs 2 1 3
// 1, at 4 px a module 8 4 12 4 px) comes out as 7 5 10 6 px fits the 2 of
// set A (2 1 2 2) exactly as well, and "22" satisfies the two-digit check
// too. A digit that fits two entries alike is no reading; the sharp row
// still reads "27".
TEST(UpcEanAddOnRow, DigitFittingTwoEntriesAlikeIsNotRead) {
  const std::string modules = upcean::ModuleString(TSymbology::Ean13, "590123412345+27");
  const std::size_t guard = modules.find("#.##", 95);
  ASSERT_NE(guard, std::string::npos);
  const std::size_t second = guard + 4 + 7 + 2;
  ASSERT_EQ(modules.substr(second, 7), "..#...#"); // 7 from set B: 2 1 3 1
  constexpr std::size_t kPixels = 4;
  std::string sharp;
  for (const char m : modules)
    sharp += std::string(kPixels, m);
  std::string blurred = sharp;
  blurred.replace(kPixels * second, 7 * kPixels,
                  std::string(7, '.') + std::string(5, '#') + std::string(10, '.') +
                      std::string(6, '#'));

  OneD::TUPCEANExtensionSupport extension;
  const int afterSymbol = 12 + 95 * static_cast<int>(kPixels);
  const auto read =
      extension.decodeRow(0, *upcean::RowFromModules(sharp, 12, 12), afterSymbol);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->text(), "27");
  EXPECT_EQ(extension.decodeRow(0, *upcean::RowFromModules(blurred, 12, 12), afterSymbol),
            nullptr);
}

// The frame (the window's centre square) cuts a 5-digit add-on after its
// second digit: "20102" begins with "20", a valid 2-digit add-on, and the row
// ends where the third digit should follow. The row's end is no quiet zone:
// the symbol reads without an add-on rather than with a wrong one, also
// through the EAN-13 reader. Whole, the row still reads "20102".
TEST(UpcEanAddOnRow, FiveDigitsCutAfterTheSecondAreNoTwoDigitAddOn) {
  const std::string modules = upcean::ModuleString(TSymbology::Ean13, "590123412345+20102");
  const std::size_t guard = modules.find("#.##", 95);
  ASSERT_NE(guard, std::string::npos);
  const std::size_t secondEnd = guard + 4 + 7 + 2 + 7;
  constexpr int kQuiet = 3;
  OneD::TUPCEANExtensionSupport extension;
  OneD::TEAN13Reader reader;
  const auto whole = reader.decodeRow(0, *upcean::RowFromModules(modules, 12, 12), nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(StringMeta(*whole, TResultMetadataType::UPC_EAN_EXTENSION), "20102");
  // Cut right after the second digit's last bar, and after the space of
  // the separator that follows it.
  for (const std::size_t cut : {secondEnd, secondEnd + 1}) {
    const auto row = upcean::RowFromModules(modules.substr(0, cut), 12, 0);
    EXPECT_EQ(extension.decodeRow(0, *row, 12 + 95, 40, kQuiet), nullptr) << cut;
    const auto r = reader.decodeRow(0, *row, nullptr);
    ASSERT_NE(r, nullptr) << cut;
    EXPECT_EQ(r->text(), "5901234123457");
    EXPECT_EQ(StringMeta(*r, TResultMetadataType::UPC_EAN_EXTENSION), kNone) << cut;
  }
}

// formatSuggestedPrice and fiveDigitChecksum on their own.
struct TPriceCase {
  const char *raw;
  const char *price;
};

class UpcEanSuggestedPrice : public ::testing::TestWithParam<TPriceCase> {};

TEST_P(UpcEanSuggestedPrice, Formats) {
  EXPECT_EQ(OneD::TUPCEANExtension5Support::formatSuggestedPrice(GetParam().raw), GetParam().price);
}

const TPriceCase kPriceCases[] = {
    {"52495", "$24.95"},
    {"00199", "\xC2\xA3"
              "1.99"},
    {"12345", "23.45"},
    {"90000", ""},
    {"99991", "0.00"},
    {"99990", "Used"},
    {"91234", "12.34"},
    {"50005", "$0.05"},
    {"59999", "$99.99"},
    {"30100", "1.00"},
};

INSTANTIATE_TEST_SUITE_P(All, UpcEanSuggestedPrice, ::testing::ValuesIn(kPriceCases),
                         [](const auto &info) { return std::string("P") + info.param.raw; });

TEST(UpcEanFiveDigitChecksum, WeightsThreeAndNine) {
  // 3 (d0 + d2 + d4) + 9 (d1 + d3), mod 10.
  EXPECT_EQ(OneD::TUPCEANExtension5Support::fiveDigitChecksum("52495"), 1);
  EXPECT_EQ(OneD::TUPCEANExtension5Support::fiveDigitChecksum("12345"), (3 * 9 + 9 * 6) % 10);
  EXPECT_EQ(OneD::TUPCEANExtension5Support::fiveDigitChecksum("00000"), 0);
  EXPECT_EQ(OneD::TUPCEANExtension5Support::fiveDigitChecksum("1234x"), -1);
}

} // namespace
