// Bit matrix: layout, bounds, regions, corner bits, rows, rotation, text.
#include "Common/BitMatrix.h"
#include "Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ruvqr {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The first row fixes the width, so the list needs at least one row. A '*' sets its bit and every
// other character clears it.
TBitMatrix fromPicture(const std::vector<std::string> &rows) {
  TBitMatrix m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      m.setBit(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '*');
  return m;
}

TEST(BitMatrix, ConstructionRejectsEmptySizes) {
  // Zero and negative sizes are tried for each dimension in turn, with the other one valid.
  for (const auto &[w, h] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 5}, {5, -3}}) {
    try {
      TBitMatrix m(w, h);
      FAIL() << w << "x" << h;
    } catch (const EArgumentException &e) {
      EXPECT_STREQ(e.what(), "Both dimensions must be greater than 0");
    }
  }
  // The one-argument form builds a square, so 0 is refused for both sides at once.
  EXPECT_THROW(TBitMatrix(0), EArgumentException);
  const TBitMatrix square(7);
  EXPECT_EQ(square.width(), 7);
  EXPECT_EQ(square.height(), 7);
}

TEST(BitMatrix, WordLayout) {
  // With 33 columns a row just spills into a second 32-bit word. Bit (32,1) is therefore bit 0 of
  // word 1 * 2 + 1 = 3, which reads as 1.
  TBitMatrix m(33, 2);
  EXPECT_EQ(m.rowSize(), 2);
  m.setBit(32, 1, true);
  EXPECT_EQ(m.Bits()[3], 1U);
  // The lowest bit of a word is its leftmost column, so column 1 gives the value 2.
  m.setBit(1, 0, true);
  EXPECT_EQ(m.Bits()[0], 2U);
  EXPECT_TRUE(m.Matrix(32, 1));
  m.setBit(32, 1, false);
  EXPECT_EQ(m.Bits()[3], 0U);
  m.flip(32, 1);
  EXPECT_TRUE(m.getBit(32, 1));
  m.flip(32, 1);
  EXPECT_FALSE(m.getBit(32, 1));
}

TEST(BitMatrix, OutsideReadsFalseAndWritesNothing) {
  TBitMatrix m(10, 4);
  // With every inside bit set, a false from outside can't be mistaken for a clear bit.
  m.setRegion(0, 0, 10, 4);
  for (const auto &[x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {10, 0}, {0, -1}, {0, 4}})
    EXPECT_FALSE(m.getBit(x, y)) << x << "," << y;
  TBitMatrix clear(10, 4);
  // Column 10 still falls inside the 32-bit word of row 0, so an unchecked write would leave a
  // stray bit there.
  clear.setBit(10, 0, true);
  clear.setBit(-1, 2, true);
  clear.flip(3, 4);
  EXPECT_THAT(clear.getTopLeftOnBit(), IsEmpty());
}

TEST(BitMatrix, SetRegion) {
  TBitMatrix m(40, 3);
  m.setRegion(0, 0, 40, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_TRUE(m.getBit(x, y));

  TBitMatrix part(40, 3);
  // Columns 30 to 34 straddle the word boundary: two bits go into the first word and three into
  // the second.
  part.setRegion(30, 1, 5, 1);
  EXPECT_EQ(part.ToString(), std::string(40, '.') + "\r\n" + std::string(30, '.') +
                                 std::string(5, '*') + std::string(5, '.') + "\r\n" +
                                 std::string(40, '.') + "\r\n");

  struct Bad {
    int left, top, width, height;
    const char *message;
  };
  // The last case has 1 + 2147483647, which doesn't fit a 32-bit int, so the bounds check must
  // still refuse it.
  for (const Bad &bad : {Bad{-1, 0, 1, 1, "Left and top must be non-negative"},
                         Bad{0, -1, 1, 1, "Left and top must be non-negative"},
                         Bad{0, 0, 0, 1, "Height and width must be at least 1"},
                         Bad{0, 0, 1, 0, "Height and width must be at least 1"},
                         Bad{0, 0, 41, 3, "The region must fit inside the matrix"},
                         Bad{0, 1, 40, 3, "The region must fit inside the matrix"},
                         Bad{1, 0, 2147483647, 1, "The region must fit inside the matrix"}}) {
    try {
      m.setRegion(bad.left, bad.top, bad.width, bad.height);
      FAIL() << bad.message;
    } catch (const EArgumentException &e) {
      EXPECT_STREQ(e.what(), bad.message);
    }
  }
}

TEST(BitMatrix, CornerBitsAndEnclosingRectangle) {
  TBitMatrix m(70, 5);
  EXPECT_THAT(m.getTopLeftOnBit(), IsEmpty());
  EXPECT_THAT(m.getBottomRightOnBit(), IsEmpty());
  EXPECT_THAT(m.getEnclosingRectangle(), IsEmpty());
  // The rows are chosen so that the corner bits are not the extreme columns: column 3 is further
  // left than 40 but lies lower, and column 65 is further right than 50 but lies higher.
  m.setBit(40, 1, true);
  m.setBit(65, 1, true);
  m.setBit(3, 3, true);
  m.setBit(50, 3, true);
  EXPECT_THAT(m.getTopLeftOnBit(), ElementsAre(40, 1));
  EXPECT_THAT(m.getBottomRightOnBit(), ElementsAre(50, 3));
  EXPECT_THAT(m.getEnclosingRectangle(), ElementsAre(3, 1, 62, 2));
}

TEST(BitMatrix, RowsRoundTrip) {
  TBitMatrix m(45, 3);
  m.setBit(0, 1, true);
  m.setBit(44, 1, true);
  // A null row makes getRow supply one. Its size may exceed the matrix width, hence the "at least"
  // check below.
  auto row = m.getRow(1, nullptr);
  ASSERT_GE(row->Size(), 45);
  EXPECT_TRUE(row->GetBit(0));
  EXPECT_TRUE(row->GetBit(44));
  EXPECT_EQ(row->getNextSet(1), 44);
  // A long enough row is cleared and reused.
  const auto reused = m.getRow(0, row);
  EXPECT_EQ(reused, row);
  // Row 0 is empty, and a search that finds nothing returns the row's size.
  EXPECT_EQ(reused->getNextSet(0), reused->Size());
  // The earlier row object now holds row 0, so row 1 has to be read again.
  m.setRow(2, *m.getRow(1, nullptr));
  EXPECT_TRUE(m.getBit(44, 2));
  EXPECT_TRUE(m.getBit(0, 2));
}

TEST(BitMatrix, Rotate180TurnsThePicture) {
  // Bit (x, y) must move to (width - 1 - x, height - 1 - y). The cases cover an even and an odd
  // number of rows, and a 37-column row where the bit moves from column 0 to column 36, into
  // another word.
  for (const auto &[before, after] :
       std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {{"*..", "..."}, {"...", "..*"}},
           {{"**.", "...", ".*."}, {".*.", "...", ".**"}},
           {{std::string("*") + std::string(36, '.'), std::string(37, '.')},
            {std::string(37, '.'), std::string(36, '.') + "*"}}}) {
    TBitMatrix m = fromPicture(before);
    m.Rotate180();
    EXPECT_EQ(m, fromPicture(after)) << m.ToString();
  }
}

TEST(BitMatrix, CloneEqualsAndHash) {
  TBitMatrix m(12, 9);
  m.setBit(5, 5, true);
  const TBitMatrix copy = m.Clone();
  EXPECT_TRUE(copy.Equals(m));
  EXPECT_EQ(copy.GetHashCode(), m.GetHashCode());
  // Changing the original after cloning shows that the copy has its own bits.
  m.flip(5, 5);
  EXPECT_FALSE(copy.Equals(m));
  EXPECT_TRUE(copy.getBit(5, 5));
  EXPECT_FALSE(TBitMatrix(12, 9).Equals(TBitMatrix(9, 12)));
}

TEST(BitMatrix, TextPictureAndBitmap) {
  const TBitMatrix m = fromPicture({"*.", ".*"});
  EXPECT_EQ(m.ToString(), "*.\r\n.*\r\n");
  try {
    m.ToBitmap();
    FAIL();
  } catch (const ENotImplemented &e) {
    EXPECT_STREQ(e.what(), "Converting to bitmap is not implemented yet!");
  }
}

} // namespace
} // namespace ruvqr
