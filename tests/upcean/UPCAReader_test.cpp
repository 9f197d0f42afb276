// Which format is reported where the UPC/EAN readers overlap: with no format
// named (the fallback order tries UPC-A, UPC-E, EAN-13, EAN-8) and with each
// single format named.

#include "upcean_fixture.h"

#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TOverlapCase {
  const char *name;
  TSymbology symbology;
  const char *input;
  TBarcodeFormat named;
  const char *text; // "" = nothing read
  TBarcodeFormat format;
};

std::ostream &operator<<(std::ostream &os, const TOverlapCase &c) { return os << c.name; }

constexpr TBarcodeFormat NONE = TBarcodeFormat::NONE;
constexpr TBarcodeFormat EAN_13 = TBarcodeFormat::EAN_13;
constexpr TBarcodeFormat EAN_8 = TBarcodeFormat::EAN_8;
constexpr TBarcodeFormat UPC_A = TBarcodeFormat::UPC_A;
constexpr TBarcodeFormat UPC_E = TBarcodeFormat::UPC_E;

const TOverlapCase kOverlapCases[] = {
    // An EAN-13 symbol with first digit 0 is a UPC-A symbol.
    {"Ean13Leading0_NoneNamed", TSymbology::Ean13, "001234567890", NONE, "012345678905", UPC_A},
    {"Ean13Leading0_Ean13", TSymbology::Ean13, "001234567890", EAN_13, "0012345678905", EAN_13},
    {"Ean13Leading0_UpcA", TSymbology::Ean13, "001234567890", UPC_A, "012345678905", UPC_A},
    {"Ean13Leading0_UpcE", TSymbology::Ean13, "001234567890", UPC_E, "", NONE},
    {"Ean13Leading0_Ean8", TSymbology::Ean13, "001234567890", EAN_8, "", NONE},
    // Any other EAN-13 stays EAN-13, also through the UPC-A reader.
    {"Ean13_NoneNamed", TSymbology::Ean13, "590123412345", NONE, "5901234123457", EAN_13},
    {"Ean13_Ean13", TSymbology::Ean13, "590123412345", EAN_13, "5901234123457", EAN_13},
    {"Ean13_UpcA", TSymbology::Ean13, "590123412345", UPC_A, "5901234123457", EAN_13},
    {"Ean13_UpcE", TSymbology::Ean13, "590123412345", UPC_E, "", NONE},
    {"Ean13_Ean8", TSymbology::Ean13, "590123412345", EAN_8, "", NONE},
    // A UPC-A symbol.
    {"UpcA_NoneNamed", TSymbology::UpcA, "03600029145", NONE, "036000291452", UPC_A},
    {"UpcA_UpcA", TSymbology::UpcA, "03600029145", UPC_A, "036000291452", UPC_A},
    {"UpcA_Ean13", TSymbology::UpcA, "03600029145", EAN_13, "0036000291452", EAN_13},
    {"UpcA_UpcE", TSymbology::UpcA, "03600029145", UPC_E, "", NONE},
    // A UPC-E symbol is read by the UPC-E reader only.
    {"UpcE_NoneNamed", TSymbology::UpcE, "0123456", NONE, "01234565", UPC_E},
    {"UpcE_UpcE", TSymbology::UpcE, "0123456", UPC_E, "01234565", UPC_E},
    {"UpcE_UpcA", TSymbology::UpcE, "0123456", UPC_A, "", NONE},
    {"UpcE_Ean13", TSymbology::UpcE, "0123456", EAN_13, "", NONE},
    {"UpcE_Ean8", TSymbology::UpcE, "0123456", EAN_8, "", NONE},
    // An EAN-8 symbol is read by the EAN-8 reader only.
    {"Ean8_NoneNamed", TSymbology::Ean8, "9638507", NONE, "96385074", EAN_8},
    {"Ean8_Ean8", TSymbology::Ean8, "9638507", EAN_8, "96385074", EAN_8},
    {"Ean8_Ean13", TSymbology::Ean8, "9638507", EAN_13, "", NONE},
    {"Ean8_UpcA", TSymbology::Ean8, "9638507", UPC_A, "", NONE},
    {"Ean8_UpcE", TSymbology::Ean8, "9638507", UPC_E, "", NONE},
};

class UpcEanOverlap : public ::testing::TestWithParam<TOverlapCase> {};

TEST_P(UpcEanOverlap, ReportsTheFormat) {
  const TOverlapCase &c = GetParam();
  upcean::TScanSetup setup;
  setup.format = c.named;
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = upcean::Scan(RenderSymbol(c.symbology, c.input, o).image, setup);
  if (std::string(c.text).empty()) {
    EXPECT_EQ(r, nullptr) << BarcodeFormatName(r->BarcodeFormat()) << ":" << r->text();
    return;
  }
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.text);
  EXPECT_EQ(r->BarcodeFormat(), c.format);
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanOverlap, ::testing::ValuesIn(kOverlapCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The country is looked up on the 13 digits before the leading 0 goes, and
// the add-on survives the conversion.
TEST(UpcAConversion, KeepsCountryAndAddOn) {
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = upcean::Scan(RenderSymbol(TSymbology::UpcA, "03600029145+12", o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BarcodeFormat(), UPC_A);
  EXPECT_EQ(r->text(), "036000291452");
  EXPECT_EQ(upcean::StringMeta(*r, TResultMetadataType::POSSIBLE_COUNTRY), "US/CA");
  EXPECT_EQ(upcean::StringMeta(*r, TResultMetadataType::ISSUE_NUMBER), "12");
  EXPECT_EQ(r->resultPoints().size(), 4u);
}

} // namespace
