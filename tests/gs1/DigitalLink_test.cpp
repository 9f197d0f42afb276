// GS1 Digital Link URIs: keys, qualifiers, attributes, short names and
// percent-encoding, and the same AIs as the element string they stand for.
#include "GS1/DigitalLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ruvqr::GS1 {
namespace {

// Checks the link parser against the element string parser: the same data is written once as a URI
// and once as an element string, and both must give the same elements with the same errors.
// Elements are compared as sorted lines, so their order does not count there. The single tests
// below look at errors that only a link can have. They also draw the line between a link with
// faulty elements, which is still returned, and a text that is no link, which gives no value.
const std::string GS(1, GROUP_SEPARATOR);

// "ai=value" per element, "!" and the error appended for a failed one,
// sorted: the order of a URI's attributes is free.
std::vector<std::string> summary(const TElementStrings &parsed) {
  // Repeated elements keep a line each, so a doubled or lost element makes the lists differ.
  std::vector<std::string> lines;
  for (const TElement &e : parsed.elements)
    lines.push_back(e.ai + "=" + e.value + (e.valid() ? "" : "!" + e.error));
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct TLinkCase {
  const char *name;
  std::string uri;
  // Needs a group separator after a variable-length field unless it comes last. GtinBatchExpiry
  // avoids one by putting the six-digit date 17 before batch 10.
  std::string elementString; // the same data as element strings
  bool valid;
};

class DigitalLinkParse : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(DigitalLinkParse, SameAisAsTheElementString) {
  const TLinkCase &c = GetParam();
  const auto link = ParseDigitalLink(c.uri);
  // Data errors don't make the result empty: a wrong check digit or date still gives a link, with
  // the error on its element.
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(summary(*link), summary(ParseElementStrings(c.elementString)));
  // Checked against the table as well, since the comparison above would also hold if both parsers
  // accepted the same bad data.
  EXPECT_EQ(link->valid(), c.valid);
}

// A 13-digit GTIN is padded with a leading zero to 14. Percent escapes are decoded after the path
// is split, so %2F in a serial becomes a slash without starting a new segment. The fragment and
// query names that are not AIs, such as linkType, are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitalLinkParse,
    ::testing::Values(
        TLinkCase{"GtinBatchExpiry", "https://id.example.com/01/09521234543213/10/ABC?17=251231",
                  "0109521234543213"
                  "17251231"
                  "10ABC",
                  true},
        TLinkCase{"AllQualifiers",
                  "https://example.org/01/09521234543213/22/2A/10/ABC/21/12345?3103=001250",
                  "0109521234543213"
                  "222A" +
                      GS + "10ABC" + GS + "2112345" + GS + "3103001250",
                  true},
        TLinkCase{"PathPrefixAndTrailingSlash",
                  "HTTPS://brand.example/products/x/01/09521234543213/", "0109521234543213", true},
        TLinkCase{"ShortNames", "https://example.com/gtin/09521234543213/lot/ABC/ser/7",
                  "0109521234543213"
                  "10ABC" +
                      GS + "217",
                  true},
        TLinkCase{"Gtin13Padded", "https://example.com/01/9521234543213", "0109521234543213", true},
        TLinkCase{"PercentEncodedSerial", "https://example.com/01/09521234543213/21/A%2FB%25C",
                  "0109521234543213"
                  "21A/B%C",
                  true},
        TLinkCase{"NonAiAttributesIgnored",
                  "https://example.com/01/09521234543213?linkType=gs1:pip&17=251200#top",
                  "0109521234543213"
                  "17251200",
                  true},
        TLinkCase{"Sscc", "http://example.com/00/106141411234567897", "00106141411234567897", true},
        TLinkCase{"GlnWithExtension", "https://example.com/414/0614141000005/254/A1",
                  "4140614141000005"
                  "254A1",
                  true},
        TLinkCase{"BadCheckDigit", "https://example.com/01/09521234543214/10/ABC",
                  "0109521234543214"
                  "10ABC",
                  false},
        TLinkCase{"BadDate", "https://example.com/01/09521234543213?17=251301",
                  "0109521234543213"
                  "17251301",
                  false},
        TLinkCase{"ExcludedPair", "https://example.com/01/09521234543213?02=09521234543213",
                  "0109521234543213"
                  "0209521234543213",
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DigitalLink, QualifierOutOfOrderIsAnError) {
  // Serial 21 may follow the GTIN directly, but batch 10 has to come before it. Only the late
  // batch gets the error; the serial stays valid.
  const auto link = ParseDigitalLink("https://example.com/01/09521234543213/21/7/10/ABC");
  ASSERT_TRUE(link.has_value());
  ASSERT_EQ(link->elements.size(), 3U);
  EXPECT_TRUE(link->elements[1].valid());
  EXPECT_EQ(link->elements[2].ai, "10");
  EXPECT_EQ(link->elements[2].error, "not a key qualifier of (01) here");
}

TEST(DigitalLink, QualifierOfAnotherKeyIsAnError) {
  // Serial 21 qualifies a GTIN but not the SSCC key 00, and the error names the key in force.
  const auto link = ParseDigitalLink("https://example.com/00/106141411234567897/21/7");
  ASSERT_TRUE(link.has_value());
  ASSERT_EQ(link->elements.size(), 2U);
  EXPECT_EQ(link->elements[1].error, "not a key qualifier of (00) here");
}

TEST(DigitalLink, UnknownQueryAiIsAnError) {
  // An all-digit query name counts as an AI and must be known, unlike a word such as linkType.
  const auto link = ParseDigitalLink("https://example.com/01/09521234543213?9999=1");
  ASSERT_TRUE(link.has_value());
  ASSERT_EQ(link->elements.size(), 2U);
  EXPECT_EQ(link->elements[1].error, "unknown application identifier");
}

TEST(DigitalLink, OtherTextsAreNotLinks) {
  // These lack a key in the path, a value after the key, a host or an http or https scheme.
  for (const char *text :
       {"", "https://example.com/", "https://example.com/about/us",
        "ftp://example.com/01/09521234543213", "0109521234543213", "https://example.com/01",
        "www.example.com/01/09521234543213", "https:///01/09521234543213"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDigitalLink(text).has_value());
  }
}

} // namespace
} // namespace ruvqr::GS1
