// The multi-format reader (reader list, order, move-to-front, decode forms)
// and the scan manager (formats, hints, callback, inversion, bad bitmaps),
// driven by stand-in readers.
#include "Exceptions.h"
#include "HybridBinarizer.h"
#include "ImageEffects.h"
#include "MultiFormatReader.h"
#include "RGBLuminanceSource.h"
#include "ScanManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ruvqr {
namespace {

using ::testing::ElementsAre;
using F = TBarcodeFormat;

// Reports a result when the centre of the black matrix is black (a dark
// square in the middle), or always / never as configured.
class TFakeReader : public IReader {
public:
  enum class TMode { Never, Always, DarkCentre, Throws };
  // The log may be null, which turns logging off. It is not owned and must outlive the reader.
  TFakeReader(F format, TMode mode, std::vector<std::string> *log)
      : FFormat(format), FMode(mode), FLog(log) {}
  using IReader::decode;
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override {
    // Only the address is kept, so a test can check that this very dictionary was passed on and
    // not a copy of it.
    FLastHints = hints;
    if (FLog)
      FLog->push_back("decode " + BarcodeFormatName(FFormat));
    // The point is reported before the outcome is decided, so a reader that finds nothing or
    // throws still calls back. Each decode call reports exactly one point, which lets tests count
    // calls.
    if (const auto callback = HintCallback(hints))
      callback(TResultPointHelpers::CreateResultPoint(1, 2));
    bool found = FMode == TMode::Always;
    if (FMode == TMode::Throws)
      throw Exception("Format exception");
    if (FMode == TMode::DarkCentre) {
      // The matrix can be null when the image is too small, and this must then count as nothing
      // found. For a 64 by 64 image the pixel tested is (32, 32).
      const TBitMatrix *matrix = image.BlackMatrix();
      found = matrix != nullptr && matrix->getBit(matrix->width() / 2, matrix->height() / 2);
    }
    if (!found)
      return nullptr;
    // The text is the name of the format, so a test can tell which reader answered. It must not be
    // empty, because TReadResult throws when text and bytes are both missing.
    return std::make_unique<TReadResult>(BarcodeFormatName(FFormat), TBytes{}, TResultPointArray{},
                                         FFormat);
  }
  // Written to the same log as decode, so a test can check how the two calls interleave.
  void reset() override {
    if (FLog)
      FLog->push_back("reset " + BarcodeFormatName(FFormat));
  }
  F format() const { return FFormat; }
  const TDecodeHints *FLastHints = nullptr;

private:
  F FFormat;
  TMode FMode;
  std::vector<std::string> *FLog;
};

// Creates a stand-in for every format, recording what it was asked for.
struct TFakeFactory {
  // Formats without an entry get a reader that never finds anything, so a test names only the ones
  // that matter.
  std::map<F, TFakeReader::TMode> modes;
  std::vector<std::string> *log = nullptr;
  std::vector<std::pair<F, const TDecodeHints *>> *created = nullptr;

  TReaderFactory make() const {
    // The capture copies the whole struct, so the returned function stays valid after a temporary
    // such as TFakeFactory{} is gone. The log and created pointers are copied as pointers and
    // still lead to the test's own variables, which must live as long as the readers.
    return [*this](F format, const TDecodeHints *hints) -> std::shared_ptr<IReader> {
      if (created)
        created->emplace_back(format, hints);
      const auto it = modes.find(format);
      return std::make_shared<TFakeReader>(
          format, it == modes.end() ? TFakeReader::TMode::Never : it->second, log);
    };
  }
};

// Lists the formats in the order in which the readers will be tried. A missing list gives an empty
// result too, so tests that care about the difference look at readers() itself. The cast expects
// TFakeReader objects; any other reader would give a null pointer here.
std::vector<F> formatsOf(const TMultiFormatReader &reader) {
  std::vector<F> out;
  if (reader.readers() == nullptr)
    return out;
  for (const auto &r : *reader.readers())
    out.push_back(std::dynamic_pointer_cast<TFakeReader>(r)->format());
  return out;
}

// The order used when the hints lead to no reader at all. It is not the order used when formats
// are named: UPC_A is second here but eighth when all ten are listed.
const std::vector<F> kFallbackOrder{F::CODE_128, F::UPC_A, F::UPC_E,   F::EAN_13,  F::EAN_8,
                                    F::CODE_93,  F::ITF,   F::CODE_39, F::QR_CODE, F::DATA_MATRIX};

TBitmap squareBitmap(int size, std::uint32_t ground, std::uint32_t square) {
  TBitmap bitmap(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The square covers the middle half in each direction, with the upper bound excluded: for
      // size 64 it runs from 16 to 47. This keeps the centre pixel (32, 32), which the DarkCentre
      // mode tests, well inside.
      const bool inside = x >= size / 4 && x < 3 * size / 4 && y >= size / 4 && y < 3 * size / 4;
      bitmap.SetPixel(x, y, inside ? square : ground);
    }
  return bitmap;
}

// Builds by hand the chain of luminance source, binarizer and binary image, so that
// TMultiFormatReader can be tested without a TScanManager.
TBinaryBitmap binaryOf(TBitmap &bitmap) {
  return TBinaryBitmap(std::make_shared<THybridBinarizer>(
      TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height())));
}

struct ListCase {
  const char *name;
  std::vector<F> possible; // empty: no POSSIBLE_FORMATS key
  std::vector<F> expected;
};

class ReaderList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ReaderList, FollowsTheFixedOrder) {
  TDecodeHints hints;
  // An empty list means that the key stays absent, not that an empty vector is stored.
  if (!GetParam().possible.empty())
    hints[TDecodeHintType::POSSIBLE_FORMATS] = GetParam().possible;
  // Set in each case, so the expected orders are those that hold with TRY_HARDER present.
  hints[TDecodeHintType::TRY_HARDER] = std::monostate{};
  TMultiFormatReader reader(TFakeFactory{}.make());
  // Construction alone builds no list; setHints does.
  EXPECT_EQ(reader.readers(), nullptr);
  reader.setHints(&hints);
  EXPECT_EQ(formatsOf(reader), GetParam().expected);
  // The reader keeps a pointer to the caller's dictionary and no copy, so the dictionary must
  // outlive its use by the reader.
  EXPECT_EQ(reader.hints(), &hints);
}

// OnlyExtension names a format that brings no reader of its own, so the list would be empty and
// the fallback applies. FixedNotListOrder asks for EAN_8 first yet gets QR_CODE first: the hints
// choose which readers exist, not their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderList,
    ::testing::Values(ListCase{"NoFormats", {}, kFallbackOrder},
                      ListCase{"OnlyExtension", {F::UPC_EAN_EXTENSION}, kFallbackOrder},
                      ListCase{"FixedNotListOrder", {F::EAN_8, F::QR_CODE}, {F::QR_CODE, F::EAN_8}},
                      ListCase{"All",
                               {F::CODE_39, F::UPC_E, F::UPC_A, F::EAN_8, F::EAN_13, F::DATA_MATRIX,
                                F::QR_CODE, F::ITF, F::CODE_93, F::CODE_128},
                               {F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE, F::DATA_MATRIX,
                                F::EAN_13, F::EAN_8, F::UPC_A, F::UPC_E, F::CODE_39}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MultiFormatReader, FormatsWithoutAReaderAreLeftOut) {
  // Only QR Code has a reader: a list naming EAN-8 alone falls back to all
  // readers, which is QR Code alone.
  const TReaderFactory onlyQr = [](F format, const TDecodeHints *) -> std::shared_ptr<IReader> {
    // A factory may decline a format by returning null; such a format is skipped and no null entry
    // ends up in the list.
    if (format != F::QR_CODE)
      return nullptr;
    return std::make_shared<TFakeReader>(format, TFakeReader::TMode::Never, nullptr);
  };
  TDecodeHints hints{{TDecodeHintType::POSSIBLE_FORMATS, std::vector<F>{F::EAN_8}}};
  TMultiFormatReader reader(onlyQr);
  reader.setHints(&hints);
  EXPECT_THAT(formatsOf(reader), ElementsAre(F::QR_CODE));
}

TEST(MultiFormatReader, ReadersGetTheDictionaryForTheirFlags) {
  std::vector<std::pair<F, const TDecodeHints *>> created;
  TFakeFactory factory;
  factory.created = &created;
  TDecodeHints hints{{TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT, std::monostate{}}};
  TMultiFormatReader reader(factory.make());
  reader.setHints(&hints);
  // One call for each of the ten formats, none of them made twice. The loop then compares
  // addresses, so each reader sees the caller's dictionary itself.
  ASSERT_EQ(created.size(), 10U);
  for (const auto &[format, given] : created)
    EXPECT_EQ(given, &hints) << BarcodeFormatName(format);
}

TEST(MultiFormatReader, SuccessfulReaderMovesToTheFront) {
  std::vector<std::string> log;
  TFakeFactory factory;
  factory.modes[F::EAN_8] = TFakeReader::TMode::Always; // fifth of the fallback list
  factory.log = &log;
  TMultiFormatReader reader(factory.make());
  TDecodeHints hints;
  reader.setHints(&hints);
  // The content does not matter here, as neither the Always nor the Never mode looks at the image.
  TBitmap bitmap(8, 8);
  TBinaryBitmap image = binaryOf(bitmap);
  const auto result = reader.decode(image, true);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->BarcodeFormat(), F::EAN_8);
  // Each reader is reset before it decodes; the loop stops at the first success.
  EXPECT_THAT(log, ElementsAre("reset CODE_128", "decode CODE_128", "reset UPC_A", "decode UPC_A",
                               "reset UPC_E", "decode UPC_E", "reset EAN_13", "decode EAN_13",
                               "reset EAN_8", "decode EAN_8"));
  // Only EAN_8 moves. The four readers that were ahead of it shift back one place, and those from
  // CODE_93 on keep their positions.
  EXPECT_EQ(formatsOf(reader),
            (std::vector<F>{F::EAN_8, F::CODE_128, F::UPC_A, F::UPC_E, F::EAN_13, F::CODE_93,
                            F::ITF, F::CODE_39, F::QR_CODE, F::DATA_MATRIX}));
  log.clear();
  // Repeating the call shows the gain: the reader that succeeded last is now tried first, and two
  // log entries replace ten.
  EXPECT_NE(reader.decode(image, true), nullptr);
  EXPECT_THAT(log, ElementsAre("reset EAN_8", "decode EAN_8"));
}

TEST(MultiFormatReader, DecodeForms) {
  TFakeFactory factory;
  TMultiFormatReader reader(factory.make());
  TBitmap bitmap(8, 8);
  TBinaryBitmap image = binaryOf(bitmap);

  // No list yet: the hint form finds nothing and builds nothing.
  TDecodeHints restricted{{TDecodeHintType::POSSIBLE_FORMATS, std::vector<F>{F::QR_CODE}}};
  EXPECT_EQ(reader.decode(image, &restricted), nullptr);
  EXPECT_EQ(reader.readers(), nullptr);
  // The hints are remembered even though no list was built from them.
  EXPECT_EQ(reader.hints(), &restricted);
  EXPECT_EQ(reader.decode(image, true), nullptr);

  // DecodeWithState builds the full list with no hints when none exists.
  EXPECT_EQ(reader.DecodeWithState(image), nullptr);
  EXPECT_EQ(formatsOf(reader), kFallbackOrder);
  EXPECT_EQ(reader.hints(), nullptr);

  // The hint form keeps the list and passes the new hints to the readers.
  reader.decode(image, &restricted);
  // Still ten readers although the hints name QR_CODE alone: this form does not rebuild the list,
  // it only hands the hints on. Restricting the formats takes a call to setHints.
  EXPECT_EQ(formatsOf(reader).size(), 10U);
  for (const auto &r : *reader.readers())
    EXPECT_EQ(std::dynamic_pointer_cast<TFakeReader>(r)->FLastHints, &restricted);

  // The one-argument form rebuilds with all readers and no hints.
  reader.setHints(&restricted);
  EXPECT_THAT(formatsOf(reader), ElementsAre(F::QR_CODE));
  // The call goes through the base interface, the way code that knows only IReader would make it.
  IReader &asInterface = reader;
  EXPECT_EQ(asInterface.decode(image), nullptr);
  EXPECT_EQ(formatsOf(reader), kFallbackOrder);
  EXPECT_EQ(reader.hints(), nullptr);

  // Brings the reader back to the state before the first setHints, with no list at all.
  reader.FreeReaders();
  EXPECT_EQ(reader.readers(), nullptr);
  reader.reset(); // nothing to reset, no failure
}

TEST(MultiFormatReader, ReaderErrorsPassThrough) {
  TFakeFactory factory;
  // UPC_A is second in the fallback order, so the first reader finds nothing and the loop then
  // meets the exception. It must leave decode and not be treated as a reader without a result.
  factory.modes[F::UPC_A] = TFakeReader::TMode::Throws;
  TMultiFormatReader reader(factory.make());
  // Null hints are allowed and give the full fallback list.
  reader.setHints(nullptr);
  TBitmap bitmap(8, 8);
  TBinaryBitmap image = binaryOf(bitmap);
  try {
    reader.decode(image, true);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_STREQ(e.what(), "Format exception");
  }
}

TEST(ScanManager, FormatsAndHints) {
  {
    const TScanManager manager(F::NONE, nullptr, TFakeFactory{}.make());
    // Without hints from the caller the manager still has a dictionary of its own, which is empty
    // when no format is named either.
    EXPECT_TRUE(manager.hints().empty());
    EXPECT_EQ(formatsOf(manager.multiFormatReader()), kFallbackOrder);
    EXPECT_FALSE(manager.EnableInversion());
  }
  {
    const TScanManager manager(F::QR_CODE, nullptr, TFakeFactory{}.make());
    EXPECT_THAT(formatsOf(manager.multiFormatReader()), ElementsAre(F::QR_CODE));
    // A format given to the constructor is written into the hints, and the reader list is then
    // built from them.
    EXPECT_THAT(*HintFormats(&manager.hints()), ElementsAre(F::QR_CODE));
  }
  {
    auto hints = std::make_unique<TDecodeHints>();
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = std::vector<F>{F::EAN_8};
    (*hints)[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
    const TScanManager manager(F::DATA_MATRIX, std::move(hints), TFakeFactory{}.make());
    // The constructor's format is added to the caller's list, ahead of what was there, and does
    // not replace it.
    EXPECT_THAT(*HintFormats(&manager.hints()), ElementsAre(F::DATA_MATRIX, F::EAN_8));
    // The fixed order also puts DATA_MATRIX before EAN_8, so both lists read the same here.
    EXPECT_THAT(formatsOf(manager.multiFormatReader()), ElementsAre(F::DATA_MATRIX, F::EAN_8));
    EXPECT_TRUE(manager.EnableInversion());
  }
  {
    // TRY_HARDER alone changes nothing in the list.
    auto hints = std::make_unique<TDecodeHints>();
    (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
    (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
    const TScanManager manager(F::NONE, std::move(hints), TFakeFactory{}.make());
    EXPECT_EQ(formatsOf(manager.multiFormatReader()), kFallbackOrder);
    // The reader works with the manager's own dictionary, so changes made through the manager
    // later are visible to it.
    EXPECT_EQ(manager.multiFormatReader().hints(), &manager.hints());
  }
  {
    // A POSSIBLE_FORMATS value of another kind is replaced by the format.
    auto hints = std::make_unique<TDecodeHints>();
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = std::string("QR_CODE");
    const TScanManager manager(F::ITF, std::move(hints), TFakeFactory{}.make());
    EXPECT_THAT(*HintFormats(&manager.hints()), ElementsAre(F::ITF));
  }
}

TEST(ScanManager, FindsADarkSymbolAndConvertsTheBitmap) {
  TFakeFactory factory;
  factory.modes[F::QR_CODE] = TFakeReader::TMode::DarkCentre;
  TScanManager manager(F::NONE, nullptr, factory.make());
  TBitmap bitmap = squareBitmap(64, 0xFFFFFF, 0x101010);
  // Moves the bitmap away from 24 bits first, so that the check after the scan shows a real
  // conversion.
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  const auto result = manager.Scan(bitmap);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "QR_CODE");
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  // The QR reader moved to the front for the next scan.
  EXPECT_EQ(formatsOf(manager.multiFormatReader()).front(), F::QR_CODE);
}

// One case: the hint, the two colours of the bitmap as 24-bit values, and whether a result is
// expected.
struct InversionCase {
  const char *name;
  bool enableInversion;
  std::uint32_t ground;
  std::uint32_t square;
  bool found;
};

class ScanInversion : public ::testing::TestWithParam<InversionCase> {};

TEST_P(ScanInversion, SecondPassOnlyWhenAskedFor) {
  const auto &c = GetParam();
  TFakeFactory factory;
  factory.modes[F::QR_CODE] = TFakeReader::TMode::DarkCentre;
  auto hints = std::make_unique<TDecodeHints>();
  if (c.enableInversion)
    (*hints)[TDecodeHintType::ENABLE_INVERSION] = std::monostate{};
  TScanManager manager(F::QR_CODE, std::move(hints), factory.make());
  TBitmap bitmap = squareBitmap(64, c.ground, c.square);
  EXPECT_EQ(manager.Scan(bitmap) != nullptr, c.found);
}

// The second and third cases use the same picture and differ in the hint. With it, the white
// square turns black on the retry and the centre test passes. The last case has no contrast at
// all: an even 0x808080 becomes an even 0x7F7F7F when inverted, so the retry has nothing to find
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanInversion,
    ::testing::Values(InversionCase{"DarkOnLight", false, 0xFFFFFF, 0x000000, true},
                      InversionCase{"LightOnDarkNoRetry", false, 0x000000, 0xFFFFFF, false},
                      InversionCase{"LightOnDarkRetry", true, 0x000000, 0xFFFFFF, true},
                      InversionCase{"NothingEitherWay", true, 0x808080, 0x808080, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanManager, ResultPointCallbackReachesLaterScans) {
  TFakeFactory factory;
  factory.modes[F::QR_CODE] = TFakeReader::TMode::Always;
  TScanManager manager(F::QR_CODE, nullptr, factory.make());
  std::vector<std::string> seen;
  // Set after construction, when the readers already exist. The callback must still reach them,
  // which works because the hints are handed over again with each scan.
  manager.setOnResultPoint(
      [&seen](const std::shared_ptr<IResultPoint> &p) { seen.push_back(p->ToString()); });
  EXPECT_TRUE(HasHint(&manager.hints(), TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
  TBitmap bitmap(50, 50);
  ASSERT_NE(manager.Scan(bitmap), nullptr);
  // One scan gives one point: the list has a single reader, and it succeeds at the first try, so
  // nothing is decoded twice.
  EXPECT_THAT(seen, ElementsAre("(1),(2)"));

  // Replacing the callback replaces the event object.
  int second = 0;
  manager.setOnResultPoint([&second](const std::shared_ptr<IResultPoint> &) { ++second; });
  manager.Scan(bitmap);
  // The first callback still holds its single entry; it was replaced, not joined by the second.
  EXPECT_EQ(seen.size(), 1U);
  EXPECT_EQ(second, 1);

  // Passing nullptr removes the key altogether and does not leave an empty function behind.
  manager.setOnResultPoint(nullptr);
  EXPECT_FALSE(HasHint(&manager.hints(), TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
  manager.Scan(bitmap);
  // The scan still runs without a callback, and the counter stays at 1.
  EXPECT_EQ(second, 1);
}

TEST(ScanManager, BadBitmapsGiveNoResult) {
  TFakeFactory factory;
  factory.modes[F::QR_CODE] = TFakeReader::TMode::DarkCentre;
  // Covers no area at all, a single missing side and negative sizes. All of them must end in a
  // null result and not in an exception.
  for (const auto &[w, h] : std::vector<std::pair<int, int>>{{0, 0}, {0, 10}, {10, 0}, {-5, -5}}) {
    TScanManager manager(F::NONE, nullptr, factory.make());
    TBitmap bitmap(w, h);
    EXPECT_EQ(manager.Scan(bitmap), nullptr) << w << "x" << h;
  }
  TScanManager manager(F::NONE, nullptr, factory.make());
  // A bitmap made without any size is a case of its own beside the explicit 0 by 0 above.
  TBitmap empty;
  EXPECT_EQ(manager.Scan(empty), nullptr);
  // Tiny bitmaps have no black matrix: nothing found, nothing crashes.
  for (const int size : {1, 2, 7, 39}) {
    TBitmap tiny(size, size);
    EXPECT_EQ(manager.Scan(tiny), nullptr) << size;
  }
}

TEST(ScanManager, RealReadersOnBlankFramesFindNothing) {
  // Whatever readers exist, a blank or a noise frame gives no result.
  TScanManager manager(
      F::NONE, std::make_unique<TDecodeHints>(
                   TDecodeHints{{TDecodeHintType::TRY_HARDER, std::monostate{}},
                                {TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION, std::monostate{}},
                                {TDecodeHintType::ENABLE_INVERSION, std::monostate{}}}));
  // No factory is passed, so the default readers are used. With ENABLE_INVERSION set the inverted
  // image is tried as well, and neither pass may report a symbol.
  TBitmap blank(120, 90);
  EXPECT_EQ(manager.Scan(blank), nullptr);
  // The size is uneven on purpose of coverage: cut into blocks of 8 pixels, 97 by 61 leaves 1
  // column and 5 rows over at the edges.
  TBitmap noise = testsupport::NoiseFrame(97, 61, 1, 1);
  EXPECT_EQ(manager.Scan(noise), nullptr);
}

} // namespace
} // namespace ruvqr
