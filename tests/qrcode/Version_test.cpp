// Fixed QR parameters: version table, format/version information decoding
// with error tolerance, data masks and the function-pattern map.

#include "Exceptions.h"
#include "QrCode/Internal/DataMask.h"
#include "QrCode/Internal/ErrorCorrectionLevel.h"
#include "QrCode/Internal/FormatInformation.h"
#include "QrCode/Internal/Version.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <set>
#include <utility>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;

// Checks the fixed QR tables and decoders against values that the tests work out for themselves.
// The version table is compared with the module count of the function-pattern map, while version
// and format words are rebuilt from their generator polynomials, damaged, and given back to the
// decoders. bchRemainder supplies the valid words for both kinds of decoding, so an error there
// would show up in several tests at once. The tests share only constants and pure helpers, and
// those that need random data seed their own generator, so they can run in any order.
const std::array<const TErrorCorrectionLevel *, 4> allLevels{
    &TErrorCorrectionLevel::L(), &TErrorCorrectionLevel::M(), &TErrorCorrectionLevel::Q(),
    &TErrorCorrectionLevel::H()};

// In a function pattern a set bit marks a reserved module, so d * d minus this count is the data
// area.
int countSetBits(const TBitMatrix &m) {
  int n = 0;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      n += m.getBit(x, y) ? 1 : 0;
  return n;
}

// Remainder of value * x^(checkBits) modulo the generator polynomial, as the
// standard computes BCH check bits.
int bchRemainder(int value, int generator, int checkBits) {
  // Zero has bit width 0 and therefore degree -1, which ends the division loop at once for value
  // 0.
  const auto degree = [](int v) {
    return static_cast<int>(std::bit_width(static_cast<unsigned>(v))) - 1;
  };
  int v = value << checkBits;
  const int genDegree = degree(generator);
  // Each step cancels the leading bit, so the degree falls until it is below the generator's. For
  // value 7 with 0x1F25 and 12 check bits: 0x7000 ^ (0x1F25 << 2) = 0x0C94, of degree 11, which is
  // the remainder.
  while (degree(v) >= genDegree)
    v ^= generator << (degree(v) - genDegree);
  return v;
}

// Remainder bits after the last codeword, versions 1-40 (ISO/IEC 18004).
constexpr std::array<int, 40> remainderBits{0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3,
                                            3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3,
                                            3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};

// The data area (all modules minus function patterns) must hold exactly the
// codewords of every level's block structure plus the standard's remainder
// bits.
TEST(QrVersionTable, BlockStructuresFillTheDataAreaAtEveryLevel) {
  for (int number = 1; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const TVersion &version = TVersion::getVersionForNumber(number);
    EXPECT_EQ(version.versionNumber(), number);
    const int d = version.DimensionForVersion();
    const TBitMatrix pattern = version.buildFunctionPattern();
    // Stops the test on a wrong size, because the subtraction below only makes sense when the map
    // really is d x d.
    ASSERT_EQ(pattern.width(), d);
    // Version 1: 21 * 21 - 233 = 208 modules, which is 26 codewords and no remainder bits.
    const int dataModules = d * d - countSetBits(pattern);
    EXPECT_EQ(version.TotalCodewords(), dataModules / 8);
    EXPECT_EQ(dataModules % 8, remainderBits[static_cast<size_t>(number - 1)]);
    for (const auto *level : allLevels) {
      const auto &blocks = version.getECBlocksForLevel(*level);
      int total = 0;
      // Starting at 0 makes the first group prove only that it holds data; each later group must
      // hold strictly more per block.
      int prevData = 0;
      for (const auto &group : blocks.getECBlocks()) {
        EXPECT_GT(group.count, 0);
        EXPECT_GT(group.dataCodewords, prevData); // shorter blocks first
        prevData = group.dataCodewords;
        total += group.count * (group.dataCodewords + blocks.ecCodewordsPerBlock());
      }
      EXPECT_EQ(total, version.TotalCodewords()) << level->Name();
    }
    // Alignment centres start at 6, end 7 modules from the far edge and are
    // evenly spaced after the first gap.
    const auto &centres = version.alignmentPatternCenters();
    // Version 1 has no alignment patterns, and front() and back() on its empty list would be
    // undefined, hence the separate branch.
    if (number == 1) {
      EXPECT_TRUE(centres.empty());
    } else {
      // Integer division: version 7 gives 1 + 2 = 3 centres, version 40 gives 5 + 2 = 7. The
      // assertion also guards front() and back() below.
      ASSERT_EQ(static_cast<int>(centres.size()), number / 7 + 2);
      EXPECT_EQ(centres.front(), 6);
      EXPECT_EQ(centres.back(), d - 7);
      // Compares gaps from the third one on with the second, so the loop only runs for four or
      // more centres. In version 40 the first gap is 24 and the others are 28.
      for (size_t i = 2; i + 1 < centres.size(); ++i)
        EXPECT_EQ(centres[i + 1] - centres[i], centres[2] - centres[1]);
    }
  }
}

TEST(QrVersionTable, SpotValuesFromTheStandard) {
  const TVersion &v1 = TVersion::getVersionForNumber(1);
  EXPECT_EQ(v1.TotalCodewords(), 26);
  EXPECT_EQ(countSetBits(v1.buildFunctionPattern()), 233);
  const TVersion &v5 = TVersion::getVersionForNumber(5);
  EXPECT_EQ(v5.alignmentPatternCenters(), (std::vector<int>{6, 30}));
  const auto &q5 = v5.getECBlocksForLevel(TErrorCorrectionLevel::Q());
  EXPECT_EQ(q5.ecCodewordsPerBlock(), 18);
  EXPECT_EQ(q5.NumBlocks(), 4);
  const TVersion &v40 = TVersion::getVersionForNumber(40);
  EXPECT_EQ(v40.TotalCodewords(), 3706);
  EXPECT_EQ(v40.alignmentPatternCenters(), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
  const auto &h40 = v40.getECBlocksForLevel(TErrorCorrectionLevel::H());
  EXPECT_EQ(h40.NumBlocks(), 81);
  // Index 1 is the second block group, the one with the longer blocks.
  EXPECT_EQ(h40.getECBlocks()[1].dataCodewords, 16);
  EXPECT_EQ(v40.ToString(), "40");
  // Version 7 adds six alignment regions and two 18-module version blocks.
  const TVersion &v7 = TVersion::getVersionForNumber(7);
  const TBitMatrix p7 = v7.buildFunctionPattern();
  // 45 is the side of version 7, and 45 - 11 = 34 is where its version blocks begin, along the top
  // edge here and down the left edge in the next check.
  EXPECT_TRUE(p7.getBit(45 - 11, 0));
  EXPECT_TRUE(p7.getBit(0, 45 - 11));
  EXPECT_TRUE(p7.getBit(22, 22));
  // The 5 x 5 region centred on column 6, row 22 covers columns 4 to 8, so column 3 is the first
  // one outside it.
  EXPECT_FALSE(p7.getBit(6 - 2 - 1, 22)); // left of the (22, 6) alignment region
}

TEST(QrVersionTable, LookupsByNumberAndDimension) {
  // The inner handler checks the message and rethrows; without the rethrow the outer macro would
  // see no exception and fail.
  EXPECT_THROW(
      {
        try {
          TVersion::getVersionForNumber(41);
        } catch (const EArgumentException &e) {
          EXPECT_STREQ(e.what(), "version number needs to be between 1 and 40");
          throw;
        }
      },
      EArgumentException);
  EXPECT_THROW(TVersion::getVersionForNumber(0), EArgumentException);
  struct Case {
    int dimension;
    int version; // 0 = none
  };
  // Sides follow 17 + 4 * version. 23 is off that grid, while 17, 181 and -3 are on it but would
  // give versions 0, 41 and -5, so they test the range check.
  for (const Case c :
       std::array<Case, 7>{{{21, 1}, {25, 2}, {23, 0}, {181, 0}, {17, 0}, {177, 40}, {-3, 0}}}) {
    const TVersion *v = TVersion::getProvisionalVersionForDimension(c.dimension);
    if (c.version == 0) {
      EXPECT_EQ(v, nullptr) << c.dimension;
    } else {
      ASSERT_NE(v, nullptr) << c.dimension;
      EXPECT_EQ(v->versionNumber(), c.version);
    }
  }
}

TEST(QrVersionInformation, WordsAreBchCodewordsAndTolerateThreeBitErrors) {
  std::mt19937 rng(7);
  for (int number = 7; number <= 40; ++number) {
    SCOPED_TRACE(number);
    // The number fills the top 6 bits and its remainder the low 12. For 7 this is 0x7000 | 0x0C94
    // = 0x7C94, the literal used after the loop.
    const int word = (number << 12) | bchRemainder(number, 0x1F25, 12);
    const TVersion *exact = TVersion::decodeVersionInformation(word);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->versionNumber(), number);
    // Flip three distinct bits among the 18.
    std::array<int, 18> positions{};
    for (int i = 0; i < 18; ++i)
      positions[static_cast<size_t>(i)] = i;
    // Shuffling all positions and taking the first three guarantees distinct bits; a repeated
    // position would cancel itself and leave less damage.
    std::shuffle(positions.begin(), positions.end(), rng);
    const int damaged = word ^ (1 << positions[0]) ^ (1 << positions[1]) ^ (1 << positions[2]);
    const TVersion *v = TVersion::decodeVersionInformation(damaged);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->versionNumber(), number);
  }
  EXPECT_EQ(TVersion::decodeVersionInformation(0x07C94)->versionNumber(), 7);
  // Find a word at least 4 bits from every valid one: it must not decode.
  for (int candidate = 0; candidate < (1 << 18); ++candidate) {
    bool far = true;
    for (int number = 7; number <= 40 && far; ++number)
      far = std::popcount(static_cast<unsigned>(
                candidate ^ ((number << 12) | bchRemainder(number, 0x1F25, 12)))) >= 4;
    // The search is bound to succeed: at most 988 words lie within 3 bits of a valid one, so 34
    // versions cover at most 33592 of the 262144 candidates. One rejected word is enough, so it
    // stops there.
    if (far) {
      EXPECT_EQ(TVersion::decodeVersionInformation(candidate), nullptr) << candidate;
      break;
    }
  }
}

TEST(QrVersionInformation, ModulesAreTheTwoThreeBySixBlocksBesideTheFinders) {
  for (int number = 7; number <= 40; ++number) {
    const TVersion &version = TVersion::getVersionForNumber(number);
    const int dimension = version.DimensionForVersion();
    const TBitMatrix pattern = version.buildFunctionPattern();
    std::set<std::pair<int, int>> seen;
    for (const bool bottomLeft : {false, true})
      for (int k = 0; k < 18; ++k) {
        const TVersion::TModule m = TVersion::versionInformationModule(dimension, k, bottomLeft);
        const TVersion::TModule mirror =
            TVersion::versionInformationModule(dimension, k, !bottomLeft);
        // The two blocks are transposes of each other, so the same bit index must give swapped
        // coordinates.
        EXPECT_EQ(m.x, mirror.y);
        EXPECT_EQ(m.y, mirror.x);
        const int along = bottomLeft ? m.y : m.x;
        const int across = bottomLeft ? m.x : m.y;
        EXPECT_GE(along, dimension - 11);
        EXPECT_LE(along, dimension - 9);
        EXPECT_GE(across, 0);
        EXPECT_LE(across, 5);
        EXPECT_TRUE(pattern.getBit(m.x, m.y)) << "version " << number << " bit " << k;
        seen.insert({m.x, m.y});
      }
    // With the range checks above, 36 distinct modules mean that both 3 x 6 blocks are filled
    // completely, with no bit index sharing a module.
    EXPECT_EQ(seen.size(), 36u) << "version " << number;
  }
  // Bit 0 of the top-right block is its top-left module, bit 17 its
  // bottom-right one.
  EXPECT_EQ(TVersion::versionInformationModule(45, 0, false).x, 34);
  EXPECT_EQ(TVersion::versionInformationModule(45, 0, false).y, 0);
  EXPECT_EQ(TVersion::versionInformationModule(45, 17, false).x, 36);
  EXPECT_EQ(TVersion::versionInformationModule(45, 17, false).y, 5);
}

TEST(QrFormatInformation, DecodesMaskedUnmaskedAndDamagedWords) {
  std::mt19937 rng(11);
  for (int value = 0; value < 32; ++value) {
    SCOPED_TRACE(value);
    // Two level bits, three mask bits, then ten check bits. Value 1 gives 0x400 | 0x137 = 0x537,
    // and 0x5125 once masked.
    const int codeword = (value << 10) | bchRemainder(value, 0x537, 10);
    const int masked = codeword ^ 0x5412;
    const auto expectLevel = [&](const std::unique_ptr<TFormatInformation> &fi) {
      ASSERT_NE(fi, nullptr);
      // Compares addresses, so forBits must hand out the same level object that the decoder refers
      // to. Value 13 splits into level bits 1 and data mask 5.
      EXPECT_EQ(&fi->ErrorCorrectionLevel(), &TErrorCorrectionLevel::forBits(value >> 3));
      EXPECT_EQ(fi->DataMask(), value & 7);
    };
    expectLevel(TFormatInformation::decodeFormatInformation(masked, masked));
    // Three bit errors in the first copy, second copy garbage far from all.
    std::array<int, 15> positions{};
    for (int i = 0; i < 15; ++i)
      positions[static_cast<size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), rng);
    const int damaged = masked ^ (1 << positions[0]) ^ (1 << positions[1]) ^ (1 << positions[2]);
    // Both copies carry the same three errors, so neither offers an exact match and the nearest
    // valid word has to decide.
    expectLevel(TFormatInformation::decodeFormatInformation(damaged, damaged));
    // One damaged copy, one exact copy (either order).
    expectLevel(TFormatInformation::decodeFormatInformation(damaged, masked));
    expectLevel(TFormatInformation::decodeFormatInformation(masked, damaged));
    // Encoders that skip the mask.
    expectLevel(TFormatInformation::decodeFormatInformation(codeword, codeword));
  }
  // Level M, mask 0 and mask 1 from the first table entries.
  const auto m0 = TFormatInformation::decodeFormatInformation(0x5412, 0x5412);
  ASSERT_NE(m0, nullptr);
  EXPECT_EQ(m0->ErrorCorrectionLevel().Name(), "M");
  EXPECT_EQ(m0->DataMask(), 0);
  // 0x0000 is itself the unmasked word of value 0, so this also requires the exact masked match in
  // the first copy to win over it.
  const auto m1 = TFormatInformation::decodeFormatInformation(0x5125, 0x0000);
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(m1->DataMask(), 1);
  // -1 has all 32 bits set, so the sign bit must be counted too.
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0, -1), 32);
}

TEST(QrFormatInformation, FourBitErrorsAreRejectedWhenNoWordIsNear) {
  // Search words whose nearest valid word (masked or not) is 4+ bits away.
  int rejected = 0;
  for (int word = 0; word < (1 << 15) && rejected < 20; ++word) {
    int nearest = 99;
    for (int value = 0; value < 32; ++value) {
      const int codeword = (value << 10) | bchRemainder(value, 0x537, 10);
      // The decoder accepts words with and without the mask, so a word counts as far only if it is
      // far from all 64 forms.
      nearest = std::min({nearest, std::popcount(static_cast<unsigned>(word ^ codeword)),
                          std::popcount(static_cast<unsigned>(word ^ codeword ^ 0x5412))});
    }
    if (nearest >= 4) {
      EXPECT_EQ(TFormatInformation::decodeFormatInformation(word, word), nullptr) << word;
      ++rejected;
    }
  }
  // Without this check the test would pass even if the search had found no word to reject.
  EXPECT_EQ(rejected, 20);
}

TEST(QrLevelsAndMasks, LookupsAndMessages) {
  EXPECT_EQ(TErrorCorrectionLevel::forBits(0).Name(), "M");
  EXPECT_EQ(TErrorCorrectionLevel::forBits(1).Name(), "L");
  EXPECT_EQ(TErrorCorrectionLevel::forBits(2).Name(), "H");
  EXPECT_EQ(TErrorCorrectionLevel::forBits(3).Name(), "Q");
  // Ordinals run L, M, Q, H, unlike the bit values above, which run M, L, H, Q; the two numberings
  // must not be interchanged.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(allLevels[static_cast<size_t>(i)]->ordinal(), i);
  try {
    TErrorCorrectionLevel::forBits(4);
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Invalid argument");
  }
  try {
    TDataMask::forReference(8);
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException &e) {
    // This message ends in a plural, unlike the one for error correction levels, and the
    // comparison is exact.
    EXPECT_STREQ(e.what(), "Invalid arguments");
  }
  EXPECT_THROW(TDataMask::forReference(-1), EArgumentException);
}

TEST(QrLevelsAndMasks, UnmaskingTwiceRestoresAndMasksDiffer) {
  TBitMatrix original(25, 25);
  std::mt19937 rng(3);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x)
      original.setBit(x, y, (rng() & 1) != 0);
  std::vector<TBitMatrix> once;
  for (int r = 0; r < 8; ++r) {
    // Unmasking changes the matrix in place, so each mask works on its own clone and the original
    // stays available for comparison.
    TBitMatrix m = original.Clone();
    TDataMask::forReference(r).unmaskBitMatrix(m, 25);
    EXPECT_FALSE(m == original) << r;
    for (const auto &other : once)
      EXPECT_FALSE(m == other) << r; // eight different patterns
    // Stores a separate copy, since m is unmasked again on the next line.
    once.push_back(m.Clone());
    TDataMask::forReference(r).unmaskBitMatrix(m, 25);
    EXPECT_TRUE(m == original) << r;
  }
  // Pins the argument order, row first: 3 / 2 + 5 / 3 = 2 is even, so the module is masked, while
  // swapped arguments would give 2 + 1 = 3, which is odd.
  EXPECT_TRUE(TDataMask::forReference(4).masksModule(3, 5));
  EXPECT_FALSE(TDataMask::forReference(4).masksModule(0, 3));
}

} // namespace
