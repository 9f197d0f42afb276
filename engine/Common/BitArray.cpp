/*
 * Stores bits in 32-bit words and works on whole words or masks instead of single bits where it
 * can. The size in bits is kept apart from the word storage, which holds at least one word and may
 * have spare ones after appending. Searches therefore clamp their answer to the size, and reversal
 * counts the words in use rather than those allocated. Range setting and range testing share one
 * walk that hands out a mask for each word touched.
 */
#include "Common/BitArray.h"

#include "Exceptions.h"

#include <algorithm>
#include <bit>

namespace ruvqr::Common {

namespace {

std::size_t wordsFor(int size) {
  // Sizes 0 and 32 both take one word, and 33 takes two.
  return size <= 0 ? 1 : (static_cast<std::size_t>(size) + 31) / 32;
}

// Bits first .. last (0 <= first <= last <= 31) of a word.
std::uint32_t rangeMask(int first, int last) {
  // For bits 3 to 5, upTo is 0x3F, and removing the low three bits leaves 0x38.
  const std::uint32_t upTo = last == 31 ? 0xFFFFFFFFU : (2U << last) - 1U;
  return upTo & ~((1U << first) - 1U);
}

// Calls visit(wordIndex, mask) for every word that bits start .. ending - 1
// (start < ending) touch, with the mask of the bits in that word; stops early
// when visit returns false. Returns false exactly when it stopped early.
template <class Visit> bool forEachWordMask(int start, int ending, Visit visit) {
  // For start 30 and ending 35 the visits are word 0 with bits 30 to 31 and word 1 with bits 0 to
  // 2. An empty range would produce a wrong mask, so callers deal with it first.
  const int last = ending - 1;
  const int firstWord = start >> 5;
  const int lastWord = last >> 5;
  for (int i = firstWord; i <= lastWord; ++i) {
    const int firstBit = i > firstWord ? 0 : start & 31;
    const int lastBit = i < lastWord ? 31 : last & 31;
    if (!visit(static_cast<std::size_t>(i), rangeMask(firstBit, lastBit)))
      return false;
  }
  return true;
}

std::uint32_t reverseWord(std::uint32_t x) {
  // Swaps neighbouring bits, then pairs, nibbles, bytes and halves. Bit 0 travels through
  // positions 1, 3, 7 and 15 to 31.
  x = ((x >> 1) & 0x55555555U) | ((x & 0x55555555U) << 1);
  x = ((x >> 2) & 0x33333333U) | ((x & 0x33333333U) << 2);
  x = ((x >> 4) & 0x0F0F0F0FU) | ((x & 0x0F0F0F0FU) << 4);
  x = ((x >> 8) & 0x00FF00FFU) | ((x & 0x00FF00FFU) << 8);
  return (x >> 16) | (x << 16);
}

} // namespace

TBitArrayImplementation::TBitArrayImplementation() : Fbits(1, 0U) {}

TBitArrayImplementation::TBitArrayImplementation(int size)
    : Fbits(wordsFor(size), 0U), Fsize(std::max(size, 0)) {}

int TBitArrayImplementation::getNextSet(int from) const {
  from = std::max(from, 0);
  if (from >= Fsize)
    return Fsize;
  std::size_t offset = static_cast<std::size_t>(from) >> 5;
  // Bits below the start are masked off in the first word only; from 34 this drops bits 0 and 1 of
  // word 1.
  std::uint32_t current = Fbits[offset] & ~((1U << (from & 31)) - 1U);
  while (current == 0) {
    if (++offset >= Fbits.size())
      return Fsize;
    current = Fbits[offset];
  }
  const int result = static_cast<int>(offset * 32) + std::countr_zero(current);
  // A word written by setBulk() may have bits set past the size, so the position found is limited
  // to it.
  return std::min(result, Fsize);
}

int TBitArrayImplementation::getNextUnset(int from) const {
  from = std::max(from, 0);
  if (from >= Fsize)
    return Fsize;
  std::size_t offset = static_cast<std::size_t>(from) >> 5;
  // Inverting turns the search for an unset bit into one for a set bit. Unused zero bits past the
  // end then look like hits: with 40 set bits, word 1 gives position 8, hence 40, which is the
  // size.
  std::uint32_t current = ~Fbits[offset] & ~((1U << (from & 31)) - 1U);
  while (current == 0) {
    if (++offset >= Fbits.size())
      return Fsize;
    current = ~Fbits[offset];
  }
  const int result = static_cast<int>(offset * 32) + std::countr_zero(current);
  return std::min(result, Fsize);
}

void TBitArrayImplementation::setBulk(int i, std::uint32_t newBits) {
  if (i < 0)
    return;
  // The check is against the stored words, not the size, and the word is taken over unmasked,
  // including bits past the size.
  const std::size_t word = static_cast<std::size_t>(i) >> 5;
  if (word < Fbits.size())
    Fbits[word] = newBits;
}

void TBitArrayImplementation::setRange(int start, int ending) {
  if (ending < start)
    throw EArgumentException("Start is greater than end");
  // Checked before the empty case, so an empty range at 50 in a 40-bit array raises here, while
  // isRange() accepts it.
  if (start < 0 || ending > Fsize)
    throw EArgumentException("Range must lie within the array");
  if (ending == start)
    return;
  forEachWordMask(start, ending, [this](std::size_t word, std::uint32_t mask) {
    Fbits[word] |= mask;
    return true;
  });
}

bool TBitArrayImplementation::isRange(int start, int ending, bool value) const {
  if (ending <= start)
    return true;
  if (start < 0 || ending > Fsize)
    return false;
  return forEachWordMask(start, ending, [this, value](std::size_t word, std::uint32_t mask) {
    return (Fbits[word] & mask) == (value ? mask : 0U);
  });
}

void TBitArrayImplementation::appendBit(bool bit) {
  // Growing by half, and by at least one word, keeps repeated appends cheap: the word count goes
  // 1, 2, 3, 4, 6, 9.
  if (Fbits.size() * 32 < static_cast<std::size_t>(Fsize) + 1)
    Fbits.resize(Fbits.size() + std::max<std::size_t>(1, Fbits.size() / 2), 0U);
  const int index = Fsize;
  // The size must grow first, since SetBit() ignores an index outside the array. SetBit() cannot
  // unset either, so a false bit relies on the new position already being 0.
  ++Fsize;
  SetBit(index, bit);
}

void TBitArrayImplementation::Reverse() {
  if (Fsize <= 0)
    return;
  std::vector<std::uint32_t> reversed(Fbits.size(), 0U);
  const int lastUsed = (Fsize - 1) >> 5;
  for (int i = 0; i <= lastUsed; ++i)
    reversed[static_cast<std::size_t>(lastUsed - i)] =
        reverseWord(Fbits[static_cast<std::size_t>(i)]);
  // The reversed bits start at bit k of word 0 when the size is not a
  // multiple of 32: shift the whole sequence down by k bits.
  const int k = 32 * (lastUsed + 1) - Fsize;
  // With 40 bits k is 24: bit 0 lands on bit 31 of word 1 and moves down to bit 7, which is index
  // 39. The loop runs upwards so that each word takes bits from a neighbour not yet shifted. When
  // k is 0 the step is skipped, as a shift by 32 is undefined.
  if (k != 0) {
    for (int i = 0; i < lastUsed; ++i)
      reversed[static_cast<std::size_t>(i)] =
          (reversed[static_cast<std::size_t>(i)] >> k) |
          (reversed[static_cast<std::size_t>(i + 1)] << (32 - k));
    reversed[static_cast<std::size_t>(lastUsed)] >>= k;
  }
  Fbits.swap(reversed);
}

void TBitArrayImplementation::clear() {
  std::fill(Fbits.begin(), Fbits.end(), 0U);
}

namespace TBitArrayHelpers {

std::shared_ptr<IBitArray> CreateBitArray() {
  return std::make_shared<IBitArray>();
}

std::shared_ptr<IBitArray> CreateBitArray(int Size) {
  if (Size < 1)
    throw EArgumentException("size must be at least 1.");
  return std::make_shared<IBitArray>(Size);
}

} // namespace TBitArrayHelpers

} // namespace ruvqr::Common
