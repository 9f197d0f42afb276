// Every symbol of a frame through TScanManager::ScanAll: frames drawn with
// several symbols at known places (libzint grids, camera-like blur and
// noise), and what comes back: each symbol once, nothing else, in reading
// order, each outlined where it was drawn; QR structured append joined only
// when the whole set is there.

#include "ImageEffects.h"
#include "ResultIdentification.h"
#include "ScanManager.h"
#include "SymbolOutline.h"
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
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// One symbol of a frame: what it holds and where it goes.
struct TItem {
  TSymbology symbology;
  std::string text;
  double x; // centre
  double y;
  double moduleSize = 3.0;
  TEncodeOptions encode{};
  double rotation = 0.0;
};

struct TDrawn {
  TItem item;
  TSymbolPlacement placement;
};

struct TFrame {
  TBitmap image;
  std::vector<TDrawn> drawn;
};

// A grey desk with the items on it, slightly blurred and noisy.
TFrame drawFrame(const std::vector<TItem> &items, int width = 640, int height = 480) {
  TFrame frame;
  frame.image = TBitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.image.SetPixel(x, y, 0x7C8078);
  for (const TItem &item : items) {
    TRenderOptions options;
    options.moduleSize = item.moduleSize;
    options.centre = TPointF{item.x, item.y};
    options.rotation = item.rotation;
    options.antiAlias = true;
    options.light = Grey(224);
    options.dark = Grey(36);
    const TModuleGrid grid = EncodeSymbol(item.symbology, item.text, item.encode);
    frame.drawn.push_back({item, DrawGrid(frame.image, grid, options)});
  }
  BlurBitmap(frame.image, 0.6);
  AddNoise(frame.image, 3.0, 7);
  return frame;
}

std::unique_ptr<TDecodeHints> cameraHints() {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  return hints;
}

std::vector<std::unique_ptr<TReadResult>> scanAll(TBitmap &image) {
  TScanManager manager(TBarcodeFormat::NONE, cameraHints());
  return manager.ScanAll(image);
}

std::string formatName(TSymbology symbology) {
  switch (symbology) {
  case TSymbology::QrCode:
    return "QR_CODE";
  case TSymbology::DataMatrix:
    return "DATA_MATRIX";
  case TSymbology::Code128:
    return "CODE_128";
  case TSymbology::Ean13:
    return "EAN_13";
  case TSymbology::Code39:
    return "CODE_39";
  default:
    return std::string(SymbologyName(symbology));
  }
}

std::string expectedText(const TItem &item) {
  return IsLinear(item.symbology) ? HumanReadableText(item.symbology, item.text, item.encode)
                                  : item.text;
}

std::string label(const TReadResult &result) {
  return BarcodeFormatName(result.BarcodeFormat()) + ":" + result.text();
}

std::optional<std::int32_t> integerMetadata(const TReadResult &result, TResultMetadataType key) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IIntegerMetadata>(meta->Get(key)))
      return value->Value();
  return std::nullopt;
}

struct TFrameCase {
  const char *name;
  std::vector<TItem> items;
  bool readingOrderIsItemOrder; // the items are listed in reading order
};

class ScanAllFrames : public ::testing::TestWithParam<TFrameCase> {};

// Each drawn symbol once, nothing else; each outline on its symbol.
TEST_P(ScanAllFrames, ReportEverySymbolOnceWhereItIs) {
  const TFrameCase &c = GetParam();
  TFrame frame = drawFrame(c.items);
  const auto results = scanAll(frame.image);

  std::vector<std::string> expected;
  for (const TItem &item : c.items)
    expected.push_back(formatName(item.symbology) + ":" + expectedText(item));
  std::vector<std::string> got;
  for (const auto &result : results)
    got.push_back(label(*result));
  EXPECT_THAT(got, UnorderedElementsAreArray(expected));
  if (c.readingOrderIsItemOrder) {
    EXPECT_THAT(got, ElementsAreArray(expected));
  }

  // Every result outlines a drawn symbol of its text: the outline's centre
  // lies on that symbol, its corners within the symbol's quiet zone.
  const auto quietZoneBox = [](const TDrawn &drawn) {
    TOutlineBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const TPointF &corner : drawn.placement.quietZoneCorners) {
      box.left = std::min(box.left, static_cast<float>(corner.x));
      box.top = std::min(box.top, static_cast<float>(corner.y));
      box.right = std::max(box.right, static_cast<float>(corner.x));
      box.bottom = std::max(box.bottom, static_cast<float>(corner.y));
    }
    return box.Grown(2.0f);
  };
  for (const auto &result : results) {
    const TOutlineBox box = OutlineBox(result->resultPoints());
    ASSERT_FALSE(box.Empty()) << label(*result);
    const auto home = std::find_if(frame.drawn.begin(), frame.drawn.end(), [&](const TDrawn &d) {
      const TOutlineBox zone = quietZoneBox(d);
      return formatName(d.item.symbology) + ":" + expectedText(d.item) == label(*result) &&
             box.CentreX() >= zone.left && box.CentreX() <= zone.right &&
             box.CentreY() >= zone.top && box.CentreY() <= zone.bottom;
    });
    ASSERT_NE(home, frame.drawn.end()) << label(*result) << " outlined away from its symbol";
    const TOutlineBox zone = quietZoneBox(*home);
    EXPECT_GE(box.left, zone.left) << label(*result);
    EXPECT_GE(box.top, zone.top) << label(*result);
    EXPECT_LE(box.right, zone.right) << label(*result);
    EXPECT_LE(box.bottom, zone.bottom) << label(*result);
    // Along its rows a linear outline spans most of the symbol.
    EXPECT_GE(box.Width(), 0.8 * (home->placement.corners[1].x - home->placement.corners[0].x))
        << label(*result);
    if (!IsLinear(home->item.symbology)) {
      // A 2-D outline covers most of its symbol.
      const double side = std::min(home->placement.corners[1].x - home->placement.corners[0].x,
                                   home->placement.corners[3].y - home->placement.corners[0].y);
      EXPECT_GE(box.Height(), 0.8 * side) << label(*result);
    }
  }
}

TEncodeOptions tall(float height) {
  TEncodeOptions options;
  options.linearHeight = height;
  return options;
}

std::vector<TItem> rack() {
  // A 4 x 4 sample rack: small Data Matrix symbols, row by row.
  std::vector<TItem> items;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      items.push_back({TSymbology::DataMatrix,
                       std::string("RACK-") + static_cast<char>('A' + row) +
                           std::to_string(column + 1),
                       140.0 + 120.0 * column, 70.0 + 110.0 * row, 4.0});
  return items;
}

std::vector<TItem> shelf() {
  // Two shelves of three EAN-13 price labels.
  const char *codes[] = {"590123412345", "400638133393", "978020137962",
                         "501234567890", "871234567890", "761234567890"};
  std::vector<TItem> items;
  for (int i = 0; i < 6; ++i)
    items.push_back({TSymbology::Ean13, codes[i], 115.0 + 205.0 * (i % 3),
                     120.0 + 230.0 * (i / 3), 1.8, tall(30)});
  return items;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ScanAllFrames,
    ::testing::Values(
        TFrameCase{"ShippingLabelOfFourFormats",
                   {{TSymbology::Code128, "SHIP-0042-XY", 200, 80, 2.0, tall(30)},
                    {TSymbology::QrCode, "https://example.com/p/17", 520, 110, 3.0},
                    {TSymbology::Ean13, "590123412345", 180, 300, 2.0, tall(35)},
                    {TSymbology::DataMatrix, "LOT 7731", 500, 330, 4.0}},
                   true},
        TFrameCase{"TwoIdenticalQrCodes",
                   {{TSymbology::QrCode, "SAME TEXT", 170, 240, 4.0},
                    {TSymbology::QrCode, "SAME TEXT", 470, 240, 4.0}},
                   true},
        TFrameCase{"TwoIdenticalCode128OneAboveTheOther",
                   {{TSymbology::Code128, "TWIN", 320, 120, 3.0, tall(25)},
                    {TSymbology::Code128, "TWIN", 320, 330, 3.0, tall(25)}},
                   true},
        TFrameCase{"RackOfSixteenDataMatrix", rack(), true},
        TFrameCase{"ShelfOfSixEan13", shelf(), true},
        TFrameCase{"OneTallLinearSymbolIsOneResult",
                   {{TSymbology::Code128, "ONE-SYMBOL", 320, 240, 3.0, tall(60)}},
                   true},
        TFrameCase{"QrTurnedBesideDataMatrix",
                   {{TSymbology::QrCode, "TURNED", 190, 240, 4.0, {}, 25.0},
                    {TSymbology::DataMatrix, "UPRIGHT", 460, 240, 5.0}},
                   true},
        TFrameCase{"NoSymbol", {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanAll, BusyFrameWithoutSymbolGivesNothing) {
  TBitmap noise = NoiseFrame(640, 480, 4, 11);
  EXPECT_TRUE(scanAll(noise).empty());
  TBitmap empty;
  EXPECT_TRUE(scanAll(empty).empty());
}

// A single symbol: ScanAll finds what Scan finds.
TEST(ScanAll, AgreesWithScanOnOneSymbol) {
  TFrame frame = drawFrame({{TSymbology::QrCode, "alone", 300, 200, 4.0}});
  TBitmap copy = frame.image;
  TScanManager manager(TBarcodeFormat::NONE, cameraHints());
  const auto single = manager.Scan(copy);
  ASSERT_NE(single, nullptr);
  const auto all = manager.ScanAll(frame.image);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(label(*all[0]), label(*single));
}

TEncodeOptions part(int index, int count) {
  TEncodeOptions options;
  options.structuredAppend = TStructuredAppend{index, count, "77"};
  return options;
}

std::vector<TItem> appendSet(std::vector<int> indices, int count) {
  const char *texts[] = {"Every code ", "in the ", "picture."};
  std::vector<TItem> items;
  for (const int index : indices)
    items.push_back({TSymbology::QrCode, texts[index - 1], 110.0 + 200.0 * (index - 1), 240, 4.0,
                     part(index, count)});
  return items;
}

TEST(ScanAllStructuredAppend, CompleteSetIsJoinedBeforeItsParts) {
  TFrame frame = drawFrame(appendSet({1, 2, 3}, 3));
  const auto results = scanAll(frame.image);
  std::vector<std::string> got;
  for (const auto &result : results)
    got.push_back(label(*result));
  EXPECT_THAT(got, ElementsAreArray({"QR_CODE:Every code in the picture.", "QR_CODE:Every code ",
                                     "QR_CODE:in the ", "QR_CODE:picture."}));
  ASSERT_EQ(results.size(), 4U);
  EXPECT_EQ(integerMetadata(*results[0], TResultMetadataType::STRUCTURED_APPEND_JOINED), 3);
  EXPECT_EQ(integerMetadata(*results[0], TResultMetadataType::STRUCTURED_APPEND_PARITY), 77);
  for (std::size_t i = 1; i < results.size(); ++i)
    EXPECT_FALSE(integerMetadata(*results[i], TResultMetadataType::STRUCTURED_APPEND_JOINED));
  // It is identified as its first part is (model 2, no ECI, no FNC1).
  EXPECT_EQ(SymbologyIdentifierOf(*results[0]), "]Q1");
  EXPECT_EQ(SymbologyIdentifierOf(*results[1]), "]Q1");
  // The joined result is outlined around all three parts.
  const TOutlineBox whole = OutlineBox(results[0]->resultPoints());
  for (std::size_t i = 1; i < results.size(); ++i)
    EXPECT_GE(OverlapShare(whole, OutlineBox(results[i]->resultPoints())), 0.99f);
}

TEST(ScanAllStructuredAppend, IncompleteSetGivesItsPartsOnly) {
  TFrame frame = drawFrame(appendSet({1, 3}, 3));
  const auto results = scanAll(frame.image);
  std::vector<std::string> got;
  for (const auto &result : results)
    got.push_back(label(*result));
  EXPECT_THAT(got, ElementsAreArray({"QR_CODE:Every code ", "QR_CODE:picture."}));
}

TEST(ScanAllStructuredAppend, PartsOfDifferentParityAreNotJoined) {
  std::vector<TItem> items = appendSet({1, 2, 3}, 3);
  items[1].encode.structuredAppend->id = "78";
  TFrame frame = drawFrame(items);
  const auto results = scanAll(frame.image);
  EXPECT_EQ(results.size(), 3U);
  for (const auto &result : results)
    EXPECT_FALSE(integerMetadata(*result, TResultMetadataType::STRUCTURED_APPEND_JOINED));
}

} // namespace
} // namespace ruvqr
namespace ruvqr {
namespace {

// A rack of nine pale Data Matrix pins (dark modules 110 grey levels below
// their ground, blurred and noisy) on a black stand: some are read or lost
// depending on where the local-average binarizer's blocks fall on them,
// which a pass with the blocks moved half a block makes up for. Every text
// read is one of the pins', each once.
struct TRackCase {
  std::uint32_t seed;
  std::size_t atLeast; // pins read (without the moved blocks: 5 and 7)
};

std::ostream &operator<<(std::ostream &os, const TRackCase &c) {
  return os << "seed " << c.seed << ", at least " << c.atLeast;
}

class ScanAllPaleRack : public ::testing::TestWithParam<TRackCase> {};

TEST_P(ScanAllPaleRack, ReadsThePinsTheBlockGridCuts) {
  const TRackCase &c = GetParam();
  TBitmap image(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      image.SetPixel(x, y, Grey(32));
  std::vector<std::string> texts;
  for (int i = 0; i < 9; ++i) {
    TRenderOptions o;
    o.moduleSize = 3.0 + 0.1 * ((i + static_cast<int>(c.seed)) % 4);
    o.centre = TPointF{120.0 + 200 * (i % 3), 90.0 + 150 * (i / 3)};
    o.rotation = 17.0 * (i + static_cast<int>(c.seed));
    o.antiAlias = true;
    o.light = Grey(150);
    o.dark = Grey(40);
    texts.push_back("DF150E0" + std::to_string(100 + i * 37 + static_cast<int>(c.seed)));
    DrawGrid(image, EncodeSymbol(TSymbology::DataMatrix, texts.back()), o);
  }
  BlurBitmap(image, 0.8);
  AddNoise(image, 6.0, c.seed);

  std::vector<std::string> read;
  for (const auto &result : scanAll(image)) {
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
    read.push_back(result->text());
  }
  for (const std::string &text : read)
    EXPECT_THAT(texts, ::testing::Contains(text));
  std::vector<std::string> distinct = read;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), read.size()) << "a pin reported twice";
  EXPECT_GE(read.size(), c.atLeast);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScanAllPaleRack,
                         ::testing::Values(TRackCase{2, 7}, TRackCase{4, 8}),
                         [](const auto &info) { return "Seed" + std::to_string(info.param.seed); });

// The left half of an EAN-13 symbol is coded like the six digits of a UPC-E
// symbol: rows below a turned EAN-13 that cross only that half (and the
// middle guard, which passes for the UPC-E end guard) read "11148982" out
// of "2114898142242". The frame holds one symbol, with either hint set.
TEST(ScanAll, TurnedEan13GivesNoUpcEOfItsLeftHalf) {
  for (const bool turning : {true, false}) {
    TFrame frame = drawFrame({{TSymbology::Ean13, "211489814224", 320, 240, 2.5, tall(50), -8.5}});
    auto hints = cameraHints();
    if (turning)
      hints->erase(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
    std::vector<std::string> got;
    for (const auto &result : manager.ScanAll(frame.image))
      got.push_back(label(*result));
    EXPECT_THAT(got, ElementsAreArray({std::string("EAN_13:2114898142242")}))
        << (turning ? "turning" : "window");
  }
}

// Rows above and below a turned ITF symbol cross only part of it, and ITF
// has no check digit: such a row reads a piece of the text ("853270" and
// "327018" of "85327018"), which is no symbol of its own.
TEST(ScanAll, TurnedItfGivesNoPiecesOfItsText) {
  for (const double rotation : {9.0, -9.0}) {
    TFrame frame =
        drawFrame({{TSymbology::Itf, "85327018", 700, 600, 8.0, tall(50), rotation}}, 1920, 1080);
    std::vector<std::string> got;
    for (const auto &result : scanAll(frame.image))
      got.push_back(label(*result));
    EXPECT_THAT(got, ElementsAreArray({std::string("ITF:85327018")})) << rotation;
  }
}

// A large symbol turned a little is read by rows through its lower part
// and, when turning is allowed, along a slanted line across its upper part,
// whose outline (the line's two ends) lies mostly beside the rows' outline:
// both are one symbol, reported once.
TEST(ScanAll, SlantedSymbolIsReportedOnce) {
  for (const double rotation : {12.0, 16.0, 20.0}) {
    TFrame frame = drawFrame(
        {{TSymbology::Ean8, "1575819", 640, 400, 5.5, tall(60), rotation}}, 1280, 800);
    auto hints = cameraHints();
    hints->erase(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
    std::vector<std::string> got;
    for (const auto &result : manager.ScanAll(frame.image))
      got.push_back(label(*result));
    EXPECT_THAT(got, ElementsAreArray({std::string("EAN_8:15758194")})) << rotation;
  }
}

} // namespace
} // namespace ruvqr
