// The encoder hands zint the options asked for and returns zint's module
// grid unchanged: sizes follow the symbologies' standards, and QR format
// information carries the requested error-correction level and mask.

#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvqr::testsupport {
namespace {

// '#', 'X', 'x' and '1' count as dark and '.' as light. Rows shorter than the longest are filled
// with light modules, so "1" becomes "#..".
TEST(SymbolEncoderModuleGrid, FromStringsReadsDarkAndLightAndPads) {
  const TModuleGrid g = TModuleGrid::FromStrings({"#.X", "1", "..x"});
  EXPECT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.ToString(), "#.#\n#..\n..#\n");
  EXPECT_FALSE(g.Get(5, 0)); // outside reads light
  // Each of these rows is one unit high and covers a half-open range: 2.5 lies in row 2, while 3.0
  // is already below the grid and gives -1.
  EXPECT_EQ(g.RowAt(2.5f), 2);
  EXPECT_EQ(g.RowAt(3.0f), -1);
}

// QR: 17 + 4 * version modules a side.
class SymbolEncoderQrVersion : public testing::TestWithParam<int> {};

// The short text would fit a small symbol, so the larger sizes show that the requested version is
// used and not the smallest possible one. Version 40 gives 17 + 160 = 177 modules.
TEST_P(SymbolEncoderQrVersion, SideIs17Plus4TimesVersion) {
  TEncodeOptions o;
  o.qrVersion = GetParam();
  const TModuleGrid g = EncodeSymbol(TSymbology::QrCode, "VERSION", o);
  EXPECT_EQ(g.Width(), 17 + 4 * GetParam());
  EXPECT_EQ(g.Rows(), g.Width());
  EXPECT_EQ(g.DefaultQuietZone(), 4);
  // The dark module beside the bottom-left finder's separator.
  EXPECT_TRUE(g.Get(8, g.Rows() - 8));
}

INSTANTIATE_TEST_SUITE_P(Versions, SymbolEncoderQrVersion, testing::Values(1, 2, 7, 10, 25, 40),
                         testing::PrintToStringParamName());

// Format information (15 bits, BCH(15,5) masked with 101010000010010) is
// stored twice; its data bits are the level (L 01, M 00, Q 11, H 10) and mask.
struct TFormat {
  // -1 lies outside the values that two level bits or three mask bits can give, so an unfilled
  // result cannot match a case.
  int levelBits = -1;
  int mask = -1;
  bool copiesAgree = false;
  bool bchValid = false;
};

// Divides by the generator 0x537 without carries, clearing bits 14 down to 10, and returns the
// ten-bit remainder; zero marks a valid codeword. For example, 0x400 leaves 0x137, so 0x400 |
// 0x137 = 0x537 leaves 0. The value must fit in 15 bits.
int BchRemainder(int value) {
  for (int bit = 14; bit >= 10; --bit)
    if (value & (1 << bit))
      value ^= 0x537 << (bit - 10);
  return value;
}

// Collects both copies with the most significant bit first, so they can be compared as plain
// integers. The grid must be a QR symbol without a quiet zone, since the positions count from its
// edges.
TFormat ReadFormat(const TModuleGrid &g) {
  const int n = g.Width();
  int first = 0, second = 0;
  const auto push = [](int &word, bool bit) { word = (word << 1) | (bit ? 1 : 0); };
  // The first copy bends around the top-left finder. Column 6 and row 6 are left out because the
  // timing patterns run there, which gives 6 + 3 + 6 = 15 bits.
  for (int x = 0; x <= 5; ++x)
    push(first, g.Get(x, 8));
  push(first, g.Get(7, 8));
  push(first, g.Get(8, 8));
  push(first, g.Get(8, 7));
  for (int y = 5; y >= 0; --y)
    push(first, g.Get(8, y));
  // The second copy is split: seven modules up column 8 from the bottom edge, then eight along row
  // 8 to the right edge. Going one module further up would read the fixed dark module at n - 8.
  for (int y = n - 1; y >= n - 7; --y)
    push(second, g.Get(8, y));
  for (int x = n - 8; x < n; ++x)
    push(second, g.Get(x, 8));
  TFormat f;
  f.copiesAgree = first == second;
  // 0x5412 is the mask pattern named above. Level M with mask 0 has all-zero data and check bits,
  // so its stored word is 0x5412 and becomes 0 here.
  const int unmasked = first ^ 0x5412;
  f.bchValid = BchRemainder(unmasked) == 0;
  // The five data bits sit above the ten check bits. Level L with mask 4 has data 01 100, so
  // shifting by 13 leaves 1, and shifting by 10 and keeping three bits leaves 4.
  f.levelBits = unmasked >> 13;
  f.mask = (unmasked >> 10) & 7;
  return f;
}

struct TQrFormatCase {
  TQrEcc ecc;
  int levelBits;
  int mask;
};

class SymbolEncoderQrFormat : public testing::TestWithParam<TQrFormatCase> {};

TEST_P(SymbolEncoderQrFormat, FormatInformationCarriesLevelAndMask) {
  const TQrFormatCase &c = GetParam();
  TEncodeOptions o;
  o.qrEcc = c.ecc;
  o.qrMask = c.mask;
  // A fixed version fixes the geometry too: the side is 29, so the second copy is read from rows
  // 28 to 22 and columns 21 to 28.
  o.qrVersion = 3;
  const TFormat f = ReadFormat(EncodeSymbol(TSymbology::QrCode, "FORMAT 123", o));
  EXPECT_TRUE(f.copiesAgree);
  EXPECT_TRUE(f.bchValid);
  EXPECT_EQ(f.levelBits, c.levelBits);
  EXPECT_EQ(f.mask, c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolEncoderQrFormat,
    testing::Values(TQrFormatCase{TQrEcc::L, 1, 0}, TQrFormatCase{TQrEcc::M, 0, 1},
                    TQrFormatCase{TQrEcc::Q, 3, 2}, TQrFormatCase{TQrEcc::H, 2, 3},
                    TQrFormatCase{TQrEcc::L, 1, 4}, TQrFormatCase{TQrEcc::M, 0, 5},
                    TQrFormatCase{TQrEcc::Q, 3, 6}, TQrFormatCase{TQrEcc::H, 2, 7}),
    [](const testing::TestParamInfo<TQrFormatCase> &info) {
      // The enum value is the index into the letters, so the order of TQrEcc has to match this
      // string, with L at 1. The count of 1 turns the single character into a string that can be
      // joined.
      return std::string(1, "ALMQH"[static_cast<int>(info.param.ecc)]) + "Mask" +
             std::to_string(info.param.mask);
    });

// Data Matrix ECC 200 sizes, square and rectangular.
struct TDmSize {
  int rows, columns;
};

class SymbolEncoderDataMatrix : public testing::TestWithParam<TDmSize> {};

TEST_P(SymbolEncoderDataMatrix, RequestedSizeIsEncoded) {
  TEncodeOptions o;
  o.dmRows = GetParam().rows;
  o.dmColumns = GetParam().columns;
  const TModuleGrid g = EncodeSymbol(TSymbology::DataMatrix, "DM", o);
  EXPECT_EQ(g.Rows(), GetParam().rows);
  EXPECT_EQ(g.Width(), GetParam().columns);
  EXPECT_EQ(g.DefaultQuietZone(), 1);
  // The L-shaped finder: solid left column and bottom row.
  for (int y = 0; y < g.Rows(); ++y)
    EXPECT_TRUE(g.Get(0, y));
  for (int x = 0; x < g.Width(); ++x)
    EXPECT_TRUE(g.Get(x, g.Rows() - 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SymbolEncoderDataMatrix,
                         testing::Values(TDmSize{10, 10}, TDmSize{24, 24}, TDmSize{52, 52},
                                         TDmSize{144, 144}, TDmSize{8, 18}, TDmSize{16, 48}),
                         [](const testing::TestParamInfo<TDmSize> &info) {
                           return std::to_string(info.param.rows) + "x" +
                                  std::to_string(info.param.columns);
                         });

TEST(SymbolEncoderDataMatrix, AutomaticSizeIsSquareUnlessRectanglesAreAllowed) {
  // 30 digits = 15 codewords: 18 x 18 holds 18, 12 x 26 (a smaller area) 16.
  const std::string digits = "123456789012345678901234567890";
  const TModuleGrid square = EncodeSymbol(TSymbology::DataMatrix, digits);
  EXPECT_EQ(square.Rows(), 18);
  EXPECT_EQ(square.Width(), 18);
  // Only this flag differs from the call above. The rectangle wins because it covers 12 * 26 = 312
  // modules against 18 * 18 = 324.
  TEncodeOptions o;
  o.dmAllowRectangular = true;
  const TModuleGrid rectangle = EncodeSymbol(TSymbology::DataMatrix, digits, o);
  EXPECT_EQ(rectangle.Rows(), 12);
  EXPECT_EQ(rectangle.Width(), 26);
}

// Linear widths fixed by the standards (EAN/UPC, Code 128, Code 93) and the
// text zint prints, which carries the computed check digits.
struct TLinearCase {
  TSymbology symbology;
  const char *text;
  bool checkDigit;
  // Zero means that the width is not checked. Code 39 and ITF use it because their standards allow
  // a range of wide-to-narrow ratios and so fix no single width.
  int modules;
  const char *humanReadable;
};

class SymbolEncoderLinear : public testing::TestWithParam<TLinearCase> {};

TEST_P(SymbolEncoderLinear, WidthAndHumanReadableText) {
  const TLinearCase &c = GetParam();
  TEncodeOptions o;
  o.checkDigit = c.checkDigit;
  const TModuleGrid g = EncodeSymbol(c.symbology, c.text, o);
  EXPECT_EQ(g.Rows(), 1);
  if (c.modules > 0) {
    EXPECT_EQ(g.Width(), c.modules);
  }
  // The height is not set in the options, so this pins the encoder's default for linear symbols.
  EXPECT_FLOAT_EQ(g.TotalHeight(), 50.0f);
  EXPECT_EQ(g.DefaultQuietZone(), 10);
  EXPECT_EQ(HumanReadableText(c.symbology, c.text, o), c.humanReadable);
}

// The fixed widths follow from the parts: EAN-13 is 3 + 42 + 5 + 42 + 3 = 95, EAN-8 is 3 + 28 + 5
// + 28 + 3 = 67, UPC-E is 3 + 42 + 6 = 51, Code 128 is 5 * 11 + 13 = 68 and Code 93 is 7 * 9 + 1 =
// 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolEncoderLinear,
    testing::Values(TLinearCase{TSymbology::Ean13, "590123412345", false, 95, "5901234123457"},
                    TLinearCase{TSymbology::Ean8, "9638507", false, 67, "96385074"},
                    TLinearCase{TSymbology::UpcA, "01234567890", false, 95, "012345678905"},
                    TLinearCase{TSymbology::UpcE, "0123456", false, 51, "01234565"},
                    // Start, 3 data, check (11 modules each) and 13-module stop.
                    TLinearCase{TSymbology::Code128, "ABC", false, 68, "ABC"},
                    // Start, 3 data, 2 checks, stop (9 each) and termination bar.
                    TLinearCase{TSymbology::Code93, "ABC", false, 64, "ABC"},
                    // Mod 43: A + B + C = 10 + 11 + 12 = 33 -> 'X'.
                    TLinearCase{TSymbology::Code39, "ABC", true, 0, "*ABCX*"},
                    // Mod 10 with weights 3, 1 from the right: 8; padded to even.
                    TLinearCase{TSymbology::Itf, "1234", true, 0, "012348"}),
    [](const testing::TestParamInfo<TLinearCase> &info) {
      // Test names must be unique in a suite, so each symbology can appear only once in the list
      // unless the name gains another part.
      return std::string(SymbologyName(info.param.symbology));
    });

// The add-on gap widens the symbol by exactly the extra light modules, which
// sit between the main symbol's end guard and the add-on's start "1011".
struct TAddOnGapCase {
  TSymbology symbology;
  const char *text;
  // The width of the symbol without its add-on, and so also the column where the gap begins.
  int mainModules;
  int gap;
};

class SymbolEncoderAddOnGap : public testing::TestWithParam<TAddOnGapCase> {};

TEST_P(SymbolEncoderAddOnGap, GapSitsBeforeTheAddOnStart) {
  const TAddOnGapCase &c = GetParam();
  TEncodeOptions o;
  o.addOnGap = c.gap;
  const TModuleGrid g = EncodeSymbol(c.symbology, c.text, o);
  // The twenty modules are the start (4), two digits of 7 and a separator of 2. With a gap of 7
  // after EAN-13 the total is 95 + 7 + 20 = 122. A wrong width stops the test, since the columns
  // below would then mean something else.
  ASSERT_EQ(g.Width(), c.mainModules + c.gap + 20); // 2-digit add-on: 20 modules
  EXPECT_TRUE(g.Get(c.mainModules - 1, 0));         // last bar of the end guard
  for (int x = c.mainModules; x < c.mainModules + c.gap; ++x)
    EXPECT_FALSE(g.Get(x, 0)) << x;
  const int start = c.mainModules + c.gap;
  EXPECT_EQ(std::string() + (g.Get(start, 0) ? '1' : '0') + (g.Get(start + 1, 0) ? '1' : '0') +
                (g.Get(start + 2, 0) ? '1' : '0') + (g.Get(start + 3, 0) ? '1' : '0'),
            "1011");
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolEncoderAddOnGap,
                         testing::Values(TAddOnGapCase{TSymbology::Ean13, "590123412345+12", 95, 7},
                                         TAddOnGapCase{TSymbology::Ean13, "590123412345+12", 95,
                                                       12},
                                         TAddOnGapCase{TSymbology::UpcA, "01234567890+12", 95, 9},
                                         TAddOnGapCase{TSymbology::UpcA, "01234567890+12", 95, 11},
                                         TAddOnGapCase{TSymbology::UpcE, "0123456+12", 51, 8},
                                         TAddOnGapCase{TSymbology::Ean8, "9638507+12", 67, 10}),
                         [](const testing::TestParamInfo<TAddOnGapCase> &info) {
                           // The gap is part of the name because some symbologies appear twice
                           // with different gaps.
                           return std::string(SymbologyName(info.param.symbology)) + "Gap" +
                                  std::to_string(info.param.gap);
                         });

TEST(SymbolEncoderLinear, BarHeightCanBeChosen) {
  TEncodeOptions o;
  o.linearHeight = 12.5f;
  EXPECT_FLOAT_EQ(EncodeSymbol(TSymbology::Code128, "ABC", o).TotalHeight(), 12.5f);
}

// The payload is 390 bits in one mode and 720 in the other, so the raw symbol needs a higher
// version. Comparing widths shows this without fixing either version.
TEST(SymbolEncoderText, JapaneseTextIsPackedInKanjiMode) {
  // 30 kanji: 13 bits each in Kanji mode, 24 bits each as UTF-8 bytes.
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "日";
  TEncodeOptions raw;
  raw.rawBytes = true;
  EXPECT_LT(EncodeSymbol(TSymbology::QrCode, text).Width(),
            EncodeSymbol(TSymbology::QrCode, text, raw).Width());
}

TEST(SymbolEncoderText, FullMultibytePacksShiftJisBytePairsInKanjiMode) {
  // 40 byte pairs in the Shift JIS double-byte range: 80 bytes in byte mode
  // (4 + 8 + 640 bits, more than version 4-L's 640), 40 Kanji characters
  // (4 + 8 + 520 bits, which fit) with full multibyte packing.
  std::string bytes;
  for (int i = 0; i < 40; ++i)
    bytes += "\x88\x9F";
  TEncodeOptions raw;
  raw.rawBytes = true;
  raw.qrEcc = TQrEcc::L;
  // Copied from raw, so fullMultibyte is the only difference between the two symbols. The packed
  // 532 bits also exceed the 440 of version 3-L, so version 4 is the smallest that fits.
  TEncodeOptions packed = raw;
  packed.fullMultibyte = true;
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, bytes, packed).Width(), 17 + 4 * 4);
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, bytes, raw).Width(), 17 + 4 * 5);
}

// Inputs zint refuses, or options it would silently override, are errors.
struct TRejectCase {
  const char *name;
  TSymbology symbology;
  std::string text;
  TEncodeOptions options;
};

std::vector<TRejectCase> RejectCases() {
  std::vector<TRejectCase> cases;
  cases.push_back({"EanLetters", TSymbology::Ean13, "59012341234A", {}});
  cases.push_back({"Ean13ElevenDigits", TSymbology::Ean13, "59012341234", {}});
  // Twelve digits are valid input for EAN-13 but too many for EAN-8, so the check must depend on
  // the symbology.
  cases.push_back({"Ean8AsEan13", TSymbology::Ean8, "590123412345", {}});
  cases.push_back({"ItfLetters", TSymbology::Itf, "12a", {}});
  // These bytes are the euro sign in UTF-8, which Latin-1 does not contain.
  cases.push_back({"Code128OutsideLatin1", TSymbology::Code128, "\xE2\x82\xAC", {}});
  TEncodeOptions v1;
  v1.qrVersion = 1;
  // Version 1 holds at most 17 bytes, even at level L, so the fixed version must lead to an error
  // and not to a larger symbol.
  cases.push_back({"QrTooLongForVersion", TSymbology::QrCode, std::string(200, 'a'), v1});
  TEncodeOptions v41;
  v41.qrVersion = 41;
  cases.push_back({"QrVersion41", TSymbology::QrCode, "x", v41});
  TEncodeOptions mask8;
  mask8.qrMask = 8;
  cases.push_back({"QrMask8", TSymbology::QrCode, "x", mask8});
  TEncodeOptions sa;
  // Index 3 of a set of 2. The accepted counterpart, 2 of 3, is in ValidSpecialModesEncode.
  sa.structuredAppend = TStructuredAppend{3, 2, ""};
  cases.push_back({"StructuredAppendIndexBeyondCount", TSymbology::QrCode, "x", sa});
  TEncodeOptions gs1;
  gs1.gs1 = true;
  // Application identifier 01 takes a 14-digit number, and only three digits follow it.
  cases.push_back({"Gs1BadAiLength", TSymbology::QrCode, "[01]123", gs1});
  TEncodeOptions eci;
  // One above 999999, the highest ECI number.
  eci.eci = 1000000;
  cases.push_back({"EciOutOfRange", TSymbology::QrCode, "x", eci});
  TEncodeOptions dm10;
  dm10.dmRows = 10;
  dm10.dmColumns = 10;
  cases.push_back({"DataMatrixTooLongForSize", TSymbology::DataMatrix, std::string(50, 'a'), dm10});
  TEncodeOptions gap6;
  // One less than the gap of 7 that the EAN-13 cases above accept; the UPC-A case below likewise
  // stays one under its accepted 9.
  gap6.addOnGap = 6;
  cases.push_back({"AddOnGapTooSmall", TSymbology::Ean13, "590123412345+12", gap6});
  TEncodeOptions gap8;
  gap8.addOnGap = 8;
  cases.push_back({"UpcAAddOnGapTooSmall", TSymbology::UpcA, "01234567890+12", gap8});
  TEncodeOptions dm11;
  // ECC 200 symbols have only even side lengths, so no 11 x 11 size exists.
  dm11.dmRows = 11;
  dm11.dmColumns = 11;
  cases.push_back({"DataMatrixNoSuchSize", TSymbology::DataMatrix, "x", dm11});
  return cases;
}

class SymbolEncoderRejects : public testing::TestWithParam<TRejectCase> {};

TEST_P(SymbolEncoderRejects, Throws) {
  const TRejectCase &c = GetParam();
  // Any exception type passes, so these cases pin the refusal and not how it is reported.
  EXPECT_ANY_THROW(EncodeSymbol(c.symbology, c.text, c.options));
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolEncoderRejects, testing::ValuesIn(RejectCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SymbolEncoderOptions, ValidSpecialModesEncode) {
  TEncodeOptions gs1;
  gs1.gs1 = true;
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, "[01]09501101530008", gs1).Width(), 21);
  EXPECT_NO_THROW(EncodeSymbol(TSymbology::DataMatrix, "[01]09501101530008", gs1));
  EXPECT_NO_THROW(EncodeSymbol(TSymbology::Gs1_128, "[01]09501101530008", gs1));
  TEncodeOptions sa;
  sa.structuredAppend = TStructuredAppend{2, 3, ""};
  // Structured append adds a 20-bit header: a full version 1-L symbol grows.
  TEncodeOptions v;
  v.qrEcc = TQrEcc::L;
  // Lower-case letters force byte mode: 4 + 8 + 136 = 148 of the 152 data bits, which leaves room
  // for the terminator only. Any extra header therefore pushes the symbol to version 2, 25 modules
  // wide.
  const std::string full(17, 'x'); // 17 bytes: exactly version 1-L's capacity
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, full, v).Width(), 21);
  sa.qrEcc = TQrEcc::L;
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, full, sa).Width(), 25);
  TEncodeOptions eci;
  // The ECI header costs 12 bits, 4 for the mode and 8 for the number, which is more than the 4
  // bits left.
  eci.eci = 26; // UTF-8
  eci.qrEcc = TQrEcc::L;
  EXPECT_EQ(EncodeSymbol(TSymbology::QrCode, full, eci).Width(), 25);
}

} // namespace
} // namespace ruvqr::testsupport
