// GS1 prefixes to country identifiers.

#include "OneD/EANManufacturerOrgSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ruvqr::OneD::TEANManufacturerOrgSupport;

// Each row pairs a code with the country text its leading three characters should give, and an
// empty country means that no country is found.
struct TPrefixCase {
  const char *code;
  const char *country;
};

class CountryLookup : public ::testing::TestWithParam<TPrefixCase> {};

TEST_P(CountryLookup, Finds) {
  // A new object per row makes every lookup the first one on its table, so no row depends on
  // another.
  TEANManufacturerOrgSupport support;
  EXPECT_EQ(support.lookupCountryIdentifier(GetParam().code), GetParam().country);
}

// Several rows sit on either side of a range's end: 139 still gives US/CA while 140 gives nothing.
// The last two cover a code under three characters and a non-digit.
const TPrefixCase kPrefixCases[] = {
    {"0123456789012", "US/CA"}, {"0193456789012", "US/CA"}, {"0203456789012", ""},
    {"0303456789012", "US"},    {"0603456789012", "US/CA"}, {"1393456789012", "US/CA"},
    {"1403456789012", ""},      {"3803456789012", "BG"},    {"3813456789012", ""},
    {"4403456789012", "DE"},    {"4413456789012", ""},      {"4763456789012", "AZ"},
    {"5401234567890", "BE/LU"}, {"7543456789012", "CA"},    {"7553456789012", "CA"},
    {"7563456789012", ""},      {"8603456789012", "YU"},    {"9403456789012", "AZ"},
    {"9493456789012", "AZ"},    {"9553456789012", "MY"},    {"9583456789012", "MO"},
    {"9593456789012", ""},      {"9773456789012", ""},      {"9783456789012", ""},
    {"999", ""},                {"12", ""},                 {"x12345", ""},
};

INSTANTIATE_TEST_SUITE_P(All, CountryLookup, ::testing::ValuesIn(kPrefixCases),
                         [](const auto &info) {
                           // substr accepts the two-character code too, giving P12_25; the index
                           // keeps names unique if rows share a prefix.
                           const std::string code = info.param.code;
                           return "P" + code.substr(0, 3) + "_" + std::to_string(info.index);
                         });

// The count must be read before any lookup to see 0; a second lookup that filled the table again
// would raise it above 106.
TEST(CountryLookupTable, BuiltOnFirstLookupAndKept) {
  TEANManufacturerOrgSupport support;
  EXPECT_EQ(support.RangeCount(), 0);
  EXPECT_EQ(support.lookupCountryIdentifier("5901234123457"), "PL");
  EXPECT_EQ(support.RangeCount(), 106);
  EXPECT_EQ(support.lookupCountryIdentifier("4006381333931"), "DE");
  EXPECT_EQ(support.RangeCount(), 106);
}

} // namespace
