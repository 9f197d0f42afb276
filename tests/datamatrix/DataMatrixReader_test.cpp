// End to end: symbols encoded by libzint or libdmtx, rendered, distorted and
// scanned through TScanManager with the Data Matrix reader.

#include "DmtxSymbol.h"
#include "dm_fixture.h"

#include "CameraFrame.h"
#include "Datamatrix/Internal/Decoder.h"
#include "Datamatrix/Internal/Version.h"
#include "Exceptions.h"
#include "ImageEffects.h"
#include "SymbolEncoder.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using namespace dmtest;
using Datamatrix::Internal::TVersion;

// Builds text that depends only on length and seed. The standard fixes the output of std::mt19937,
// so a failing case fails again with the same string. A length of 0 gives an empty string.
std::string digitsAndLetters(std::size_t length, std::uint32_t seed) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij";
  std::mt19937 rng(seed);
  std::string s(length, 'A');
  // The array holds 46 characters plus the terminating zero. The "- 1" keeps that zero out of the
  // draw, so the index runs from 0 to 45.
  for (auto &c : s)
    c = alphabet[rng() % (sizeof(alphabet) - 1)];
  return s;
}

// Adds up data codewords over the block groups, because one symbol can mix block lengths. The
// 144x144 size has 8 blocks of 156 and 2 of 155, which gives 1558. Error correction codewords are
// not counted.
int dataCodewords(const TVersion &version) {
  int total = 0;
  for (const auto &group : version.ecBlocks().ECBBlocksValue())
    total += group.count() * group.dataCodewords();
  return total;
}

// Every ECC 200 size, filled close to capacity with text that needs one
// ASCII codeword per character, read through the detector and through the
// pure-symbol path.
class DmEverySize : public ::testing::TestWithParam<int> {};

// The parameter is a 1-based position in TVersion::versions(), hence the "- 1". Text length is two
// thirds of the data codewords, rounded down: a 10x10 symbol has 3, so it gets 2 characters.
// Adding the parameter to the seed gives each size its own text.
TEST_P(DmEverySize, RoundTrip) {
  const TVersion &version = TVersion::versions()[static_cast<std::size_t>(GetParam() - 1)];
  // Letters alone would go into C40; the mix keeps zint in ASCII mostly.
  const std::string text =
      digitsAndLetters(static_cast<std::size_t>(dataCodewords(version) * 2 / 3), 77u + GetParam());
  // Rows and columns are both forced. Left to choose, an encoder could pick another size that fits
  // the text, and the version under test would go unread. The two grid assertions below confirm
  // that the request was honoured.
  TEncodeOptions enc;
  enc.dmRows = version.symbolSizeRows();
  enc.dmColumns = version.symbolSizeColumns();
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, text, enc);
  ASSERT_EQ(grid.Width(), version.symbolSizeColumns());
  ASSERT_EQ(grid.Rows(), version.symbolSizeRows());

  TRenderOptions opt;
  // Wider symbols get smaller modules to limit the picture: 144 columns at 3.0 make 432 pixels,
  // where 4.0 would make 576.
  opt.moduleSize = version.symbolSizeColumns() <= 52 ? 4.0 : 3.0;
  opt.quietZone = 2;
  TRenderedSymbol rendered = RenderGrid(grid, opt);
  const auto viaDetector = ScanDm(rendered.image);
  // A failed scan gives a null result, so this has to be an ASSERT: the lines after it dereference
  // the pointer.
  ASSERT_NE(viaDetector, nullptr);
  EXPECT_EQ(viaDetector->text(), text);
  EXPECT_EQ(viaDetector->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
  EXPECT_EQ(viaDetector->resultPoints().size(), 4u);

  // The same picture serves both paths, so if only one of them fails, the fault lies in how that
  // path locates or samples the symbol and not in the rendering.
  const auto viaPure = ScanDm(rendered.image, true);
  ASSERT_NE(viaPure, nullptr);
  EXPECT_EQ(viaPure->text(), text);
}

// The end of Range is exclusive, so the parameters are 1 to 30, one for each ECC 200 size. The
// bounds are written out and do not follow the length of the version table.
INSTANTIATE_TEST_SUITE_P(Versions, DmEverySize, ::testing::Range(1, 31),
                         [](const ::testing::TestParamInfo<int> &info) {
                           // Names the case after its position and size, such as V1_10x10. Test
                           // names must be unique and may hold only letters, digits and
                           // underscores.
                           const TVersion &v =
                               TVersion::versions()[static_cast<std::size_t>(info.param - 1)];
                           return "V" + std::to_string(info.param) + "_" +
                                  std::to_string(v.symbolSizeRows()) + "x" +
                                  std::to_string(v.symbolSizeColumns());
                         });

} // namespace

namespace {

// The scanner reports UTF-8, while the scheme cases are written as single Latin-1 bytes. This
// converts the expected value, so that byte 0xE9 is compared as the pair 0xC3 0xA9.
std::string latin1ToUtf8(const std::string &bytes) {
  std::string out;
  for (const char ch : bytes) {
    // Plain char may be signed. Without this cast 0xE9 would be negative, pass the test for ASCII
    // and be copied unconverted.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte. For
      // 0xE9 that is 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Used where the content of the symbol is under test and not its picture: only module size and
// quiet zone are set, and the other render options keep their defaults.
TRenderedSymbol renderPlain(const TModuleGrid &grid, double moduleSize = 4.0) {
  TRenderOptions opt;
  opt.moduleSize = moduleSize;
  opt.quietZone = 3;
  return RenderGrid(grid, opt);
}

// Each encodation scheme, forced in libdmtx's encoder, read back exactly.
struct TSchemeCase {
  const char *name;
  TScheme scheme;
  std::string bytes;
};

// Keeps the low eight bits of each draw, so zero bytes and bytes from 0x80 up can occur. The
// length is carried by the std::string, not by a terminator.
std::string binaryBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(length, '\0');
  for (auto &c : s)
    c = static_cast<char>(rng());
  return s;
}

class DmScheme : public ::testing::TestWithParam<TSchemeCase> {};

// The text is checked for every scheme. Base 256 also has to hand over its raw bytes as metadata,
// and these must match the input before any UTF-8 conversion: 0xE9 is one byte there but two in
// the text.
TEST_P(DmScheme, ReadBackExactly) {
  const TSchemeCase &c = GetParam();
  TDmtxOptions options;
  options.scheme = c.scheme;
  TRenderedSymbol rendered = renderPlain(EncodeDmtx(c.bytes, options));
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), latin1ToUtf8(c.bytes));
  if (c.scheme == TScheme::Base256) {
    const auto segments = std::dynamic_pointer_cast<IByteSegmentsMetadata>(
        Meta(*result, TResultMetadataType::BYTE_SEGMENTS));
    // The cast gives null both when the metadata entry is null and when it has another type, so
    // this one check covers both before Value() is called.
    ASSERT_NE(segments, nullptr);
    // The segments are joined in order before the comparison, so the test does not depend on how
    // many segments the data was split into.
    TBytes all;
    for (const TBytes &segment : segments->Value()->Items())
      all.insert(all.end(), segment.begin(), segment.end());
    EXPECT_EQ(all, TBytes(c.bytes.begin(), c.bytes.end()));
  }
}

// Each string suits its scheme: the X12 one keeps to capitals, digits, space, CR, * and >. The
// 300-byte case passes 249, the longest run whose length fits one codeword. Its length takes two,
// 300 / 250 + 249 = 250 and 300 % 250 = 50.
INSTANTIATE_TEST_SUITE_P(
    Schemes, DmScheme,
    ::testing::Values(
        TSchemeCase{"AsciiDigitPairs", TScheme::Ascii, "Order 12345678, lot 0042."},
        TSchemeCase{"AsciiUpperShift", TScheme::Ascii, "caf\xE9 \xC0 la cr\xE8me"},
        TSchemeCase{"C40", TScheme::C40, "C40 ENCODED TEXT 0123456789 WITH a FEW small!?"},
        TSchemeCase{"Text", TScheme::Text, "text mode keeps lower case 0123 AND SOME CAPS."},
        TSchemeCase{"AnsiX12", TScheme::X12, "ANSI*X12>DATA 0123456789\rLINE TWO*"},
        TSchemeCase{"Edifact", TScheme::Edifact, "EDIFACT: UNB+UNOA:1+SENDER'?PRICE=42.50"},
        TSchemeCase{"Base256Binary", TScheme::Base256, binaryBytes(120, 5)},
        TSchemeCase{"Base256TwoByteLength", TScheme::Base256, binaryBytes(300, 6)}),
    [](const ::testing::TestParamInfo<TSchemeCase> &info) { return std::string(info.param.name); });

// GS1 data: FNC1 first, and FNC1 between variable-length fields, both read
// as the GS character.
TEST(DmGs1, Fnc1BecomesGroupSeparator) {
  // Field 01 has a fixed length, so no separator follows it. Field 10 is variable and is closed by
  // FNC1, while field 21 ends the data and needs none. The expected text therefore has two GS
  // characters, one leading and one after LOT42.
  TEncodeOptions enc;
  enc.gs1 = true;
  TRenderedSymbol rendered = renderPlain(
      EncodeSymbol(TSymbology::DataMatrix, "[01]09501101530008[10]LOT42[21]SERIAL7", enc));
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  // The literal is split after each \x1D because a hex escape swallows every hex digit that
  // follows: "\x1D0109" would be read as one oversized escape.
  EXPECT_EQ(result->text(), "\x1D"
                            "0109501101530008"
                            "10LOT42\x1D"
                            "21SERIAL7");
}

// The encoder turns each '~' of the input into FNC1. Inside C40 that is a shifted value within a
// triple and not a codeword of its own, so it takes a different path through the parser than FNC1
// in ASCII.
TEST(DmGs1, Fnc1InsideC40) {
  TDmtxOptions options;
  options.scheme = TScheme::C40;
  options.fnc1 = '~';
  TRenderedSymbol rendered = renderPlain(EncodeDmtx("~10ABC123~21XYZ", options));
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "\x1D"
                            "10ABC123\x1D"
                            "21XYZ");
}

// Macro 05 and 06: one codeword stands for the header and the trailer.
class DmMacro : public ::testing::TestWithParam<const char *> {};

TEST_P(DmMacro, HeaderAndTrailer) {
  const std::string text = std::string("[)>\x1E") + GetParam() + "\x1DPAYLOAD 123\x1E\x04";
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, text);
  const TBytes codewords = dmtest::ReadCodewords(ToMatrix(grid));
  // Guards the access to codewords[0] below, which would be out of bounds if nothing could be read
  // from the grid.
  ASSERT_FALSE(codewords.empty());
  // The macro codeword leads the data (so the test really exercises it).
  EXPECT_EQ(codewords[0], std::string(GetParam()) == "05" ? 236 : 237);
  TRenderedSymbol rendered = renderPlain(grid);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
}

INSTANTIATE_TEST_SUITE_P(Macros, DmMacro, ::testing::Values("05", "06"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           // The parameter is a C string; starting from a std::string makes this a
                           // concatenation and not pointer arithmetic.
                           return std::string("Macro") + info.param;
                         });

// A symbol of a structured-append set reads as its own text: the header
// (place in the set, file identification) is not part of it.
TEST(DmStructuredAppend, HeaderIsNotText) {
  // Symbol 2 of 3 with file identification 17 and 42. The header takes four codewords: 233, then
  // (2 - 1) << 4 | (17 - 3) = 30, then 17 and 42. A parser that skipped only the 233 would put the
  // other three into the text.
  TEncodeOptions enc;
  enc.structuredAppend = TStructuredAppend{2, 3, "017042"};
  const TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, "PART TWO", enc);
  const TBytes codewords = dmtest::ReadCodewords(ToMatrix(grid));
  ASSERT_GE(codewords.size(), 4U);
  ASSERT_EQ(codewords[0], 233); // the test really carries a header
  TRenderedSymbol rendered = renderPlain(grid);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "PART TWO");
}

// Geometry and image quality.
struct TDistortCase {
  const char *name;
  // A plain function pointer, so the lambdas in the case list must not capture anything.
  void (*apply)(TRenderOptions &);
};

class DmDistorted : public ::testing::TestWithParam<TDistortCase> {};

// The symbol measures 24 * 4 = 96 pixels a side and about 136 across the diagonal, so it stays
// inside the 288-pixel frame at any rotation.
TEST_P(DmDistorted, Decodes) {
  const std::string text = "Distorted Data Matrix 0042";
  TEncodeOptions enc;
  enc.dmRows = 24;
  enc.dmColumns = 24;
  TRenderOptions opt;
  opt.moduleSize = 4.0;
  opt.frameWidth = 288;
  opt.frameHeight = 288;
  opt.antiAlias = true;
  // Runs after the defaults are set so that a case can replace them: Module2_5px turns the 4.0
  // into 2.5. Moved higher up, its change would be overwritten.
  GetParam().apply(opt);
  TRenderedSymbol rendered = RenderGrid(EncodeSymbol(TSymbology::DataMatrix, text, enc), opt);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), text);
}

// The angles fall in all four quadrants, so the solid L of the symbol is met in different
// orientations, both along the pixel grid and across it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DmDistorted,
    ::testing::Values(
        TDistortCase{"Plain", [](TRenderOptions &) {}},
        TDistortCase{"Rotated17", [](TRenderOptions &o) { o.rotation = 17; }},
        TDistortCase{"Rotated45", [](TRenderOptions &o) { o.rotation = 45; }},
        TDistortCase{"Rotated90", [](TRenderOptions &o) { o.rotation = 90; }},
        TDistortCase{"Rotated135", [](TRenderOptions &o) { o.rotation = 135; }},
        TDistortCase{"Rotated200", [](TRenderOptions &o) { o.rotation = 200; }},
        TDistortCase{"Rotated270", [](TRenderOptions &o) { o.rotation = 270; }},
        TDistortCase{"Rotated333", [](TRenderOptions &o) { o.rotation = 333; }},
        TDistortCase{
            "Perspective",
            [](TRenderOptions &o) {
              // The four shifts differ so that the outline is no longer a parallelogram. Rotation,
              // scale and shear cannot undo that, so the grid has to be sampled through a true
              // perspective mapping.
              o.cornerShift = {TPointF{4, 3}, TPointF{-3, 2}, TPointF{2, -3}, TPointF{-2, -2}};
            }},
        TDistortCase{"Module2_5px", [](TRenderOptions &o) { o.moduleSize = 2.5; }},
        TDistortCase{"Blur", [](TRenderOptions &o) { o.blurSigma = 1.0; }},
        TDistortCase{"Noise", [](TRenderOptions &o) { o.noiseSigma = 20; }},
        TDistortCase{"UnevenLight",
                     [](TRenderOptions &o) {
                       o.shading = 0.6;
                       o.shadingAngle = 30;
                     }}),
    [](const ::testing::TestParamInfo<TDistortCase> &info) {
      return std::string(info.param.name);
    });

// The expected format is checked along with the text, because the scan goes through the general
// scan manager.
TEST(DmCamera, CentreCropOfCameraFrameDecodes) {
  const std::string text = "Camera frame 24x24";
  TEncodeOptions enc;
  enc.dmRows = 24;
  enc.dmColumns = 24;
  TBitmap crop =
      CropCentreSquare(MakeCameraFrame(TSymbology::DataMatrix, text, 4.0, std::nullopt, enc).image);
  const auto result = ScanDm(crop, false, true);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
  EXPECT_EQ(result->text(), text);
}

// Damage: whole codewords replaced. Within the correction capacity the text
// comes back; one codeword more gives no result.
struct TDamageCase {
  int rows;
  int columns;
  int codewordsDamaged;
  bool decodes;
};

class DmDamage : public ::testing::TestWithParam<TDamageCase> {};

// Damages a chosen number of codewords in the module grid before rendering, so the picture itself
// is sharp and only error correction is tested. The seed is fixed per case, which matters for the
// failing ones: beyond capacity the outcome depends on the data.
TEST_P(DmDamage, CorrectionCapacity) {
  const TDamageCase &c = GetParam();
  const TVersion *version = TVersion::getVersionForDimensions(c.rows, c.columns);
  ASSERT_NE(version, nullptr);
  const std::string text = digitsAndLetters(static_cast<std::size_t>(dataCodewords(*version) / 2),
                                            900u + c.codewordsDamaged);
  TEncodeOptions enc;
  enc.dmRows = c.rows;
  enc.dmColumns = c.columns;
  TModuleGrid grid = EncodeSymbol(TSymbology::DataMatrix, text, enc);
  // Taken from the undamaged grid: for each codeword, the coordinates of its modules. The flips
  // below go through this map, so it need not be built again as the grid changes.
  const auto modules = CodewordModules(ToMatrix(grid));
  // Every module of the codeword flipped. Codeword i * blocks + 0 belongs
  // to block 0, so all the damage lands in one block, spread over it.
  int blocks = 0;
  for (const auto &group : version->ecBlocks().ECBBlocksValue())
    blocks += group.count();
  // For 64x64 there are 392 codewords in 2 blocks, so 196 per block. With 28 damaged the step is
  // 196 / 29 = 6, and the codewords hit are 0, 12, 24 and so on up to 27 * 6 * 2 = 324, which is
  // still in range.
  const int perBlock = version->totalCodewords() / blocks;
  // The minimum of 1 keeps the chosen codewords distinct. With a step of 0 the same one would be
  // flipped again and again, and an even number of flips restores it.
  const int step = std::max(1, perBlock / (c.codewordsDamaged + 1));
  // Flipping all eight modules turns value v into 255 - v, which never equals v, so each pass adds
  // exactly one codeword error.
  for (int k = 0; k < c.codewordsDamaged; ++k)
    for (const auto &[x, y] : modules.at(k * step * blocks))
      grid.Set(x, y, !grid.Get(x, y));
  TRenderedSymbol rendered = renderPlain(grid);
  const auto result = ScanDm(rendered.image);
  if (c.decodes) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), text);
  } else {
    // The streamed message is evaluated only when the check fails, that is when result is not
    // null, so the dereference is valid.
    EXPECT_EQ(result, nullptr) << result->text();
  }
}

// Reed-Solomon corrects half as many codewords as a block has for error correction: 5 give 2 for
// 10x10, 12 give 6, 36 give 18, 18 give 9, and 56 per block give 28 for 64x64. Each size appears
// at its limit and one above. Only 64x64 has two blocks, so only it exercises the interleaving.
INSTANTIATE_TEST_SUITE_P(
    Cases, DmDamage,
    ::testing::Values(TDamageCase{10, 10, 2, true}, TDamageCase{10, 10, 3, false},
                      TDamageCase{16, 16, 6, true}, TDamageCase{16, 16, 7, false},
                      TDamageCase{32, 32, 18, true}, TDamageCase{32, 32, 19, false},
                      TDamageCase{12, 36, 9, true}, TDamageCase{12, 36, 10, false},
                      TDamageCase{64, 64, 28, true}, TDamageCase{64, 64, 29, false}),
    [](const ::testing::TestParamInfo<TDamageCase> &info) {
      return std::to_string(info.param.rows) + "x" + std::to_string(info.param.columns) + "_" +
             std::to_string(info.param.codewordsDamaged) + "Damaged";
    });

// Random module grids of every size through the decoder, and random
// pictures through the whole reader: no crash, and no text from noise.
TEST(DmRandom, ModuleGridsAndPicturesGiveNoResult) {
  // One generator with a fixed seed feeds both loops. Changing the number of draws in the first
  // loop therefore changes all the pictures in the second.
  std::mt19937 rng(7);
  Datamatrix::Internal::TDataMatrixDecoder decoder;
  for (const TVersion &version : TVersion::versions())
    for (int n = 0; n < 20; ++n) {
      // The matrix takes width first, then height, so columns come before rows. Swapped arguments
      // would give the rectangular versions a size of the wrong orientation.
      TBitMatrix bits(version.symbolSizeColumns(), version.symbolSizeRows());
      for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
          bits.setBit(x, y, (rng() & 1) != 0);
      // A decode may end in null or in this one exception. Any other exception leaves the test
      // body and fails it.
      try {
        EXPECT_EQ(decoder.decode(bits), nullptr);
      } catch (const EArgumentException &) {
        // A Base 256 length missing at the end of corrected data.
      }
    }
  for (int n = 0; n < 30; ++n) {
    TBitmap bitmap(96 + static_cast<int>(rng() % 200), 96 + static_cast<int>(rng() % 200));
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) {
        const auto v = static_cast<std::uint8_t>((rng() % 4) * 85);
        // The level is 0, 85, 170 or 255, and the multiplication copies it into all three colour
        // channels: 85 is 0x55 and gives 0x555555, a neutral grey.
        bitmap.SetPixel(x, y, 0x010101u * v);
      }
    EXPECT_EQ(ScanDm(bitmap), nullptr);
  }
}

} // namespace

namespace {

// Scenes: several symbols, clutter, perspective, light-on-dark. The white
// rectangle grown from the image centre does not frame the symbol in the
// DmSecondPass cases; the connected-area search reads them.
TEST(DmScene, SeveralSymbolsInARowGiveTheOneNearestTheCentre) {
  // One shared frame, painted white first, since DrawGrid adds each symbol to the picture it is
  // given. The three therefore end up in a single scan.
  TBitmap frame(400, 200);
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      frame.SetPixel(x, y, 0xFFFFFF);
  const char *const texts[3] = {"LEFT-1", "MID-2", "RIGHT-3"};
  TEncodeOptions enc;
  enc.dmRows = 14;
  enc.dmColumns = 14;
  // The centres come out at (115, 96), (200, 104) and (285, 112), turned by -10, 0 and 10 degrees.
  // The picture's centre is (200, 100), so MID-2 is 4 pixels away and its neighbours about 85.
  for (int i = 0; i < 3; ++i) {
    TRenderOptions opt;
    opt.moduleSize = 5.0;
    opt.rotation = 10.0 * i - 10.0;
    // Close together, as pins in a holder: the gaps are narrower than a
    // symbol, and the middle one is not at the picture's centre.
    opt.centre = TPointF{115.0 + 85.0 * i, 96.0 + 8.0 * i};
    DrawGrid(frame, EncodeSymbol(TSymbology::DataMatrix, texts[i], enc), opt);
  }
  const auto result = ScanDm(frame);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "MID-2");
}

// The picture's centre (200, 150) lies inside the bar, which covers x 20 to 239 and y 140 to 159.
// The symbol is centred at (320, 220): at 16x16 modules it would start at x 288, so the bar does
// not touch it and costs no error correction.
TEST(DmSecondPass, SymbolAwayFromTheCentreBesideClutter) {
  TRenderOptions opt;
  opt.moduleSize = 4.0;
  opt.frameWidth = 400;
  opt.frameHeight = 300;
  opt.centre = TPointF{320.0, 220.0};
  TRenderedSymbol rendered = RenderSymbol(TSymbology::DataMatrix, "OFF CENTRE", opt);
  // A dark bar through the centre, where the white rectangle starts.
  for (int y = 140; y < 160; ++y)
    for (int x = 20; x < 240; ++x)
      rendered.image.SetPixel(x, y, 0x202020);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "OFF CENTRE");
}

// Combines the hard conditions in one picture: corner shifts of up to 25, against 4 in the
// DmDistorted case, with a 30 degree turn and blur.
TEST(DmScene, StrongPerspective) {
  TRenderOptions opt;
  opt.moduleSize = 6.0;
  opt.rotation = 30.0;
  opt.frameWidth = 300;
  opt.frameHeight = 300;
  opt.antiAlias = true;
  opt.blurSigma = 0.8;
  opt.cornerShift = {TPointF{-25, 12}, TPointF{20, -10}, TPointF{4, 4}, TPointF{-8, -4}};
  TEncodeOptions enc;
  enc.dmRows = 18;
  enc.dmColumns = 18;
  TRenderedSymbol rendered = RenderSymbol(TSymbology::DataMatrix, "9411300724000003", opt, enc);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "9411300724000003");
}

// Laser marks on dark metal: light modules on a dark ground, read without
// the inversion hint.
TEST(DmSecondPass, LightSymbolOnDarkGround) {
  TRenderOptions opt;
  opt.moduleSize = 5.0;
  opt.rotation = 25.0;
  opt.frameWidth = 260;
  opt.frameHeight = 260;
  // Inversion goes together with the dark background below: the light modules need a dark surround
  // to stand out against. ScanDm gets only the picture, so the reader has to find the polarity
  // itself.
  opt.invert = true;
  opt.background = 0x101010;
  TRenderedSymbol rendered = RenderSymbol(TSymbology::DataMatrix, "ASAP-02", opt);
  const auto result = ScanDm(rendered.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "ASAP-02");
}

} // namespace

namespace {

// Camera-like crops as the window scans them: every symbol libdmtx reads
// is read here too, and no text is ever wrong.
TEST(DmPeer, CameraCropsReadAtLeastWhatLibdmtxReads) {
  // There is no column count: rows is used for both dimensions, so every frame holds a square
  // symbol.
  struct TFrameCase {
    double moduleSize;
    double rotation;
    double blur;
    int rows;
  };
  const TFrameCase cases[] = {{4.0, 0, 0.6, 16},   {3.0, 12, 0.8, 20}, {2.5, 33, 0.5, 18},
                              {5.0, 48, 1.0, 14},  {3.5, 75, 0.7, 24}, {6.0, 160, 1.2, 12},
                              {2.8, 215, 0.6, 22}, {4.5, 300, 0.9, 26}};
  int ours = 0;
  int theirs = 0;
  int index = 0;
  for (const TFrameCase &c : cases) {
    // The increment takes effect after the text is built, so the first frame carries PEER0 but
    // uses seed 101 and is called frame 1 in the failure message.
    const std::string text = "PEER" + std::to_string(index++);
    // The camera settings come first and the three values of the case replace theirs. In the
    // opposite order the case table would have no effect.
    TRenderOptions options = CameraFrameOptions(640, 480, 100u + static_cast<unsigned>(index));
    options.moduleSize = c.moduleSize;
    options.rotation = c.rotation;
    options.blurSigma = c.blur;
    TEncodeOptions enc;
    enc.dmRows = c.rows;
    enc.dmColumns = c.rows;
    TBitmap crop = CropCentreSquare(RenderSymbol(TSymbology::DataMatrix, text, options, enc).image);
    // Both readers get the same crop, so a difference between them comes from the readers and not
    // from the picture.
    const auto peer = ReadWithDmtx(crop);
    const auto result = ScanDm(crop, false, true);
    if (peer) {
      ++theirs;
      EXPECT_EQ(*peer, text);
      EXPECT_NE(result, nullptr) << "libdmtx reads frame " << index << ", we do not";
    }
    // Checked apart from the peer's result, so a wrong text also fails on a frame that libdmtx
    // could not read.
    if (result) {
      ++ours;
      EXPECT_EQ(result->text(), text);
    }
  }
  // Stores the peer's count in the test report, where it can be compared between runs even when
  // the test passes.
  RecordProperty("libdmtx", theirs);
  // The peer can read at most the 8 frames, so the equality below is the stricter check. This one
  // shows separately whether the reader has fallen behind libdmtx or has just missed a frame.
  EXPECT_GE(ours, theirs);
  EXPECT_EQ(ours, static_cast<int>(std::size(cases)));
}

} // namespace
