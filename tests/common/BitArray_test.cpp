// Bit array: word layout, searching, ranges, reversing, growing.
#include "Common/BitArray.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ruvqr {
namespace {

// Checks the arrays made by TBitArrayHelpers both bit by bit and through the 32-bit words that
// Bits() exposes. Many tests use 40 bits, which leaves the second word partly filled, and place
// bits on either side of the border between words 31 and 32. Both searches return the array size
// when they find nothing, so getNextSet(0) equal to the size means that no bit is set. withBits
// turns on the listed positions of a new array; a position outside it would be dropped silently,
// because SetBit ignores it.
std::shared_ptr<IBitArray> withBits(int size, const std::vector<int> &set) {
  auto bits = TBitArrayHelpers::CreateBitArray(size);
  for (const int i : set)
    bits->SetBit(i, true);
  return bits;
}

TEST(BitArray, SizesAndWords) {
  // Without an argument the array has size 0 yet already owns one word. An explicit size of 0 is
  // refused below.
  const auto empty = TBitArrayHelpers::CreateBitArray();
  EXPECT_EQ(empty->Size(), 0);
  EXPECT_EQ(empty->Bits().size(), 1U);
  const auto forty = TBitArrayHelpers::CreateBitArray(40);
  // 40 bits take 32 + 8, so two words and five bytes, while 32 bits fit one word exactly with no
  // spare.
  EXPECT_EQ(forty->Bits().size(), 2U);
  EXPECT_EQ(forty->SizeInBytes(), 5);
  EXPECT_EQ(TBitArrayHelpers::CreateBitArray(32)->Bits().size(), 1U);
  for (const int bad : {0, -1}) {
    try {
      TBitArrayHelpers::CreateBitArray(bad);
      // FAIL returns from the test, so -1 is not tried if 0 was accepted.
      FAIL() << bad;
    } catch (const EArgumentException &e) {
      EXPECT_STREQ(e.what(), "size must be at least 1.");
    }
  }
}

TEST(BitArray, LayoutIsLeastSignificantBitFirst) {
  const auto bits = withBits(40, {0, 33});
  EXPECT_EQ(bits->Bits()[0], 1U);
  // Bit 33 is bit 1 of word 1, hence the value 2.
  EXPECT_EQ(bits->Bits()[1], 2U);
  // Clearing through SetBit is not possible: false leaves the bit alone.
  bits->SetBit(0, false);
  EXPECT_TRUE(bits->GetBit(0));
  // Out of range reads false and writes nothing.
  EXPECT_FALSE(bits->GetBit(-1));
  EXPECT_FALSE(bits->GetBit(40));
  bits->SetBit(40, true);
  bits->SetBit(-3, true);
  // A stray write of bit 40 would land at bit 8 of this word and make it 258.
  EXPECT_EQ(bits->Bits()[1], 2U);
}

struct NextCase {
  int size;
  std::vector<int> set;
  int from;
  // Both searches include the starting position itself and give size when there is no match.
  int nextSet;
  int nextUnset;
};

class BitArrayNext : public ::testing::TestWithParam<NextCase> {};

TEST_P(BitArrayNext, FindsTransitions) {
  const auto &c = GetParam();
  const auto bits = withBits(c.size, c.set);
  EXPECT_EQ(bits->getNextSet(c.from), c.nextSet);
  EXPECT_EQ(bits->getNextUnset(c.from), c.nextUnset);
}

// The rows start inside a word, on its last bit, at the size and below zero. From 35 with {33, 39}
// the set bit 33 lies behind the start, so 39 is found; from 31 with {31} the next unset bit is
// 32, in the following word; -7 acts like 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitArrayNext,
    ::testing::Values(NextCase{40, {}, 0, 40, 0}, NextCase{40, {33, 39}, 35, 39, 35},
                      NextCase{40, {31}, 0, 31, 0}, NextCase{40, {31}, 31, 31, 32},
                      NextCase{40, {0, 1, 2}, 0, 0, 3}, NextCase{40, {5}, 40, 40, 40},
                      NextCase{40, {5}, -7, 5, 0}, NextCase{64, {63}, 32, 63, 32},
                      NextCase{100, {99}, 33, 99, 33}),
    [](const ::testing::TestParamInfo<NextCase> &info) {
      // Test names may not contain a minus sign, so the row starting at -7 is called
      // Size40FromMinus7Set_5.
      const NextCase &c = info.param;
      std::string name = "Size" + std::to_string(c.size) + "From" +
                         (c.from < 0 ? "Minus" + std::to_string(-c.from) : std::to_string(c.from)) +
                         "Set";
      for (const int bit : c.set)
        name += "_" + std::to_string(bit);
      return name;
    });

TEST(BitArray, NextUnsetStopsAtTheSize) {
  // All 40 bits set: the unset bits of the last word beyond the size do not count.
  auto bits = TBitArrayHelpers::CreateBitArray(40);
  bits->setRange(0, 40);
  EXPECT_EQ(bits->getNextUnset(0), 40);
  EXPECT_EQ(bits->getNextUnset(39), 40);
}

TEST(BitArray, IsRange) {
  auto bits = TBitArrayHelpers::CreateBitArray(70);
  // An empty range counts as uniform for either value, even though the bits here are clear.
  EXPECT_TRUE(bits->isRange(5, 5, true));
  EXPECT_TRUE(bits->isRange(3, 10, false));
  EXPECT_TRUE(bits->isRange(10, 3, true)); // backwards counts as empty
  bits->SetBit(9, true);
  EXPECT_FALSE(bits->isRange(3, 10, false));
  // The end is exclusive: stopping at 9 leaves out the set bit 9, stopping at 10 includes it.
  EXPECT_TRUE(bits->isRange(3, 9, false));
  bits->setRange(20, 68);
  // Spans the end of word 0, all of word 1 and four bits of word 2. One more bit at either end
  // breaks it.
  EXPECT_TRUE(bits->isRange(20, 68, true));
  EXPECT_FALSE(bits->isRange(19, 68, true));
  EXPECT_FALSE(bits->isRange(20, 69, true));
  EXPECT_TRUE(bits->isRange(32, 64, true));
  // Ranges reaching outside the array are never uniform.
  EXPECT_FALSE(bits->isRange(-1, 3, false));
  EXPECT_FALSE(bits->isRange(60, 80, false));
}

TEST(BitArray, SetRangeChecksItsArguments) {
  auto bits = TBitArrayHelpers::CreateBitArray(40);
  try {
    bits->setRange(5, 4);
    FAIL();
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Start is greater than end");
  }
  // The end may equal the size, as in setRange(0, 40) above, but not exceed it.
  EXPECT_THROW(bits->setRange(30, 41), EArgumentException);
  bits->setRange(7, 7);
  EXPECT_EQ(bits->getNextSet(0), 40);
  bits->setRange(31, 33);
  // Bits 31 and 32 are set: the top bit of word 0 and the lowest of word 1.
  EXPECT_EQ(bits->Bits()[0], 0x80000000U);
  EXPECT_EQ(bits->Bits()[1], 1U);
}

TEST(BitArray, ReverseMovesEachBitToTheMirrorPosition) {
  auto bits = withBits(40, {0});
  bits->Reverse();
  EXPECT_TRUE(bits->GetBit(39));
  EXPECT_EQ(bits->getNextSet(0), 39);
  bits->Reverse();
  EXPECT_TRUE(bits->GetBit(0));
  // Starting at 1 shows that no copy of the bit was left at 39.
  EXPECT_EQ(bits->getNextSet(1), 40);

  // Random patterns over sizes around word boundaries.
  std::mt19937 random(7);
  for (const int size : {1, 5, 31, 32, 33, 63, 64, 65, 100, 128}) {
    auto a = TBitArrayHelpers::CreateBitArray(size);
    std::vector<bool> expected(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
      if (random() & 1U) {
        a->SetBit(i, true);
        // The mirror image is built separately while filling: with size 33, bit 0 is expected at
        // 32.
        expected[static_cast<std::size_t>(size - 1 - i)] = true;
      }
    // A copy taken before the first Reverse. Comparing whole words also covers the unused bits
    // past the size, which GetBit cannot show.
    const auto before = a->Bits();
    a->Reverse();
    for (int i = 0; i < size; ++i)
      ASSERT_EQ(a->GetBit(i), expected[static_cast<std::size_t>(i)]) << size << " " << i;
    a->Reverse();
    EXPECT_EQ(a->Bits(), before) << size;
  }
}

TEST(BitArray, AppendBitGrowsKeepingBits) {
  auto bits = TBitArrayHelpers::CreateBitArray();
  // Starts from size 0 and crosses the word borders at 32, 64 and 96. An appended false still
  // takes up a position.
  for (int i = 0; i < 100; ++i)
    bits->appendBit(i % 3 == 0);
  EXPECT_EQ(bits->Size(), 100);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(bits->GetBit(i), i % 3 == 0) << i;
}

TEST(BitArray, SetBulkAndClear) {
  auto bits = TBitArrayHelpers::CreateBitArray(64);
  // The first argument is a bit position, not a word number. The lowest set bit of 0xF0F0F0F0 is
  // 4, so the search finds 32 + 4 = 36.
  bits->setBulk(32, 0xF0F0F0F0U);
  EXPECT_EQ(bits->getNextSet(0), 36);
  bits->setBulk(64, 1U); // beyond the words: ignored
  bits->setBulk(-32, 1U);
  EXPECT_EQ(bits->Bits()[0], 0U);
  bits->clear();
  // clear resets the bits but keeps the size, so the search runs to 64.
  EXPECT_EQ(bits->getNextSet(0), 64);
}

} // namespace
} // namespace ruvqr
