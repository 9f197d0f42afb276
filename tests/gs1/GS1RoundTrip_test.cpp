// GS1 symbols made by an independent encoder (libzint, which checks GS1 data
// itself when asked), read back through TScanManager: the AIs and values the
// engine finds, its verdict on each, and the AIM symbology identifier of
// every format.
#include "GS1/DigitalLink.h"
#include "GS1/GS1Metadata.h"
#include "ResultIdentification.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ruvqr {
namespace {

using testsupport::TEncodeOptions;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

// Each test draws a symbol with the encoder, reads it back with a scanner limited to one format,
// and compares what comes out with a table or with a second reading. The hint builder feeds the
// scan helper, whose result then goes to the metadata and symbology identifier functions, so those
// are judged on real decoder output and not on hand-made results. The case list is shared by index
// between test registration, test names and test bodies. Tests share no state that changes, so
// they can run in any order.
std::unique_ptr<TDecodeHints> hintsFor(TBarcodeFormat format, bool gs1, bool code39Check = false,
                                       bool code39Extended = false) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = std::vector<TBarcodeFormat>{format};
  if (gs1)
    (*hints)[TDecodeHintType::ASSUME_GS1] = std::monostate{};
  if (code39Check)
    (*hints)[TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT] = std::monostate{};
  if (code39Extended)
    (*hints)[TDecodeHintType::USE_CODE_39_EXTENDED_MODE] = std::monostate{};
  return hints;
}

// Draws, then decodes with a manager made for this one scan, so no state passes from one reading
// to the next. The hints are moved in and can't be used again by the caller. The result is null
// when nothing was read, so callers assert on it before they dereference it.
std::unique_ptr<TReadResult> scan(TSymbology symbology, const std::string &text,
                                  const TEncodeOptions &encode, std::unique_ptr<TDecodeHints> hints,
                                  TBarcodeFormat format) {
  TRenderOptions render;
  render.moduleSize = 3.0;
  TBitmap bitmap = testsupport::RenderToBitmap(symbology, text, render, encode);
  TScanManager manager(format, std::move(hints));
  return manager.Scan(bitmap);
}

// The zint form "[01]0952...[10]ABC" of an element string.
struct TElementCase {
  // Becomes part of the gtest name, so it may hold only letters, digits and underscores and has to
  // be unique in the list.
  const char *name;
  std::string zintData;
  // Expected "ai=value" per element, with "!error" for a failed check.
  std::vector<std::string> expected;
  bool associationError; // an error zint does not look for (AIs that need or exclude others)
};

// Flattens the elements into one line each, in the order they were parsed, so that a single
// comparison covers AI, value, error and order, and a failure prints the whole list. A GTIN with a
// bad check digit gives "01=09521234543214!check digit", a good one just "01=09521234543213".
std::vector<std::string> summary(const GS1::TElementStrings &parsed) {
  std::vector<std::string> lines;
  for (const GS1::TElement &e : parsed.elements)
    lines.push_back(e.ai + "=" + e.value + (e.valid() ? "" : "!" + e.error));
  return lines;
}

// The list is a local static, built on the first call, so it is ready whenever test registration
// asks for its size. A new entry is tested on every symbol of GS1_SYMBOLS without further changes.
const std::vector<TElementCase> &elementCases() {
  // The digits 0952123454321, weighted 3, 1, 3 and so on from the right, sum to 77, so 3 is the
  // right check digit and the 4 of BadGtinCheckDigit is wrong. BadExpiryMonth has month 13. An
  // error marks only the elements it concerns: in GtinWithContent both 01 and 02 carry one, while
  // 37 stays valid.
  static const std::vector<TElementCase> CASES{
      {"GtinExpiryBatch",
       "[01]09521234543213[17]251231[10]ABC",
       {"01=09521234543213", "17=251231", "10=ABC"},
       false},
      {"SerialBeforeDate",
       "[01]09521234543213[21]A1-b/2[17]260600",
       {"01=09521234543213", "21=A1-b/2", "17=260600"},
       false},
      {"SsccWithWeight",
       "[00]106141411234567897[3302]001234",
       {"00=106141411234567897", "3302=001234"},
       false},
      {"ItipAndOrigin",
       "[8006]095212345432130102[422]840[10]L7",
       {"8006=095212345432130102", "422=840", "10=L7"},
       false},
      {"BadGtinCheckDigit",
       "[01]09521234543214[10]ABC",
       {"01=09521234543214!check digit", "10=ABC"},
       false},
      {"BadExpiryMonth",
       "[01]09521234543213[17]251301",
       {"01=09521234543213", "17=251301!invalid date"},
       false},
      {"BadCset39", "[8010]abc", {"8010=abc!invalid character"}, false},
      {"GtinWithContent",
       "[01]09521234543213[02]09521234543213[37]5",
       {"01=09521234543213!not allowed with (02)", "02=09521234543213!not allowed with (01)",
        "37=5"},
       true},
  };
  return CASES;
}

// One way to carry the element strings: what to draw, which format to look for, whether to give
// the hint, and the identifier expected for it.
struct TGs1Symbol {
  const char *name;
  TSymbology symbology;
  TBarcodeFormat format;
  bool assumeGs1; // the ASSUME_GS1 hint (Code 128 only reads it)
  const char *identifier;
};

// The parameter pairs a symbol with an index into elementCases(). Instantiated tests run under
// "Symbols/GS1RoundTrip", which keeps them apart from the plain tests named GS1RoundTrip below.
class GS1RoundTrip : public ::testing::TestWithParam<std::tuple<TGs1Symbol, std::size_t>> {};

// Encodes the same data twice: once strictly, just to learn whether zint accepts it, and once
// unchecked to get a symbol to scan. The engine's overall verdict must then agree with zint's,
// corrected for the association errors.
TEST_P(GS1RoundTrip, ParsedLikeTheEncoderSaw) {
  const auto &[symbol, index] = GetParam();
  const TElementCase &c = elementCases()[index];

  // zint's own verdict on the data: it refuses bad check digits, dates,
  // characters and lengths, but not AIs that need or exclude others.
  TEncodeOptions strict;
  strict.gs1 = true;
  strict.gs1Strict = true;
  bool zintAccepts = true;
  try {
    // The encoded symbol is thrown away; only whether the call throws matters.
    testsupport::EncodeSymbol(symbol.symbology, c.zintData, strict);
  } catch (const std::runtime_error &) {
    // Any runtime_error counts as a refusal. If the encoder failed on good data for another
    // reason, the last check of this test would fail, since the engine would call the data valid.
    zintAccepts = false;
  }

  TEncodeOptions encode;
  encode.gs1 = true;
  // Without this, zint would refuse the bad entries and there would be no symbol to read. With it
  // the faulty data reaches the engine, which has to find the error by itself.
  encode.gs1NoCheck = true;
  const auto result = scan(symbol.symbology, c.zintData, encode,
                           hintsFor(symbol.format, symbol.assumeGs1), symbol.format);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(SymbologyIdentifierOf(*result), symbol.identifier);
  const auto gs1 = GS1::GS1MetadataOf(*result);
  ASSERT_NE(gs1, nullptr);
  EXPECT_FALSE(gs1->DigitalLink());
  EXPECT_EQ(summary(gs1->Value()), c.expected);
  // For BadExpiryMonth zint refuses, so valid() must be false. For GtinWithContent zint accepts
  // but associationError is true, so it must be false as well. For GtinExpiryBatch both conditions
  // hold and it must be true.
  EXPECT_EQ(gs1->Value().valid(), zintAccepts && !c.associationError);
}

// GS1-128 is listed with and without the hint and expects "]C1" both times: the identifier tells
// what the symbol holds, not how the reader was set.
const TGs1Symbol GS1_SYMBOLS[] = {
    {"Gs1_128", TSymbology::Gs1_128, TBarcodeFormat::CODE_128, true, "]C1"},
    {"Gs1_128WithoutHint", TSymbology::Gs1_128, TBarcodeFormat::CODE_128, false, "]C1"},
    {"Gs1DataMatrix", TSymbology::DataMatrix, TBarcodeFormat::DATA_MATRIX, false, "]d2"},
    {"Gs1QrCode", TSymbology::QrCode, TBarcodeFormat::QR_CODE, false, "]Q3"},
};

// Every symbol is combined with every element case: 4 symbols times 8 cases give 32 tests.
INSTANTIATE_TEST_SUITE_P(Symbols, GS1RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(GS1_SYMBOLS),
                                            ::testing::Range<std::size_t>(0,
                                                                          elementCases().size())),
                         [](const auto &info) {
                           // Joins both names, as in "Gs1QrCode_BadCset39", so a failing pair can
                           // be told from the name alone.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  elementCases()[std::get<1>(info.param)].name;
                         });

// The hint and the format change the text, but not the GS1 data found. The same element string is
// read in three ways, with three different texts and one common human-readable form.
TEST(GS1RoundTrip, TextStaysAsTheReaderMadeIt) {
  TEncodeOptions encode;
  encode.gs1 = true;
  // The batch (10) has variable length and stands before another element, so a separator is needed
  // after it. The GTIN before it has a fixed length and needs none.
  const std::string data = "[01]09521234543213[10]ABC[17]251231";
  // The literal is split after \x1d because a hex escape takes in all the hex digits that follow
  // it; joined to "17251231" it would no longer be one separator character.
  const std::string separated = "0109521234543213"
                                "10ABC\x1d"
                                "17251231";
  const auto withHint = scan(TSymbology::Gs1_128, data, encode,
                             hintsFor(TBarcodeFormat::CODE_128, true), TBarcodeFormat::CODE_128);
  ASSERT_NE(withHint, nullptr);
  EXPECT_EQ(withHint->text(), "]C1" + separated);
  const auto withoutHint =
      scan(TSymbology::Gs1_128, data, encode, hintsFor(TBarcodeFormat::CODE_128, false),
           TBarcodeFormat::CODE_128);
  ASSERT_NE(withoutHint, nullptr);
  // Here the separator is gone, so the text alone would read as a batch "ABC17251231". The check
  // below still expects (10)ABC and (17)251231, so the metadata can't rest on this text only.
  EXPECT_EQ(withoutHint->text(), "0109521234543213"
                                 "10ABC"
                                 "17251231");
  const auto dataMatrix =
      scan(TSymbology::DataMatrix, data, encode, hintsFor(TBarcodeFormat::DATA_MATRIX, false),
           TBarcodeFormat::DATA_MATRIX);
  ASSERT_NE(dataMatrix, nullptr);
  // Data Matrix keeps the leading FNC1 as \x1d in the text, where Code 128 with the hint has
  // "]C1".
  EXPECT_EQ(dataMatrix->text(), "\x1d" + separated);
  for (const auto *result : {withHint.get(), withoutHint.get(), dataMatrix.get()}) {
    const auto gs1 = GS1::GS1MetadataOf(*result);
    ASSERT_NE(gs1, nullptr);
    EXPECT_EQ(gs1->Value().humanReadable(), "(01)09521234543213(10)ABC(17)251231");
  }
}

// A Digital Link in a QR Code gives the AIs of the element string it stands
// for, read from a GS1 QR Code of that element string.
TEST(GS1RoundTrip, DigitalLinkInQrCodeMatchesElementString) {
  struct TCase {
    std::string uri;
    std::string zintData;
  };
  // The cases cover an AI in the query, a query parameter that is no AI (linkType, which must
  // leave no element behind) and a link with a single key.
  for (const TCase &c :
       {TCase{"https://id.example.com/01/09521234543213/10/ABC?17=251231",
              "[01]09521234543213[10]ABC[17]251231"},
        TCase{"https://example.com/01/09521234543213/21/12345?3103=001250&linkType=all",
              "[01]09521234543213[21]12345[3103]001250"},
        TCase{"https://example.com/00/106141411234567897", "[00]106141411234567897"}}) {
    SCOPED_TRACE(c.uri);
    // The link is encoded with default options, as ordinary text without GS1 mode, which is why
    // "]Q1" is expected and not "]Q3".
    const auto link = scan(TSymbology::QrCode, c.uri, {}, hintsFor(TBarcodeFormat::QR_CODE, false),
                           TBarcodeFormat::QR_CODE);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), c.uri);
    EXPECT_EQ(SymbologyIdentifierOf(*link), "]Q1");
    const auto linkData = GS1::GS1MetadataOf(*link);
    ASSERT_NE(linkData, nullptr);
    EXPECT_TRUE(linkData->DigitalLink());

    TEncodeOptions gs1;
    gs1.gs1 = true;
    const auto element = scan(TSymbology::QrCode, c.zintData, gs1,
                              hintsFor(TBarcodeFormat::QR_CODE, false), TBarcodeFormat::QR_CODE);
    ASSERT_NE(element, nullptr);
    const auto elementData = GS1::GS1MetadataOf(*element);
    ASSERT_NE(elementData, nullptr);
    // Compares two readings with each other, order and errors included. Equal lists could still
    // share the same error, so validity is checked separately below.
    EXPECT_EQ(summary(linkData->Value()), summary(elementData->Value()));
    EXPECT_TRUE(linkData->Value().valid());
  }
}

TEST(GS1RoundTrip, PlainTextHasNoGs1Data) {
  for (const auto &[symbology, format] :
       {std::pair{TSymbology::QrCode, TBarcodeFormat::QR_CODE},
        std::pair{TSymbology::DataMatrix, TBarcodeFormat::DATA_MATRIX},
        std::pair{TSymbology::Code128, TBarcodeFormat::CODE_128}}) {
    // The text looks like AI 01 with the GTIN 09521234543213, and the GS1 hint is set as well.
    // Neither may be enough: without FNC1 in the symbol there must be no metadata.
    const auto result = scan(symbology, "0109521234543213", {}, hintsFor(format, true), format);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GS1::GS1MetadataOf(*result), nullptr);
  }
}

// The AIM identifier of every format, from what the symbol holds.
struct TAimCase {
  const char *name;
  TSymbology symbology;
  std::string text;
  int eci;               // 0: none
  bool encodeCheckDigit; // Code 39's optional check digit in the symbol
  TBarcodeFormat format;
  // This and the next field set the reader, while encodeCheckDigit sets the symbol. For the check
  // digit to be verified and removed, both sides have to be switched on.
  bool code39Check;
  bool code39Extended;
  const char *identifier;
  // Always 14 digits when present: shorter numbers are padded with zeros on the left, so EAN-8
  // 96385074 becomes 00000096385074.
  const char *gtin; // the GTIN of an EAN/UPC, else ""
};

class SymbologyIdentifierRoundTrip : public ::testing::TestWithParam<TAimCase> {};

// The GTIN column decides the second half: when it is empty the result must have no GS1 metadata
// at all, otherwise exactly one valid element with AI 01.
TEST_P(SymbologyIdentifierRoundTrip, MatchesWhatTheSymbolHolds) {
  const TAimCase &c = GetParam();
  TEncodeOptions encode;
  encode.eci = c.eci;
  encode.checkDigit = c.encodeCheckDigit;
  const auto result = scan(c.symbology, c.text, encode,
                           hintsFor(c.format, false, c.code39Check, c.code39Extended), c.format);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(SymbologyIdentifierOf(*result), c.identifier);
  const auto gs1 = GS1::GS1MetadataOf(*result);
  if (std::string(c.gtin).empty()) {
    EXPECT_EQ(gs1, nullptr);
    return;
  }
  ASSERT_NE(gs1, nullptr);
  // Has to be an ASSERT, because the lines below index element 0.
  ASSERT_EQ(gs1->Value().elements.size(), 1U);
  EXPECT_EQ(gs1->Value().elements[0].ai, "01");
  EXPECT_EQ(gs1->Value().elements[0].value, c.gtin);
  EXPECT_TRUE(gs1->Value().valid());
}

// EAN and UPC texts are given without their check digit: 590123412345 has a weighted sum of 83, so
// 7 is added. UPC-E is also expanded before padding: 0123456 stands for 01234500006, check digit
// 5, which gives 00012345000065. The add-on of Ean13AddOn changes the identifier but not the GTIN.
INSTANTIATE_TEST_SUITE_P(
    Formats, SymbologyIdentifierRoundTrip,
    ::testing::Values(TAimCase{"QrPlain", TSymbology::QrCode, "hello", 0, false,
                               TBarcodeFormat::QR_CODE, false, false, "]Q1", ""},
                      TAimCase{"QrEci", TSymbology::QrCode, "h\xC3\xA9llo", 26, false,
                               TBarcodeFormat::QR_CODE, false, false, "]Q2", ""},
                      TAimCase{"DataMatrixPlain", TSymbology::DataMatrix, "hello", 0, false,
                               TBarcodeFormat::DATA_MATRIX, false, false, "]d1", ""},
                      TAimCase{"Code128Plain", TSymbology::Code128, "ABC123", 0, false,
                               TBarcodeFormat::CODE_128, false, false, "]C0", ""},
                      TAimCase{"Code39Plain", TSymbology::Code39, "ABC-123", 0, false,
                               TBarcodeFormat::CODE_39, false, false, "]A0", ""},
                      TAimCase{"Code39CheckRemoved", TSymbology::Code39, "ABC-123", 0, true,
                               TBarcodeFormat::CODE_39, true, false, "]A3", ""},
                      TAimCase{"Code39FullAscii", TSymbology::Code39Extended, "abc", 0, false,
                               TBarcodeFormat::CODE_39, false, true, "]A4", ""},
                      TAimCase{"Code39FullAsciiCheckRemoved", TSymbology::Code39Extended, "abc", 0,
                               true, TBarcodeFormat::CODE_39, true, true, "]A7", ""},
                      TAimCase{"Code93", TSymbology::Code93, "ABC123", 0, false,
                               TBarcodeFormat::CODE_93, false, false, "]G0", ""},
                      TAimCase{"Itf", TSymbology::Itf, "12345678", 0, false, TBarcodeFormat::ITF,
                               false, false, "]I0", ""},
                      TAimCase{"Ean13", TSymbology::Ean13, "590123412345", 0, false,
                               TBarcodeFormat::EAN_13, false, false, "]E0", "05901234123457"},
                      TAimCase{"Ean13AddOn", TSymbology::Ean13, "590123412345+12", 0, false,
                               TBarcodeFormat::EAN_13, false, false, "]E3", "05901234123457"},
                      TAimCase{"Ean8", TSymbology::Ean8, "9638507", 0, false, TBarcodeFormat::EAN_8,
                               false, false, "]E4", "00000096385074"},
                      TAimCase{"UpcA", TSymbology::UpcA, "03600029145", 0, false,
                               TBarcodeFormat::UPC_A, false, false, "]E0", "00036000291452"},
                      TAimCase{"UpcE", TSymbology::UpcE, "0123456", 0, false, TBarcodeFormat::UPC_E,
                               false, false, "]E0", "00012345000065"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ruvqr
