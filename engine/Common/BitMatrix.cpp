/*
 * Keeps a grid of bits as rows of 32-bit words in one array, each row starting on a new word. A
 * point (x, y) lives in word y * FrowSize + x / 32, at bit x mod 32. Searches skip zero words and
 * find the exact column by counting zero bits, so they depend on the unused bits at the end of
 * each row staying 0. Rows leave and enter as bit arrays through getRow() and setRow(), and the
 * half-turn is built on these two.
 */
#include "Common/BitMatrix.h"

#include "Exceptions.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace ruvqr::Common {

TBitMatrix::TBitMatrix(int width, int height) {
  if (width < 1 || height < 1)
    throw EArgumentException("Both dimensions must be greater than 0");
  Fwidth = width;
  Fheight = height;
  FrowSize = (width - 1) / 32 + 1; // (width + 31) / 32 without overflow
  Fbits.assign(static_cast<std::size_t>(FrowSize) * static_cast<std::size_t>(height), 0U);
}

TBitMatrix::TBitMatrix(int dimension) : TBitMatrix(dimension, dimension) {}

void TBitMatrix::flip(int x, int y) {
  if (x < 0 || y < 0 || x >= Fwidth || y >= Fheight)
    return;
  // With two words per row, the point (35, 2) is bit 3 of word 5.
  Fbits[static_cast<std::size_t>(y) * FrowSize + (static_cast<unsigned>(x) >> 5)] ^= 1U << (x & 31);
}

void TBitMatrix::clear() {
  std::fill(Fbits.begin(), Fbits.end(), 0U);
}

void TBitMatrix::setRegion(int left, int top, int width, int height) {
  if (top < 0 || left < 0)
    throw EArgumentException("Left and top must be non-negative");
  if (height < 1 || width < 1)
    throw EArgumentException("Height and width must be at least 1");
  // Compared in 64 bits so that huge sizes cannot wrap around.
  if (static_cast<long long>(top) + height > Fheight ||
      static_cast<long long>(left) + width > Fwidth)
    throw EArgumentException("The region must fit inside the matrix");
  // The checks above guarantee that these sums fit in an int and that the loops stay inside the
  // storage.
  const int right = left + width;
  const int bottom = top + height;
  for (int y = top; y < bottom; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * FrowSize;
    for (int x = left; x < right; ++x)
      Fbits[offset + (static_cast<unsigned>(x) >> 5)] |= 1U << (x & 31);
  }
}

std::vector<int> TBitMatrix::getTopLeftOnBit() const {
  // Words are stored row by row, so the first non-zero one belongs to the topmost row with a set
  // bit. The result is the leftmost bit of that row, which need not be the leftmost of the matrix.
  // An empty vector means that no bit is set.
  const auto it = std::find_if(Fbits.begin(), Fbits.end(), [](std::uint32_t w) { return w != 0; });
  if (it == Fbits.end())
    return {};
  const auto index = static_cast<int>(it - Fbits.begin());
  const int y = index / FrowSize;
  const int x = (index % FrowSize) * 32 + std::countr_zero(*it);
  return {x, y};
}

std::vector<int> TBitMatrix::getBottomRightOnBit() const {
  const auto it =
      std::find_if(Fbits.rbegin(), Fbits.rend(), [](std::uint32_t w) { return w != 0; });
  if (it == Fbits.rend())
    return {};
  // The reverse iterator is turned back into a forward index: a hit in the very last word gives
  // the full count minus 1.
  const auto index = static_cast<int>(Fbits.rend() - it) - 1;
  const int y = index / FrowSize;
  // Leading zeros are counted from bit 31, so a word of 0x10 has 27 of them and yields column 4
  // within the word.
  const int x = (index % FrowSize) * 32 + 31 - std::countl_zero(*it);
  return {x, y};
}

std::vector<int> TBitMatrix::getEnclosingRectangle() const {
  int left = std::numeric_limits<int>::max();
  int top = std::numeric_limits<int>::max();
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < Fheight; ++y) {
    for (int x32 = 0; x32 < FrowSize; ++x32) {
      const std::uint32_t word = Fbits[static_cast<std::size_t>(y) * FrowSize + x32];
      if (word == 0)
        continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // Each non-zero word offers its lowest bit for the left edge and its highest for the right
      // one, so single bits need no loop.
      left = std::min(left, x32 * 32 + std::countr_zero(word));
      right = std::max(right, x32 * 32 + 31 - std::countl_zero(word));
    }
  }
  // right keeps its start value of -1 only when every word was zero.
  if (right < 0)
    return {};
  return {left, top, right - left, bottom - top};
}

std::shared_ptr<IBitArray> TBitMatrix::getRow(int y, std::shared_ptr<IBitArray> row) const {
  // A row that is long enough is reused, otherwise a new one is made, so callers must go on with
  // the returned pointer. Clearing matters for a longer row, whose words past the matrix width are
  // not overwritten below, and for a y outside the matrix, which yields a blank row.
  if (!row || row->Size() < Fwidth)
    row = std::make_shared<IBitArray>(Fwidth);
  else
    row->clear();
  if (y < 0 || y >= Fheight)
    return row;
  const std::size_t offset = static_cast<std::size_t>(y) * FrowSize;
  for (int x = 0; x < FrowSize; ++x)
    row->setBulk(x * 32, Fbits[offset + x]);
  return row;
}

void TBitMatrix::setRow(int y, const IBitArray &row) {
  if (y < 0 || y >= Fheight)
    return;
  // A shorter row is filled up with zeros. Whole words are copied, so the last one is then masked:
  // for width 40 the mask is 0xFF. A width that is a multiple of 32 must skip the mask, because it
  // would come out as 0 and wipe the word.
  const auto &words = row.Bits();
  const std::size_t offset = static_cast<std::size_t>(y) * FrowSize;
  for (int x = 0; x < FrowSize; ++x)
    Fbits[offset + x] = static_cast<std::size_t>(x) < words.size() ? words[x] : 0U;
  // Bits beyond the width are not part of the matrix.
  if ((Fwidth & 31) != 0)
    Fbits[offset + FrowSize - 1] &= (1U << (Fwidth & 31)) - 1U;
}

void TBitMatrix::Rotate180() {
  // Both buffers have exactly the matrix width, so Reverse() sends column x to width - 1 - x; a
  // longer array would shift the columns.
  auto topRow = std::make_shared<IBitArray>(Fwidth);
  auto bottomRow = std::make_shared<IBitArray>(Fwidth);
  for (int i = 0; i < (Fheight + 1) / 2; ++i) {
    // Both rows are read before either is written, since each goes to the other's place. With
    // height 5 the last step has i = 2 for both, and the middle row is simply written back
    // reversed twice over.
    topRow = getRow(i, topRow);
    bottomRow = getRow(Fheight - 1 - i, bottomRow);
    topRow->Reverse();
    bottomRow->Reverse();
    setRow(i, *bottomRow);
    setRow(Fheight - 1 - i, *topRow);
  }
}

bool TBitMatrix::Equals(const TBitMatrix &other) const {
  // Words are compared whole, so bits beyond the width would count as a difference if they were
  // set.
  return Fwidth == other.Fwidth && Fheight == other.Fheight && FrowSize == other.FrowSize &&
         Fbits == other.Fbits;
}

std::int32_t TBitMatrix::GetHashCode() const {
  // Unsigned arithmetic lets the products wrap around, where signed overflow would be undefined.
  // Equal matrices give equal hashes.
  std::uint32_t hash = static_cast<std::uint32_t>(Fwidth);
  hash = 31U * hash + static_cast<std::uint32_t>(Fwidth);
  hash = 31U * hash + static_cast<std::uint32_t>(Fheight);
  hash = 31U * hash + static_cast<std::uint32_t>(FrowSize);
  for (const std::uint32_t word : Fbits)
    hash = 31U * hash + word;
  return static_cast<std::int32_t>(hash);
}

std::string TBitMatrix::ToString() const {
  std::string text;
  // The extra 2 per row is the room for the line break.
  text.reserve(static_cast<std::size_t>(Fheight) * (static_cast<std::size_t>(Fwidth) + 2));
  for (int y = 0; y < Fheight; ++y) {
    for (int x = 0; x < Fwidth; ++x)
      text += getBit(x, y) ? '*' : '.';
    text += "\r\n";
  }
  return text;
}

void TBitMatrix::ToBitmap() const {
  throw ENotImplemented("Converting to bitmap is not implemented yet!");
}

} // namespace ruvqr::Common
