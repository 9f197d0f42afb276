// The QR matrix decoder: codeword extraction, de-interleaving, version and
// format reading with damage, the mirrored retry, and bad matrices.

#include "QrDecodeFixture.h"

#include "Exceptions.h"
#include "QrCode/Internal/DataBlock.h"
#include "QrCode/Internal/Decoder.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/QRCodeDecoderMetaData.h"
#include "QrCode/Internal/Version.h"
#include "SymbolEncoder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;
using namespace ruvqr::testsupport;
using qrdecode::ToMatrix;

// Builds an undamaged symbol as a matrix for the tests to read, damage or transpose. The mask
// stays at -1 unless a test has to pin it, as the format information test does.
TBitMatrix Encode(std::string_view text, int version, TQrEcc ecc, int mask = -1) {
  TEncodeOptions o;
  o.qrVersion = version;
  o.qrEcc = ecc;
  o.qrMask = mask;
  return ToMatrix(EncodeSymbol(TSymbology::QrCode, text, o));
}

// Works on plain numbers instead of a real symbol: each raw codeword holds its own index, so a
// value found in a block tells where it came from. All 134 indices fit in a byte, so no two
// codewords look alike.
TEST(QrDataBlocks, DeinterleavesVersion5Q) {
  // Two blocks of 15 and two of 16 data codewords, 18 EC codewords each.
  const TVersion &v5 = TVersion::getVersionForNumber(5);
  TBytes raw(134);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<uint8_t>(i);
  const auto blocks = TDataBlock::getDataBlocks(raw, v5, TErrorCorrectionLevel::Q());
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].NumDataCodewords(), 15);
  EXPECT_EQ(blocks[3].NumDataCodewords(), 16);
  EXPECT_EQ(blocks[0].Codewords().size(), 33u);
  EXPECT_EQ(blocks[3].Codewords().size(), 34u);
  // The first 15 rounds deal one codeword to each of the four blocks and use up 0 to 59. The short
  // blocks 0 and 1 are then full, so 60 and 61 go to blocks 2 and 3, and error correction starts
  // at 62 with block 0.
  EXPECT_EQ(blocks[2].Codewords()[15], 60); // the first long-block-only codeword
  EXPECT_EQ(blocks[3].Codewords()[15], 61);
  EXPECT_EQ(blocks[0].Codewords()[15], 62); // the first EC codeword of block 0
  EXPECT_EQ(blocks[2].Codewords()[16], 64); // the first EC codeword of block 2
  EXPECT_EQ(blocks[3].Codewords()[33], 133);
  // Every raw codeword lands in exactly one place.
  std::vector<int> seen(134, 0);
  // The value serves as the index here, so a codeword dropped or dealt twice shows up as a count
  // other than 1.
  for (const auto &b : blocks)
    for (const uint8_t c : b.Codewords())
      ++seen[c];
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 134);

  try {
    // One codeword short of the version's total: the length must match exactly.
    TDataBlock::getDataBlocks(TBytes(133), v5, TErrorCorrectionLevel::Q());
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Invalid arguments");
  }
}

TEST(QrMatrixDecoder, RejectsMatricesOfImpossibleSize) {
  TQRDecoder decoder;
  // A side is 17 + 4 * version, so at least 21 and one more than a multiple of 4. 17 and 1 have
  // the right remainder but are too small; 20 and 22 have the wrong one.
  for (const int size : {17, 20, 22, 1}) {
    TBitMatrix m(size, size);
    EXPECT_EQ(decoder.decode(m, nullptr), nullptr) << size;
  }
  EXPECT_EQ(decoder.decode(std::vector<std::vector<bool>>{}, nullptr), nullptr);
}

TEST(QrMatrixDecoder, Version1HasTwentySixCodewordsAndDecodesFromBooleanRows) {
  const TBitMatrix m = Encode("HELLO 123", 1, TQrEcc::M);
  EXPECT_EQ(qrdecode::ReadCodewords(m).size(), 26u);
  std::vector<std::vector<bool>> rows(21, std::vector<bool>(21));
  for (int i = 0; i < 21; ++i)
    for (int j = 0; j < 21; ++j)
      rows[static_cast<size_t>(i)][static_cast<size_t>(j)] = m.getBit(j, i);
  // The outer index is the row, so getBit takes (j, i), x first. Swapped indices would hand over a
  // transposed symbol, which could still decode through the mirrored retry; the null Other below
  // rules that out.
  TQRDecoder decoder;
  const auto r = decoder.decode(rows, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Text, "HELLO 123");
  EXPECT_EQ(r->ECLevel, "M");
  EXPECT_EQ(r->Other, nullptr);
}

TEST(QrMatrixDecoder, VersionInformationFromEitherBlock) {
  const std::string text = "version seven needs version information blocks";
  const TBitMatrix clean = Encode(text, 7, TQrEcc::L);
  ASSERT_EQ(clean.width(), 45);
  // Flip 4 of the 18 bits of a block: beyond what one block tolerates.
  const auto damageTopRight = [](TBitMatrix &m) {
    // The top right block covers columns 34 to 36 and rows 0 to 5. Its code corrects up to 3 wrong
    // bits, so 4 are flipped. The bottom left block is the same area with x and y exchanged.
    for (int j = 0; j < 4; ++j)
      m.flip(45 - 11, j);
  };
  const auto damageBottomLeft = [](TBitMatrix &m) {
    for (int i = 0; i < 4; ++i)
      m.flip(i, 45 - 11);
  };
  struct Case {
    bool topRight, bottomLeft, decodes;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
    // Each case needs a fresh copy: a second flip restores a module, so damage carried over from
    // an earlier case would be undone.
    TBitMatrix m = clean.Clone();
    if (c.topRight)
      damageTopRight(m);
    if (c.bottomLeft)
      damageBottomLeft(m);
    TQRDecoder decoder;
    const auto r = decoder.decode(m, nullptr);
    if (c.decodes) {
      ASSERT_NE(r, nullptr) << c.topRight << c.bottomLeft;
      EXPECT_EQ(r->Text, text);
    } else {
      EXPECT_EQ(r, nullptr);
    }
  }
}

TEST(QrMatrixDecoder, FormatInformationFromEitherCopy) {
  const std::string text = "FORMAT";
  // Level and mask together make up the format information. Pinning the mask keeps the damaged bit
  // pattern the same whatever mask the encoder would choose.
  const TBitMatrix clean = Encode(text, 2, TQrEcc::Q, 5);
  const int d = clean.width();
  const auto damageCopy1 = [](TBitMatrix &m) {
    for (int i = 0; i < 6; ++i)
      m.flip(i, 8); // 6 of 15 bits
  };
  const auto damageCopy2 = [d](TBitMatrix &m) {
    // The second copy is split between the right end of row 8 and the lower end of column 8. With
    // 25 modules a side this flips columns 17 to 22, again 6 bits, where the code corrects 3.
    for (int i = d - 8; i < d - 2; ++i)
      m.flip(i, 8);
  };
  struct Case {
    bool copy1, copy2, decodes;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
    TBitMatrix m = clean.Clone();
    if (c.copy1)
      damageCopy1(m);
    if (c.copy2)
      damageCopy2(m);
    TQRDecoder decoder;
    const auto r = decoder.decode(m, nullptr);
    if (c.decodes) {
      ASSERT_NE(r, nullptr) << c.copy1 << c.copy2;
      EXPECT_EQ(r->Text, text);
      EXPECT_EQ(r->ECLevel, "Q");
    } else {
      EXPECT_EQ(r, nullptr);
    }
  }
}

TEST(QrMatrixDecoder, TransposedSymbolDecodesOnTheMirroredRetry) {
  for (const int version : {1, 8}) { // without and with version information
    // With its digit the text is 14 bytes, exactly what version 1 holds at level M; a longer one
    // would not fit.
    const std::string text = "mirror image " + std::to_string(version);
    TBitMatrix m = qrdecode::Transposed(Encode(text, version, TQrEcc::M));
    TQRDecoder decoder;
    const auto r = decoder.decode(m, nullptr);
    ASSERT_NE(r, nullptr) << version;
    EXPECT_EQ(r->Text, text);
    // The metadata is how a caller learns that the symbol was read mirrored and its points need
    // exchanging.
    const auto *meta = dynamic_cast<const TQRCodeDecoderMetaData *>(r->Other.get());
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->IsMirrored());
  }
}

TEST(QrMatrixDecoder, MirroredCorrectionExchangesFirstAndThirdPoint) {
  const auto a = TResultPointHelpers::CreateResultPoint(1, 1);
  const auto b = TResultPointHelpers::CreateResultPoint(2, 2);
  const auto c = TResultPointHelpers::CreateResultPoint(3, 3);
  const auto d = TResultPointHelpers::CreateResultPoint(4, 4);
  TResultPointArray points{a, b, c, d};
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
  EXPECT_EQ(points, (TResultPointArray{c, b, a, d}));
  // Starts from the points already exchanged above, so an unwanted second exchange would bring
  // back a, b, c, d.
  TQRCodeDecoderMetaData(false).applyMirroredCorrection(points);
  EXPECT_EQ(points, (TResultPointArray{c, b, a, d}));
  // With fewer than three points there is no third to exchange, and the array must stay as it is.
  TResultPointArray two{a, b};
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(two);
  EXPECT_EQ(two, (TResultPointArray{a, b}));
}

TEST(QrMatrixDecoder, RandomMatricesNeverCrash) {
  std::mt19937 rng(99);
  // One decoder serves all rounds, so state left behind by a bad matrix would show up in later
  // ones.
  TQRDecoder decoder;
  const TBitMatrix valid = Encode("RANDOM", 3, TQrEcc::L);
  for (int round = 0; round < 300; ++round) {
    // Sides run from 15 to 184, past both ends of the valid range of 21 to 177.
    const int size = 15 + static_cast<int>(rng() % 170);
    TBitMatrix m(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        m.setBit(x, y, (rng() & 1) != 0);
    // The inner try lets only the library's Exception pass; anything else thrown still fails the
    // check.
    EXPECT_NO_THROW({
      try {
        decoder.decode(m, nullptr);
      } catch (const Exception &) {
        // "Format exception" is a permitted outcome of a malformed stream.
      }
    });
    // A real symbol with its data area randomised keeps valid format
    // information and so reaches the error correction.
    TBitMatrix damaged = valid.Clone();
    // Starting at 9 spares row 8 and column 8, which hold the format information. About a third of
    // the remaining 20 by 20 modules flip, which spoils far more than the 7 codewords that version
    // 3 at level L can correct, so the result must be null.
    for (int y = 9; y < valid.height(); ++y)
      for (int x = 9; x < valid.width(); ++x)
        if (rng() % 3 == 0)
          damaged.flip(x, y);
    EXPECT_EQ(decoder.decode(damaged, nullptr), nullptr);
  }
}

} // namespace
