// End to end: symbols encoded by libzint, rendered, distorted and scanned
// through TScanManager with the QR reader.

#include "QrDecodeFixture.h"
#include "QrLocateFixture.h"

#include "BinaryBitmap.h"
#include "CameraFrame.h"
#include "Exceptions.h"
#include "HybridBinarizer.h"
#include "QrCode/Internal/DataBlock.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/FormatInformation.h"
#include "QrCode/Internal/Version.h"
#include "QrCode/QRCodeReader.h"
#include "RGBLuminanceSource.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using QrCode::Internal::TErrorCorrectionLevel;
using QrCode::Internal::TVersion;
using qrdecode::Meta;
using qrdecode::ScanQr;

const TQrEcc eccByOrdinal[4] = {TQrEcc::L, TQrEcc::M, TQrEcc::Q, TQrEcc::H};
const char *const levelNames[4] = {"L", "M", "Q", "H"};

std::string lowercaseText(size_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(length, 'a');
  for (auto &c : s)
    c = static_cast<char>('a' + rng() % 26);
  return s;
}

std::string stringMeta(const TReadResult &r, TResultMetadataType type) {
  const auto m = std::dynamic_pointer_cast<IStringMetadata>(Meta(r, type));
  return m ? m->Value() : std::string("<none>");
}

int intMeta(const TReadResult &r, TResultMetadataType type) {
  const auto m = std::dynamic_pointer_cast<IIntegerMetadata>(Meta(r, type));
  return m ? m->Value() : -999;
}

// Every version 1-40; the level and the mask vary with the version so that
// all 32 level/mask pairs appear. The payload fills the data capacity, so
// every block carries data.
class QrVersionLevelMask : public ::testing::TestWithParam<int> {};

TEST_P(QrVersionLevelMask, RoundTrip) {
  const int number = GetParam();
  const int level = (number - 1) % 4;
  const int mask = ((number - 1) / 4) % 8;
  const TVersion &version = TVersion::getVersionForNumber(number);
  const auto &blocks = version.getECBlocksForLevel(
      TErrorCorrectionLevel::forBits(std::array<int, 4>{1, 0, 3, 2}[static_cast<size_t>(level)]));
  const int dataCodewords = version.TotalCodewords() - blocks.TotalECCodewords();
  const std::string text = lowercaseText(static_cast<size_t>(dataCodewords - 3), 1000u + number);

  TEncodeOptions enc;
  enc.qrVersion = number;
  enc.qrEcc = eccByOrdinal[level];
  enc.qrMask = mask;
  const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, text, enc);
  ASSERT_EQ(grid.Width(), version.DimensionForVersion());

  TRenderOptions opt;
  opt.moduleSize = number <= 20 ? 3.0 : 2.0;
  const TRenderedSymbol rendered = RenderGrid(grid, opt);
  const auto r = ScanQr(rendered.image);
  ASSERT_NE(r, nullptr) << "version " << number << " level " << levelNames[level] << " mask "
                        << mask;
  EXPECT_EQ(r->text(), text);
  EXPECT_EQ(r->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  EXPECT_EQ(stringMeta(*r, TResultMetadataType::ERROR_CORRECTION_LEVEL), levelNames[level]);
  // The raw bytes are the data codewords after correction.
  EXPECT_EQ(static_cast<int>(r->rawBytes().size()), dataCodewords);
  // Points: bottom-left, top-left, top-right finder, then the alignment
  // pattern from version 2 on.
  EXPECT_EQ(r->resultPoints().size(), number == 1 ? 3u : 4u);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, QrVersionLevelMask, ::testing::Range(1, 41),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "Version" + std::to_string(info.param);
                         });

// Content: modes, encodings, ECI, GS1, structured append, line breaks.
struct ContentCase {
  const char *name;
  std::string text;
  TEncodeOptions enc;
  std::string expected;
  bool byteSegments;
  int saSequence = -1;
  int saParity = -1;
};

void PrintTo(const ContentCase &c, std::ostream *os) {
  *os << c.name;
}

TEncodeOptions withEci(int eci) {
  TEncodeOptions o;
  o.eci = eci;
  return o;
}

TEncodeOptions rawBytes() {
  TEncodeOptions o;
  o.rawBytes = true;
  return o;
}

TEncodeOptions gs1() {
  TEncodeOptions o;
  o.gs1 = true;
  return o;
}

TEncodeOptions structuredAppend(int index, int count, std::string id) {
  TEncodeOptions o;
  o.structuredAppend = TStructuredAppend{index, count, std::move(id)};
  return o;
}

const std::vector<ContentCase> contentCases = {
    {"Numeric", "0123456789012345678901", {}, "0123456789012345678901", false},
    {"Alphanumeric", "HELLO WORLD $%*+-./:", {}, "HELLO WORLD $%*+-./:", false},
    {"ByteLatin1Guessed",
     "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65",
     {},
     "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65",
     true},
    {"ByteUtf8Guessed", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC 100", rawBytes(),
     "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC 100", true},
    {"Kanji",
     "\xE7\x82\xB9\xE8\x8C\x97\xE6\x97\xA5\xE6\x9C\xAC",
     {},
     "\xE7\x82\xB9\xE8\x8C\x97\xE6\x97\xA5\xE6\x9C\xAC",
     false},
    {"Eci26Utf8", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xE2\x9C\x93",
     withEci(26), "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xE2\x9C\x93",
     true},
    {"Eci9Iso8859_7", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
     withEci(9), "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", true},
    {"Gs1", "[10]ABC123[01]09501101530003", gs1(),
     "10ABC123\x1D"
     "0109501101530003",
     false},
    {"StructuredAppend", "part two of three", structuredAppend(2, 3, "17"), "part two of three",
     true, 0x12, 17},
    {"VCardCrLf",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John\r\nTEL:+1-555-0100\r\nEND:VCARD",
     {},
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John\r\nTEL:+1-555-0100\r\nEND:VCARD",
     true},
    {"WifiLf",
     "WIFI:S:home;T:WPA;P:secret;;\nline two\n",
     {},
     "WIFI:S:home;T:WPA;P:secret;;\nline two\n",
     true},
};

class QrContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(QrContent, RoundTrip) {
  const ContentCase &c = GetParam();
  TRenderOptions opt;
  opt.moduleSize = 4;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, c.text, opt, c.enc);
  const auto r = ScanQr(rendered.image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), c.expected);
  const auto segments = std::dynamic_pointer_cast<IByteSegmentsMetadata>(
      Meta(*r, TResultMetadataType::BYTE_SEGMENTS));
  EXPECT_EQ(segments != nullptr, c.byteSegments);
  if (segments) {
    ASSERT_NE(segments->Value(), nullptr);
    EXPECT_GE(segments->Value()->Count(), 1);
  }
  EXPECT_EQ(intMeta(*r, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE),
            c.saSequence < 0 ? -999 : c.saSequence);
  EXPECT_EQ(intMeta(*r, TResultMetadataType::STRUCTURED_APPEND_PARITY),
            c.saParity < 0 ? -999 : c.saParity);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrContent, ::testing::ValuesIn(contentCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Geometry and image quality.
struct GeometryCase {
  const char *name;
  TRenderOptions opt;
};

void PrintTo(const GeometryCase &c, std::ostream *os) {
  *os << c.name;
}

TRenderOptions geometry(double moduleSize, double rotation, double blur = 0, double noise = 0) {
  TRenderOptions o;
  o.moduleSize = moduleSize;
  o.rotation = rotation;
  o.blurSigma = blur;
  o.noiseSigma = noise;
  o.frameWidth = 360;
  o.frameHeight = 360;
  o.antiAlias = true;
  o.background = 0xFFFFFF;
  return o;
}

TRenderOptions perspective(double dx, double dy) {
  TRenderOptions o = geometry(4, 0);
  o.cornerShift = {TPointF{dx, dy}, TPointF{-dx, 0}, TPointF{0, 0}, TPointF{dx / 2, -dy}};
  return o;
}

const std::vector<GeometryCase> geometryCases = {
    {"Upright", geometry(4, 0)},
    {"Rotated90", geometry(4, 90)},
    {"Rotated180", geometry(4, 180)},
    {"Rotated270", geometry(4, 270)},
    {"Rotated17", geometry(4, 17)},
    {"Rotated45", geometry(4, 45)},
    {"RotatedMinus61", geometry(4, -61)},
    {"Rotated133", geometry(3.5, 133)},
    {"PerspectiveA", perspective(12, 8)},
    {"PerspectiveB", perspective(-10, 14)},
    {"Module2px", geometry(2, 0)},
    {"Module2pxRotated90", geometry(2, 90)},
    {"Module2_5pxRotated10", geometry(2.5, 10)},
    {"Blur", geometry(4, 0, 1.2)},
    {"Noise", geometry(4, 0, 0, 25)},
    {"BlurNoiseRotated", geometry(4, 23, 0.8, 15)},
    // Modules of 2.3 to 2.6 px, turned and soft, as a camera sees a small
    // label (the first one reads only from its region enlarged twice).
    {"SmallBlurred2_3pxRotated30", geometry(2.3, 30, 0.9, 6)},
    {"SmallBlurred2_4pxRotated35", geometry(2.4, 35, 0.9, 6)},
    {"SmallBlurred2_6pxRotated126", geometry(2.6, -126, 1.0, 4)},
};

class QrGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(QrGeometry, RoundTrip) {
  const std::string text = "https://example.com/geometry?id=1234567";
  TEncodeOptions enc;
  enc.qrVersion = 4;
  enc.qrEcc = TQrEcc::M;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, text, GetParam().opt, enc);
  const auto r = ScanQr(rendered.image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), text);
  // The finder centres are where the renderer put them.
  const auto &p = rendered.placement;
  const double far = p.modulesWide - 3.5;
  const TPointF expected[3] = {p.ModuleToImage(3.5, far), p.ModuleToImage(3.5, 3.5),
                               p.ModuleToImage(far, 3.5)};
  ASSERT_GE(r->resultPoints().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto &point = *r->resultPoints()[static_cast<size_t>(i)];
    EXPECT_LT(std::hypot(point.x() - expected[i].x, point.y() - expected[i].y),
              GetParam().opt.moduleSize * 1.5)
        << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QrGeometry, ::testing::ValuesIn(geometryCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Photographed at a steep slant: a sheet turned away from the camera is
// foreshortened along one axis (stretchY below 1) and turned in the picture,
// so a column crosses each finder pattern up to twice as long as a row does,
// the alignment pattern's runs differ the same way between row and column,
// and one side of the symbol is shorter than the other (perspective), which
// puts the alignment pattern modules away from where the three finder
// centres' parallelogram does. Trying harder reads them.
struct SlantCase {
  const char *name;
  int version;
  double stretchY;
  double rotation;
  double rightSideShorter; // pixels the right corners move towards each other
};

void PrintTo(const SlantCase &c, std::ostream *os) {
  *os << c.name;
}

const SlantCase slantCases[] = {
    // Finder columns 1.3 to 1.9 times the rows: the finder cross-check.
    {"Foreshortened_v2_Turned20", 2, 0.6, 20, 0},
    {"Foreshortened_v2_Turned30_Perspective", 2, 0.6, 30, 20},
    {"Foreshortened_v2_Turned60", 2, 0.6, 60, 0},
    {"Foreshortened_v4_Turned10_Perspective", 4, 0.75, 10, 20},
    {"Foreshortened_v4_Turned70_Perspective", 4, 0.6, 70, 20},
    // The alignment pattern 2 to 4 modules from the parallelogram's estimate,
    // the traced corner over 5 modules from its corner.
    {"Perspective_v2_Turned10", 2, 1.0, 10, 20},
    {"Perspective_v4", 4, 1.0, 0, 20},
};

class QrSteepSlant : public ::testing::TestWithParam<SlantCase> {};

TEST_P(QrSteepSlant, ReadsWhenTryingHarder) {
  const SlantCase &c = GetParam();
  const std::string text = "TEST 10 CM";
  TRenderOptions o;
  o.moduleSize = c.version == 2 ? 6.0 : 5.0;
  o.stretchY = c.stretchY;
  o.rotation = c.rotation;
  o.antiAlias = true;
  o.blurSigma = 0.7;
  o.frameWidth = 420;
  o.frameHeight = 420;
  o.cornerShift = {TPointF{0, 0}, TPointF{0, c.rightSideShorter}, TPointF{0, -c.rightSideShorter},
                   TPointF{0, 0}};
  TEncodeOptions enc;
  enc.qrVersion = c.version;
  enc.qrEcc = TQrEcc::M;
  const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, text, o, enc);
  const auto r = ScanQr(rendered.image, {TDecodeHintType::TRY_HARDER});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), text);
  // With the alignment pattern found where it was drawn.
  ASSERT_EQ(r->resultPoints().size(), 4u);
  const double at = rendered.placement.modulesWide - 6.5;
  const TPointF drawn = rendered.placement.ModuleToImage(at, at);
  EXPECT_LT(std::hypot(r->resultPoints()[3]->x() - drawn.x, r->resultPoints()[3]->y() - drawn.y),
            o.moduleSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrSteepSlant, ::testing::ValuesIn(slantCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A finder-like square beside the symbol, below its top finder patterns and
// above the bottom-left one: seen after the top two, it agrees with them in
// module size, but the three cannot be one symbol. The row scan must go on
// to the real bottom-left pattern, and the choice must take the three that
// form a symbol. Without trying harder there is no second chance.
TEST(QrReader, FinderLikeSquareBesideTheSymbolIsNotTakenForTheThird) {
  const std::string text = "BEGIN:VCARD\nVERSION:3.0\nFN:Decoy\nEND:VCARD";
  TRenderOptions o;
  o.moduleSize = 6;
  o.frameWidth = 480;
  o.frameHeight = 360;
  o.centre = TPointF{300, 180};
  TEncodeOptions enc;
  enc.qrVersion = 4;
  enc.qrEcc = TQrEcc::M;
  TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, text, o, enc);
  const TPointF topLeft = rendered.placement.ModuleToImage(3.5, 3.5);
  // Level with the middle of the symbol's left side, left of its quiet zone.
  qrlocate::DrawFinderPattern(rendered.image, o.moduleSize, topLeft.x - 100, topLeft.y + 70);
  for (const bool tryHarder : {false, true}) {
    const auto r =
        tryHarder ? ScanQr(rendered.image, {TDecodeHintType::TRY_HARDER}) : ScanQr(rendered.image);
    ASSERT_NE(r, nullptr) << "try harder " << tryHarder;
    EXPECT_EQ(r->text(), text);
  }
}

TEST(QrReader, MirroredSymbolDecodesWithPointsAsPrinted) {
  const std::string text = "seen in a mirror";
  for (const bool mirror : {false, true}) {
    TRenderOptions opt = geometry(4, 0);
    opt.mirror = mirror;
    const TRenderedSymbol rendered = RenderSymbol(TSymbology::QrCode, text, opt);
    const auto r = ScanQr(rendered.image);
    ASSERT_NE(r, nullptr) << mirror;
    EXPECT_EQ(r->text(), text);
    const auto &p = rendered.placement;
    const double far = p.modulesWide - 3.5;
    // Bottom-left, top-left, top-right of the symbol as encoded.
    const TPointF expected[3] = {p.ModuleToImage(3.5, far), p.ModuleToImage(3.5, 3.5),
                                 p.ModuleToImage(far, 3.5)};
    for (int i = 0; i < 3; ++i) {
      const auto &point = *r->resultPoints()[static_cast<size_t>(i)];
      EXPECT_LT(std::hypot(point.x() - expected[i].x, point.y() - expected[i].y), 6.0)
          << "mirror " << mirror << " point " << i;
    }
  }
}

TEST(QrReader, PureBarcodePath) {
  // 21 modules at 4 px with a white border, sampled at module centres; no
  // points. Also at other sizes.
  for (const double moduleSize : {4.0, 2.0, 3.0, 5.5}) {
    TRenderOptions opt;
    opt.moduleSize = moduleSize;
    const std::string text = "PURE 4";
    const TBitmap image = RenderToBitmap(TSymbology::QrCode, text, opt);
    const auto r = ScanQr(image, {TDecodeHintType::PURE_BARCODE});
    EXPECT_NE(r, nullptr) << moduleSize;
    if (r) {
      EXPECT_EQ(r->text(), text);
      EXPECT_TRUE(r->resultPoints().empty());
    }
  }
  // A rotated symbol is not a pure barcode.
  const TBitmap rotated = RenderToBitmap(TSymbology::QrCode, "PURE 4", geometry(4, 30));
  EXPECT_EQ(ScanQr(rotated, {TDecodeHintType::PURE_BARCODE}), nullptr);
  // Something other than a finder corner first: a stray dot above the symbol.
  TRenderOptions opt;
  opt.moduleSize = 4;
  TBitmap dotted = RenderToBitmap(TSymbology::QrCode, "PURE 4", opt);
  dotted.SetPixel(dotted.Width() - 3, 1, 0x000000);
  EXPECT_EQ(ScanQr(dotted, {TDecodeHintType::PURE_BARCODE}), nullptr);
}

// Damage whole codewords: up to the correction capacity of every block the
// symbol decodes; one more in each block gives no result, never a wrong text.
TEST(QrReader, DamageUpToErrorCorrectionCapacity) {
  struct Case {
    int version;
    TQrEcc ecc;
    int levelBits;
  };
  for (const Case c : {Case{5, TQrEcc::Q, 3}, Case{2, TQrEcc::H, 2}, Case{7, TQrEcc::L, 1}}) {
    const TVersion &version = TVersion::getVersionForNumber(c.version);
    const auto &level = TErrorCorrectionLevel::forBits(c.levelBits);
    const auto &blocks = version.getECBlocksForLevel(level);
    const int capacity = blocks.ecCodewordsPerBlock() / 2;
    const int dataCodewords = version.TotalCodewords() - blocks.TotalECCodewords();
    const std::string text = lowercaseText(static_cast<size_t>(dataCodewords - 3), 7u);
    TEncodeOptions enc;
    enc.qrVersion = c.version;
    enc.qrEcc = c.ecc;
    const TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, text, enc);
    const auto modules = qrdecode::CodewordModules(qrdecode::ToMatrix(grid));
    // Which raw codewords form each block.
    ruvqr::TBytes indices(static_cast<size_t>(version.TotalCodewords()));
    for (size_t i = 0; i < indices.size(); ++i)
      indices[i] = static_cast<uint8_t>(i);
    const auto split = QrCode::Internal::TDataBlock::getDataBlocks(indices, version, level);

    for (const int errors : {capacity, capacity + 1}) {
      TModuleGrid damaged = grid;
      for (const auto &block : split)
        for (int k = 0; k < errors; ++k) {
          // Spread the errors over data and EC codewords of the block.
          const size_t at =
              static_cast<size_t>(k) * block.Codewords().size() / static_cast<size_t>(errors);
          for (const auto &m : modules.at(block.Codewords()[at]))
            damaged.Set(m.x, m.y, !damaged.Get(m.x, m.y));
        }
      TRenderOptions opt;
      opt.moduleSize = 4;
      const auto r = ScanQr(RenderGrid(damaged, opt).image);
      if (errors <= capacity) {
        ASSERT_NE(r, nullptr) << "version " << c.version << " errors " << errors;
        EXPECT_EQ(r->text(), text);
      } else {
        EXPECT_EQ(r, nullptr) << "version " << c.version << " errors " << errors;
      }
    }
  }
}

TEST(QrReader, LightOnDarkNeedsInversion) {
  TRenderOptions opt = geometry(4, 0);
  opt.invert = true;
  opt.background = 0x000000;
  const std::string text = "light on dark";
  const TBitmap image = RenderToBitmap(TSymbology::QrCode, text, opt);
  EXPECT_EQ(ScanQr(image), nullptr);
  const auto r = ScanQr(image, {TDecodeHintType::ENABLE_INVERSION});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), text);
}

TEST(QrReader, CameraFrameCentreCrop) {
  // A 640 x 480 webcam-like frame, cropped to the centre 288 square the way
  // the window does, scanned with the window's hints.
  for (const double moduleSize : {3.0, 4.0}) {
    const std::string text = "https://example.org/camera/frame?n=42";
    TEncodeOptions enc;
    enc.qrVersion = 4;
    const TRenderedSymbol frame =
        MakeCameraFrame(TSymbology::QrCode, text, moduleSize, std::nullopt, enc);
    ASSERT_EQ(frame.image.Width(), 640);
    TBitmap crop = CropCentreSquare(frame.image);
    ASSERT_EQ(crop.Width(), 288);
    TScanManager manager(TBarcodeFormat::NONE,
                         qrdecode::Hints({TDecodeHintType::TRY_HARDER,
                                          TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION}));
    const auto r = manager.Scan(crop);
    ASSERT_NE(r, nullptr) << moduleSize;
    EXPECT_EQ(r->text(), text);
    EXPECT_EQ(r->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  }
}

TEST(QrReader, RandomModulePicturesGiveNoResult) {
  // Pictures of a symbol whose data modules are random, and of random
  // module grids without any structure.
  std::mt19937 rng(5);
  TEncodeOptions enc;
  enc.qrVersion = 3;
  const TModuleGrid real = EncodeSymbol(TSymbology::QrCode, "RANDOM DATA AREA", enc);
  const int d = real.Width();
  const auto inCorner = [d](int x, int y) {
    return (x < 9 && y < 9) || (x >= d - 8 && y < 9) || (x < 9 && y >= d - 8);
  };
  for (int round = 0; round < 25; ++round) {
    // Finder patterns and format information stay; everything else is random.
    TModuleGrid scrambled = real;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x)
        if (!inCorner(x, y))
          scrambled.Set(x, y, (rng() & 1) != 0);
    TModuleGrid noise(21 + 4 * static_cast<int>(rng() % 10), 0);
    noise = TModuleGrid(noise.Width(), noise.Width());
    for (int y = 0; y < noise.Rows(); ++y)
      for (int x = 0; x < noise.Width(); ++x)
        noise.Set(x, y, (rng() & 1) != 0);
    for (const TModuleGrid *grid : {&scrambled, &noise}) {
      TRenderOptions opt;
      opt.moduleSize = 3;
      for (const bool pure : {false, true}) {
        std::unique_ptr<TReadResult> r;
        try {
          r = pure ? ScanQr(RenderGrid(*grid, opt).image, {TDecodeHintType::PURE_BARCODE})
                   : ScanQr(RenderGrid(*grid, opt).image);
        } catch (const Exception &e) {
          EXPECT_STREQ(e.what(), "Format exception");
        }
        EXPECT_EQ(r, nullptr) << (grid == &noise ? "noise " : "scrambled ") << pure << " "
                              << (r ? r->text() : "") << "\n"
                              << grid->ToString();
      }
    }
  }
}

TEST(QrReader, ResetBetweenImagesChangesNothing) {
  // One reader, two different images, reset in between and not.
  QrCode::TQRCodeReader reader;
  const auto decodeWith = [&reader](const std::string &text, bool resetFirst) {
    TBitmap image = RenderToBitmap(TSymbology::QrCode, text, geometry(4, 0));
    auto source = TRGBLuminanceSource::CreateFromBitmap(image, image.Width(), image.Height());
    TBinaryBitmap binary(std::make_shared<THybridBinarizer>(source));
    if (resetFirst)
      reader.reset();
    const auto r = reader.decode(binary);
    return r ? r->text() : std::string("<none>");
  };
  EXPECT_EQ(decodeWith("first", false), "first");
  EXPECT_EQ(decodeWith("second", false), "second");
  EXPECT_EQ(decodeWith("third", true), "third");
  EXPECT_EQ(decodeWith("first", true), "first");
}

} // namespace

namespace {

// Reed-Solomon check codewords over GF(256) (x^8 + x^4 + x^3 + x^2 + 1), as
// the standard's encoder computes them: the remainder of data * x^n divided
// by (x - a^0)(x - a^1)...(x - a^(n-1)).
ruvqr::TBytes rsCheckCodewords(const ruvqr::TBytes &data, int n) {
  std::array<int, 512> exp{};
  std::array<int, 256> log{};
  int v = 1;
  for (int i = 0; i < 255; ++i) {
    exp[static_cast<size_t>(i)] = exp[static_cast<size_t>(i + 255)] = v;
    log[static_cast<size_t>(v)] = i;
    v <<= 1;
    if (v & 0x100)
      v ^= 0x11D;
  }
  const auto mul = [&](int a, int b) {
    return a == 0 || b == 0 ? 0
                            : exp[static_cast<size_t>(log[static_cast<size_t>(a)] +
                                                      log[static_cast<size_t>(b)])];
  };
  std::vector<int> gen{1};
  for (int i = 0; i < n; ++i) {
    std::vector<int> next(gen.size() + 1, 0);
    for (size_t j = 0; j < gen.size(); ++j) {
      next[j] ^= gen[j];
      next[j + 1] ^= mul(gen[j], exp[static_cast<size_t>(i)]);
    }
    gen = next;
  }
  std::vector<int> rem(static_cast<size_t>(n), 0);
  for (const uint8_t d : data) {
    const int factor = d ^ rem[0];
    rem.erase(rem.begin());
    rem.push_back(0);
    for (size_t j = 0; j < rem.size(); ++j)
      rem[j] ^= mul(gen[j + 1], factor);
  }
  return ruvqr::TBytes(rem.begin(), rem.end());
}

// A version-1-L picture whose 19 data codewords are `data` (padded), built by
// rewriting the codewords of a libzint symbol module by module.
ruvqr::TBitmap handMadeVersion1L(ruvqr::TBytes data) {
  for (uint8_t pad = 0xEC; data.size() < 19; pad ^= 0xEC ^ 0x11)
    data.push_back(pad);
  ruvqr::TBytes codewords = data;
  const ruvqr::TBytes ec = rsCheckCodewords(data, 7);
  codewords.insert(codewords.end(), ec.begin(), ec.end());

  TEncodeOptions enc;
  enc.qrVersion = 1;
  enc.qrEcc = TQrEcc::L;
  TModuleGrid grid = EncodeSymbol(TSymbology::QrCode, "TEMPLATE", enc);
  const ruvqr::TBytes clean = qrdecode::ReadCodewords(qrdecode::ToMatrix(grid));
  for (const auto &[index, modules] : qrdecode::CodewordModules(qrdecode::ToMatrix(grid)))
    for (const auto &m : modules)
      if (((clean[static_cast<size_t>(index)] ^ codewords[static_cast<size_t>(index)]) & m.bit) !=
          0)
        grid.Set(m.x, m.y, !grid.Get(m.x, m.y));
  TRenderOptions opt;
  opt.moduleSize = 4;
  return RenderGrid(grid, opt).image;
}

TEST(QrReader, HandMadeSymbols) {
  // Numeric "42": 0001 0000000010 0101010 0000.
  const auto ok = ScanQr(handMadeVersion1L({0x10, 0x09, 0x50, 0x00}));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "42");
  EXPECT_EQ(Meta(*ok, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), nullptr);
  EXPECT_EQ(Meta(*ok, TResultMetadataType::BYTE_SEGMENTS), nullptr);
  EXPECT_EQ(stringMeta(*ok, TResultMetadataType::ERROR_CORRECTION_LEVEL), "L");
  // Structured append with sequence 0 and parity 0 still carries both
  // entries: 0011 00000000 00000000 0001 0000000001 0111 0000.
  const auto sa = ScanQr(handMadeVersion1L({0x30, 0x00, 0x01, 0x00, 0x5C, 0x00}));
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa->text(), "7");
  EXPECT_EQ(intMeta(*sa, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), 0);
  EXPECT_EQ(intMeta(*sa, TResultMetadataType::STRUCTURED_APPEND_PARITY), 0);
  // FNC1 in second position with application indicator 'a' (197), then
  // alphanumeric "%1": the indicator is not data, the lone % is FNC1.
  // 1001 11000101 0010 000000010 11010101111 (38 * 45 + 1) 0000
  const auto fnc1 = ScanQr(handMadeVersion1L({0x9C, 0x52, 0x01, 0x6A, 0xF0}));
  ASSERT_NE(fnc1, nullptr);
  EXPECT_EQ(fnc1->text(), "\x1D"
                          "1");
  // Alphanumeric pair value 2025 (first character value 45): the parser's
  // "Format exception" passes out of the reader and the scan manager.
  // 0010 000000010 11111101001 0000
  try {
    ScanQr(handMadeVersion1L({0x20, 0x17, 0xE9, 0x00}));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_STREQ(e.what(), "Format exception");
  }
}

} // namespace
