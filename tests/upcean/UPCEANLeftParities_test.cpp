// The EAN-13 and UPC-E readers pass over a start guard whose six digits
// have a set-B mask none of their symbols begins with. Every mask a symbol
// can have must still lead to it: each first digit of EAN-13 and number
// systems 0 and 1 of UPC-E with several check digits, upright (rows) and
// tilted so far that only the slanted lines cross all the bars.

#include "BinaryBitmap.h"
#include "DecodeHintType.h"
#include "HybridBinarizer.h"
#include "OneD/EAN13Reader.h"
#include "OneD/UPCEReader.h"
#include "RGBLuminanceSource.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;

struct TParityCase {
  std::string name;
  TSymbology symbology;
  std::string input;
  double rotation;
};

std::ostream &operator<<(std::ostream &os, const TParityCase &c) {
  return os << c.name;
}

class UpcEanLeftParities : public ::testing::TestWithParam<TParityCase> {};

TEST_P(UpcEanLeftParities, EveryMaskOfTheSymbologyReads) {
  const TParityCase &c = GetParam();
  TRenderOptions o;
  o.moduleSize = 3.0;
  o.rotation = c.rotation;
  o.antiAlias = true;
  TBitmap bitmap = RenderSymbol(c.symbology, c.input, o).image;
  TBinaryBitmap image(std::make_shared<THybridBinarizer>(
      TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height())));
  TDecodeHints hints;
  hints[TDecodeHintType::TRY_HARDER] = std::monostate{};

  std::unique_ptr<TReadResult> r;
  if (c.symbology == TSymbology::Ean13) {
    OneD::TEAN13Reader reader;
    r = reader.decode(image, &hints);
  } else {
    OneD::TUPCEReader reader;
    r = reader.decode(image, &hints);
  }
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text().size(), c.input.size() + 1) << r->text();
  EXPECT_EQ(r->text().substr(0, c.input.size()), c.input);
}

std::vector<TParityCase> Cases() {
  std::vector<TParityCase> cases;
  // EAN-13: the first digit is the mask of the six left digits.
  for (int d = 0; d <= 9; ++d) {
    const std::string input = std::to_string(d) + "40123456789";
    cases.push_back({"Ean13First" + std::to_string(d) + "Upright", TSymbology::Ean13, input, 0});
    cases.push_back({"Ean13First" + std::to_string(d) + "Tilted", TSymbology::Ean13, input, 40});
  }
  // UPC-E: the number system and the check digit are the mask.
  for (const char *input : {"0123456", "0654321", "0234567", "0999996", "1234567", "1765432",
                            "1123456", "1543219", "0876549", "1987658"}) {
    const std::string name = std::string("UpcE") + input;
    cases.push_back({name + "Upright", TSymbology::UpcE, input, 0});
    cases.push_back({name + "Tilted", TSymbology::UpcE, input, -40});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(All, UpcEanLeftParities, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
