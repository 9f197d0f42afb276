// UPC-E: every expansion rule (by the last of the six digits), both number
// systems, read end to end and checked against the UPC-A form.

#include "upcean_fixture.h"

#include "OneD/UPCEANReader.h"
#include "OneD/UPCEReader.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using OneD::TUPCEReader;

struct TExpansionCase {
  const char *name;
  const char *input;    // number system and six digits, for zint
  const char *expanded; // the UPC-A form without number system and check digit
};

std::ostream &operator<<(std::ostream &os, const TExpansionCase &c) { return os << c.name; }

const TExpansionCase kExpansionCases[] = {
    {"Last0", "0123450", "1200000345"},  {"Last1", "0123451", "1210000345"},
    {"Last2", "0123452", "1220000345"},  {"Last3", "0123453", "1230000045"},
    {"Last4", "0123454", "1234000005"},  {"Last5", "0123455", "1234500005"},
    {"Last6", "0654326", "6543200006"},  {"Last9", "0123459", "1234500009"},
    {"System1Last0", "1987650", "9800000765"}, {"System1Last4", "1987654", "9876000005"},
    {"System1Last7", "1654327", "6543200007"},
};

class UpcEExpansion : public ::testing::TestWithParam<TExpansionCase> {};

TEST_P(UpcEExpansion, ReadsAndExpands) {
  const TExpansionCase &c = GetParam();
  TRenderOptions o;
  o.moduleSize = 3.0;
  const auto r = upcean::Scan(RenderSymbol(TSymbology::UpcE, c.input, o).image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BarcodeFormat(), TBarcodeFormat::UPC_E);
  // The 8-digit form, as zint prints it (zint takes the check digit from
  // the UPC-A form too).
  ASSERT_EQ(r->text().size(), 8u);
  EXPECT_EQ(r->text(), HumanReadableText(TSymbology::UpcE, c.input));
  EXPECT_EQ(r->text().substr(0, 7), c.input);
  const std::string upcA = TUPCEReader::convertUPCEtoUPCA(r->text());
  EXPECT_EQ(upcA, std::string(1, c.input[0]) + c.expanded + r->text().back());
  EXPECT_TRUE(OneD::TUPCEANReader::standardCheckDigitValid(upcA));
}

INSTANTIATE_TEST_SUITE_P(All, UpcEExpansion, ::testing::ValuesIn(kExpansionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UpcEConversion, KnownNumberAndWrongLength) {
  EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA("01234565"), "012345000065");
  EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA("0123456"), "");
}

// A UPC-E symbol whose check digit does not fit its parity pattern does
// not read: the check digit is only in the parity, so a changed digit
// changes the UPC-A check.
TEST(UpcERow, ChangedDigitFailsTheCheck) {
  std::string modules = upcean::ModuleString(TSymbology::UpcE, "0123456");
  OneD::TUPCEReader reader;
  const auto ok = reader.decodeRow(0, *upcean::RowFromModules(modules, 10, 10), nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "01234565");
  // Digit 2 (set A 2 1 2 2) becomes 8 from set A (1 2 1 3): same parity.
  const std::size_t second = 3 + 7;
  ASSERT_EQ(modules.substr(second, 7), "..#..##");
  modules.replace(second, 7, ".##.###");
  const auto changed = reader.decodeRow(0, *upcean::RowFromModules(modules, 10, 10), nullptr);
  EXPECT_EQ(changed, nullptr);
}

} // namespace
