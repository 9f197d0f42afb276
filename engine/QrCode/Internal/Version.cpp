/*
 * Holds the table of the 40 symbol versions and answers lookups by number, by symbol width and by
 * the version bits read from a symbol. The table is built once, on first use, and the lookups hand
 * out references or pointers into it, which callers do not own. Each version derives its codeword
 * total from its block structure and its width from its number. From these and the alignment
 * centres it can draw the map of function modules, the ones that carry no data codewords.
 */
#include "QrCode/Internal/Version.h"

#include "Common/BitMatrix.h"
#include "Exceptions.h"
#include "QrCode/Internal/FormatInformation.h"

#include <climits>
#include <utility>

namespace ruvqr::QrCode::Internal {

namespace {

// Version-information words for versions 7 to 40: 6 version bits followed by
// 12 BCH(18,6) check bits (generator 0x1F25).
constexpr std::array<int, 34> versionWords{
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928,
    0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4,
    0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0,
    0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69,
};

using TECB = TVersion::TECB;
using TECBlocks = TVersion::TECBlocks;

// ISO/IEC 18004 table of error-correction characteristics and table of
// alignment-pattern row/column coordinates. Levels in the order L, M, Q, H.
std::vector<TVersion> buildVersions() {
  // The order of the add calls matters: it fixes each version's number and its index in the table.
  std::vector<TVersion> v;
  v.reserve(40);
  // Takes the alignment centres and then the levels L, M, Q and H, the order in which FecBlocks is
  // indexed later. Each level is written as EC codewords per block followed by {block count, data
  // codewords per block} groups. The total must not depend on the level: version 5 gives 1 x (26 +
  // 108), 2 x (24 + 43), 2 x (18 + 15) + 2 x (18 + 16) and 2 x (22 + 11) + 2 x (22 + 12), each
  // 134.
  auto add = [&v](std::vector<int> centres, TECBlocks l, TECBlocks m, TECBlocks q, TECBlocks h) {
    // The number comes from the rows added so far, so inserting or removing a row would renumber
    // the ones after it.
    const int number = static_cast<int>(v.size()) + 1;
    v.emplace_back(
        number, std::move(centres),
        std::array<TECBlocks, 4>{std::move(l), std::move(m), std::move(q), std::move(h)});
  };
  // clang-format off
  // version 1: 21 x 21 modules
  add({},
      {7, {{1, 19}}}, {10, {{1, 16}}}, {13, {{1, 13}}}, {17, {{1, 9}}});
  // version 2: 25 x 25 modules
  add({6, 18},
      {10, {{1, 34}}}, {16, {{1, 28}}}, {22, {{1, 22}}}, {28, {{1, 16}}});
  // version 3: 29 x 29 modules
  add({6, 22},
      {15, {{1, 55}}}, {26, {{1, 44}}}, {18, {{2, 17}}}, {22, {{2, 13}}});
  // version 4: 33 x 33 modules
  add({6, 26},
      {20, {{1, 80}}}, {18, {{2, 32}}}, {26, {{2, 24}}}, {16, {{4, 9}}});
  // version 5: 37 x 37 modules
  add({6, 30},
      {26, {{1, 108}}}, {24, {{2, 43}}}, {18, {{2, 15}, {2, 16}}}, {22, {{2, 11}, {2, 12}}});
  // version 6: 41 x 41 modules
  add({6, 34},
      {18, {{2, 68}}}, {16, {{4, 27}}}, {24, {{4, 19}}}, {28, {{4, 15}}});
  // version 7: 45 x 45 modules
  add({6, 22, 38},
      {20, {{2, 78}}}, {18, {{4, 31}}}, {18, {{2, 14}, {4, 15}}}, {26, {{4, 13}, {1, 14}}});
  // version 8: 49 x 49 modules
  add({6, 24, 42},
      {24, {{2, 97}}}, {22, {{2, 38}, {2, 39}}}, {22, {{4, 18}, {2, 19}}}, {26, {{4, 14}, {2, 15}}});
  // version 9: 53 x 53 modules
  add({6, 26, 46},
      {30, {{2, 116}}}, {22, {{3, 36}, {2, 37}}}, {20, {{4, 16}, {4, 17}}}, {24, {{4, 12}, {4, 13}}});
  // version 10: 57 x 57 modules
  add({6, 28, 50},
      {18, {{2, 68}, {2, 69}}}, {26, {{4, 43}, {1, 44}}}, {24, {{6, 19}, {2, 20}}}, {28, {{6, 15}, {2, 16}}});
  // version 11: 61 x 61 modules
  add({6, 30, 54},
      {20, {{4, 81}}}, {30, {{1, 50}, {4, 51}}}, {28, {{4, 22}, {4, 23}}}, {24, {{3, 12}, {8, 13}}});
  // version 12: 65 x 65 modules
  add({6, 32, 58},
      {24, {{2, 92}, {2, 93}}}, {22, {{6, 36}, {2, 37}}}, {26, {{4, 20}, {6, 21}}}, {28, {{7, 14}, {4, 15}}});
  // version 13: 69 x 69 modules
  add({6, 34, 62},
      {26, {{4, 107}}}, {22, {{8, 37}, {1, 38}}}, {24, {{8, 20}, {4, 21}}}, {22, {{12, 11}, {4, 12}}});
  // version 14: 73 x 73 modules
  add({6, 26, 46, 66},
      {30, {{3, 115}, {1, 116}}}, {24, {{4, 40}, {5, 41}}}, {20, {{11, 16}, {5, 17}}}, {24, {{11, 12}, {5, 13}}});
  // version 15: 77 x 77 modules
  add({6, 26, 48, 70},
      {22, {{5, 87}, {1, 88}}}, {24, {{5, 41}, {5, 42}}}, {30, {{5, 24}, {7, 25}}}, {24, {{11, 12}, {7, 13}}});
  // version 16: 81 x 81 modules
  add({6, 26, 50, 74},
      {24, {{5, 98}, {1, 99}}}, {28, {{7, 45}, {3, 46}}}, {24, {{15, 19}, {2, 20}}}, {30, {{3, 15}, {13, 16}}});
  // version 17: 85 x 85 modules
  add({6, 30, 54, 78},
      {28, {{1, 107}, {5, 108}}}, {28, {{10, 46}, {1, 47}}}, {28, {{1, 22}, {15, 23}}}, {28, {{2, 14}, {17, 15}}});
  // version 18: 89 x 89 modules
  add({6, 30, 56, 82},
      {30, {{5, 120}, {1, 121}}}, {26, {{9, 43}, {4, 44}}}, {28, {{17, 22}, {1, 23}}}, {28, {{2, 14}, {19, 15}}});
  // version 19: 93 x 93 modules
  add({6, 30, 58, 86},
      {28, {{3, 113}, {4, 114}}}, {26, {{3, 44}, {11, 45}}}, {26, {{17, 21}, {4, 22}}}, {26, {{9, 13}, {16, 14}}});
  // version 20: 97 x 97 modules
  add({6, 34, 62, 90},
      {28, {{3, 107}, {5, 108}}}, {26, {{3, 41}, {13, 42}}}, {30, {{15, 24}, {5, 25}}}, {28, {{15, 15}, {10, 16}}});
  // version 21: 101 x 101 modules
  add({6, 28, 50, 72, 94},
      {28, {{4, 116}, {4, 117}}}, {26, {{17, 42}}}, {28, {{17, 22}, {6, 23}}}, {30, {{19, 16}, {6, 17}}});
  // version 22: 105 x 105 modules
  add({6, 26, 50, 74, 98},
      {28, {{2, 111}, {7, 112}}}, {28, {{17, 46}}}, {30, {{7, 24}, {16, 25}}}, {24, {{34, 13}}});
  // version 23: 109 x 109 modules
  add({6, 30, 54, 78, 102},
      {30, {{4, 121}, {5, 122}}}, {28, {{4, 47}, {14, 48}}}, {30, {{11, 24}, {14, 25}}}, {30, {{16, 15}, {14, 16}}});
  // version 24: 113 x 113 modules
  add({6, 28, 54, 80, 106},
      {30, {{6, 117}, {4, 118}}}, {28, {{6, 45}, {14, 46}}}, {30, {{11, 24}, {16, 25}}}, {30, {{30, 16}, {2, 17}}});
  // version 25: 117 x 117 modules
  add({6, 32, 58, 84, 110},
      {26, {{8, 106}, {4, 107}}}, {28, {{8, 47}, {13, 48}}}, {30, {{7, 24}, {22, 25}}}, {30, {{22, 15}, {13, 16}}});
  // version 26: 121 x 121 modules
  add({6, 30, 58, 86, 114},
      {28, {{10, 114}, {2, 115}}}, {28, {{19, 46}, {4, 47}}}, {28, {{28, 22}, {6, 23}}}, {30, {{33, 16}, {4, 17}}});
  // version 27: 125 x 125 modules
  add({6, 34, 62, 90, 118},
      {30, {{8, 122}, {4, 123}}}, {28, {{22, 45}, {3, 46}}}, {30, {{8, 23}, {26, 24}}}, {30, {{12, 15}, {28, 16}}});
  // version 28: 129 x 129 modules
  add({6, 26, 50, 74, 98, 122},
      {30, {{3, 117}, {10, 118}}}, {28, {{3, 45}, {23, 46}}}, {30, {{4, 24}, {31, 25}}}, {30, {{11, 15}, {31, 16}}});
  // version 29: 133 x 133 modules
  add({6, 30, 54, 78, 102, 126},
      {30, {{7, 116}, {7, 117}}}, {28, {{21, 45}, {7, 46}}}, {30, {{1, 23}, {37, 24}}}, {30, {{19, 15}, {26, 16}}});
  // version 30: 137 x 137 modules
  add({6, 26, 52, 78, 104, 130},
      {30, {{5, 115}, {10, 116}}}, {28, {{19, 47}, {10, 48}}}, {30, {{15, 24}, {25, 25}}}, {30, {{23, 15}, {25, 16}}});
  // version 31: 141 x 141 modules
  add({6, 30, 56, 82, 108, 134},
      {30, {{13, 115}, {3, 116}}}, {28, {{2, 46}, {29, 47}}}, {30, {{42, 24}, {1, 25}}}, {30, {{23, 15}, {28, 16}}});
  // version 32: 145 x 145 modules
  add({6, 34, 60, 86, 112, 138},
      {30, {{17, 115}}}, {28, {{10, 46}, {23, 47}}}, {30, {{10, 24}, {35, 25}}}, {30, {{19, 15}, {35, 16}}});
  // version 33: 149 x 149 modules
  add({6, 30, 58, 86, 114, 142},
      {30, {{17, 115}, {1, 116}}}, {28, {{14, 46}, {21, 47}}}, {30, {{29, 24}, {19, 25}}}, {30, {{11, 15}, {46, 16}}});
  // version 34: 153 x 153 modules
  add({6, 34, 62, 90, 118, 146},
      {30, {{13, 115}, {6, 116}}}, {28, {{14, 46}, {23, 47}}}, {30, {{44, 24}, {7, 25}}}, {30, {{59, 16}, {1, 17}}});
  // version 35: 157 x 157 modules
  add({6, 30, 54, 78, 102, 126, 150},
      {30, {{12, 121}, {7, 122}}}, {28, {{12, 47}, {26, 48}}}, {30, {{39, 24}, {14, 25}}}, {30, {{22, 15}, {41, 16}}});
  // version 36: 161 x 161 modules
  add({6, 24, 50, 76, 102, 128, 154},
      {30, {{6, 121}, {14, 122}}}, {28, {{6, 47}, {34, 48}}}, {30, {{46, 24}, {10, 25}}}, {30, {{2, 15}, {64, 16}}});
  // version 37: 165 x 165 modules
  add({6, 28, 54, 80, 106, 132, 158},
      {30, {{17, 122}, {4, 123}}}, {28, {{29, 46}, {14, 47}}}, {30, {{49, 24}, {10, 25}}}, {30, {{24, 15}, {46, 16}}});
  // version 38: 169 x 169 modules
  add({6, 32, 58, 84, 110, 136, 162},
      {30, {{4, 122}, {18, 123}}}, {28, {{13, 46}, {32, 47}}}, {30, {{48, 24}, {14, 25}}}, {30, {{42, 15}, {32, 16}}});
  // version 39: 173 x 173 modules
  add({6, 26, 54, 82, 110, 138, 166},
      {30, {{20, 117}, {4, 118}}}, {28, {{40, 47}, {7, 48}}}, {30, {{43, 24}, {22, 25}}}, {30, {{10, 15}, {67, 16}}});
  // version 40: 177 x 177 modules
  add({6, 30, 58, 86, 114, 142, 170},
      {30, {{19, 118}, {6, 119}}}, {28, {{18, 47}, {31, 48}}}, {30, {{34, 24}, {34, 25}}}, {30, {{20, 15}, {61, 16}}});
  // clang-format on
  return v;
}

// The table is constant once built, so addresses of its elements stay valid until static objects
// are destroyed at program end. Initialization of the local static is thread-safe.
const std::vector<TVersion> &versionTable() {
  static const std::vector<TVersion> table = buildVersions();
  return table;
}

} // namespace

TVersion::TECBlocks::TECBlocks(int ecCodewordsPerBlock, std::vector<TECB> ecBlocks)
    : FecCodewordsPerBlock(ecCodewordsPerBlock), FecBlocks(std::move(ecBlocks)) {}

// Version 5 at level Q has the groups {2, 15} and {2, 16}, which makes 4 blocks and, at 18 each,
// 72 EC codewords.
int TVersion::TECBlocks::NumBlocks() const {
  int total = 0;
  for (const auto &group : FecBlocks)
    total += group.count;
  return total;
}

// Expects the levels in the order L, M, Q, H and takes over the contents of both containers.
TVersion::TVersion(int versionNumber, std::vector<int> alignmentPatternCenters,
                   std::array<TECBlocks, 4> ecBlocks)
    : FversionNumber(versionNumber), FalignmentPatternCenters(std::move(alignmentPatternCenters)),
      FecBlocks(std::move(ecBlocks)), FTotalCodewords(0) {
  // Level L stands for all four, since the total is a property of the symbol size. This has to
  // read the member, as the parameter has been moved from. Version 10 gives 2 x (18 + 68) + 2 x
  // (18 + 69) = 346.
  const TECBlocks &l = FecBlocks[0];
  for (const auto &group : l.getECBlocks())
    FTotalCodewords += group.count * (l.ecCodewordsPerBlock() + group.dataCodewords);
}

// The range check comes first because the index into the table is not checked. Version 1 is
// element 0.
const TVersion &TVersion::getVersionForNumber(int versionNumber) {
  if (versionNumber < 1 || versionNumber > 40)
    throw EArgumentException("version number needs to be between 1 and 40");
  return versionTable()[static_cast<size_t>(versionNumber - 1)];
}

// Inverts the width formula 17 + 4 x version. Width 21 gives version 1 and 177 gives 40, while 23
// fails the remainder test and 17 would be version 0, so both yield nullptr. The version is
// provisional in that it rests on the measured width alone.
const TVersion *TVersion::getProvisionalVersionForDimension(int dimension) {
  if (dimension % 4 != 1)
    return nullptr;
  const int number = (dimension - 17) >> 2;
  if (number < 1 || number > 40)
    return nullptr;
  return &getVersionForNumber(number);
}

// Only the two coordinates change places between the blocks. In version 7, 45 modules wide, bit 7
// has along = 34 + 1 = 35 and across = 2, so it sits at (35, 2) beside the top-right finder
// pattern and at (2, 35) beside the bottom-left one. k must be in 0..17; it is not checked.
TVersion::TModule TVersion::versionInformationModule(int dimension, int k, bool bottomLeft) {
  const int along = dimension - 11 + k % 3;
  const int across = k / 3;
  return bottomLeft ? TModule{across, along} : TModule{along, across};
}

// Searches the 34 words for an exact match and otherwise remembers the nearest. 0x07C95 differs
// from 0x07C94 in one bit and still decodes as version 7.
const TVersion *TVersion::decodeVersionInformation(int versionBits) {
  int best = INT_MAX;
  int bestVersion = 0;
  for (size_t i = 0; i < versionWords.size(); ++i) {
    const int word = versionWords[i];
    // The words start at version 7, since smaller symbols carry no version information.
    const int number = static_cast<int>(i) + 7;
    if (versionBits == word)
      return &getVersionForNumber(number);
    // All 32 bits are compared, so stray bits above the 18 of the word count as errors.
    const int d = TFormatInformation::numBitsDiffering(versionBits, word);
    if (d < best) {
      best = d;
      bestVersion = number;
    }
  }
  // Valid words differ from each other in at least 8 bits, so no more than one can lie within 3
  // bits and the order of the table does not affect the result.
  if (best <= 3)
    return &getVersionForNumber(bestVersion);
  return nullptr;
}

// Relies on ordinal() numbering the levels 0 to 3 in the order L, M, Q, H. The index is not
// checked.
const TVersion::TECBlocks &
TVersion::getECBlocksForLevel(const TErrorCorrectionLevel &ecLevel) const {
  return FecBlocks[static_cast<size_t>(ecLevel.ordinal())];
}

// The modules left unset are the ones that carry codewords. In version 1 the three corners take 81
// + 72 + 72 modules and the timing patterns 8, so 441 - 233 = 208 remain, exactly 26 codewords of
// 8 bits. In version 2 one alignment pattern takes 25 more and 359 remain: 44 codewords and 7
// spare bits.
TBitMatrix TVersion::buildFunctionPattern() const {
  const int dimension = DimensionForVersion();
  TBitMatrix bitMatrix(dimension, dimension);

  // Finder patterns with their separators and the format information.
  bitMatrix.setRegion(0, 0, 9, 9);
  // Regions are given as left, top, width and height. A finder pattern is 7 modules wide and its
  // separator 1. The ninth row or column holds format information, which this corner has only
  // below and the bottom-left one only to its right.
  bitMatrix.setRegion(dimension - 8, 0, 8, 9);
  bitMatrix.setRegion(0, dimension - 8, 9, 8);

  // Alignment patterns, except where they would overlap a finder pattern.
  const auto &centres = FalignmentPatternCenters;
  // Version 1 has no centres, so the loops do not run and max - 1 is not evaluated.
  const size_t max = centres.size();
  for (size_t x = 0; x < max; ++x) {
    // A pattern is 5 x 5 around its centre, so it starts 2 modules before it.
    const int row = centres[x] - 2;
    for (size_t y = 0; y < max; ++y) {
      // The three skipped pairs are the top-left, top-right and bottom-left corners; the
      // bottom-right corner has no finder pattern and keeps its alignment pattern. Version 7 has 3
      // centres, so 9 pairs leave 6 patterns, and version 2 is left with one at (18, 18).
      if ((x == 0 && (y == 0 || y == max - 1)) || (x == max - 1 && y == 0))
        continue;
      bitMatrix.setRegion(centres[y] - 2, row, 5, 5);
    }
  }

  // Timing patterns.
  bitMatrix.setRegion(6, 9, 1, dimension - 17);
  // The corner regions already cover module 8 and everything from dimension - 8 on, so the timing
  // strips only fill 9 to dimension - 9. In version 1 that is 9 to 12.
  bitMatrix.setRegion(9, 6, dimension - 17, 1);

  // Version information blocks.
  if (FversionNumber > 6) {
    // These blocks must cover the same modules that versionInformationModule addresses: in version
    // 7, columns 34 to 36 of rows 0 to 5, and the mirror image of that. If they did not, version
    // bits would be taken for data.
    bitMatrix.setRegion(dimension - 11, 0, 3, 6);
    bitMatrix.setRegion(0, dimension - 11, 6, 3);
  }
  return bitMatrix;
}

} // namespace ruvqr::QrCode::Internal
