#pragma once
// A rectangle of bits (a binarised image, a sampled symbol, a function-pattern
// mask): rows of 32-bit words, least significant bit first. Black is a set
// bit. Bit (x, y) is bit (x mod 32) of word y * rowSize + x div 32.

#include "Common/BitArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::Common {

class TBitMatrix {
public:
  // An all-white matrix. Both raise EArgumentException "Both dimensions must
  // be greater than 0" for a width or height below 1.
  TBitMatrix(int width, int height);
  explicit TBitMatrix(int dimension);

  int width() const { return Fwidth; }
  int height() const { return Fheight; }
  int rowSize() const { return FrowSize; }

  // True when the bit is set; a position outside the matrix reads as false.
  bool getBit(int x, int y) const {
    if (x < 0 || y < 0 || x >= Fwidth || y >= Fheight)
      return false;
    return ((Fbits[static_cast<std::size_t>(y) * FrowSize + (static_cast<unsigned>(x) >> 5)] >>
             (x & 31)) &
            1U) != 0;
  }
  // Sets or clears the bit; a position outside the matrix is ignored.
  void setBit(int x, int y, bool value) {
    if (x < 0 || y < 0 || x >= Fwidth || y >= Fheight)
      return;
    const std::size_t offset =
        static_cast<std::size_t>(y) * FrowSize + (static_cast<unsigned>(x) >> 5);
    const std::uint32_t mask = 1U << (x & 31);
    if (value)
      Fbits[offset] |= mask;
    else
      Fbits[offset] &= ~mask;
  }
  // The indexed property: reads through getBit.
  bool Matrix(int x, int y) const { return getBit(x, y); }
  // Inverts the bit; a position outside the matrix is ignored.
  void flip(int x, int y);
  // Clears every bit.
  void clear();
  // Sets every bit of columns left .. left + width - 1, rows top ..
  // top + height - 1. Raises EArgumentException "Left and top must be
  // non-negative", "Height and width must be at least 1" or "The region must
  // fit inside the matrix".
  void setRegion(int left, int top, int width, int height);
  // [x, y] of the first (last) set bit in storage order; empty when none.
  std::vector<int> getTopLeftOnBit() const;
  std::vector<int> getBottomRightOnBit() const;
  // [left, top, right - left, bottom - top] of the set bits; empty when none.
  std::vector<int> getEnclosingRectangle() const;
  // Row y as a bit array: `row` is cleared and reused when it holds at least
  // width bits, otherwise a new array is made. A row outside the matrix
  // gives an all-clear array.
  std::shared_ptr<IBitArray> getRow(int y, std::shared_ptr<IBitArray> row) const;
  // Replaces row y by the first rowSize words of `row` (missing words count
  // as 0); a row outside the matrix is ignored.
  void setRow(int y, const IBitArray &row);
  // Turns the matrix by 180 degrees in place.
  void Rotate180();
  TBitMatrix Clone() const { return *this; }
  // Same width, height, row size and words.
  bool Equals(const TBitMatrix &other) const;
  bool operator==(const TBitMatrix &other) const { return Equals(other); }
  std::int32_t GetHashCode() const;
  // One line per row, "*" for a set and "." for an unset bit, each line
  // ended by "\r\n".
  std::string ToString() const;
  // Not supported: raises ENotImplemented "Converting to bitmap is not
  // implemented yet!".
  [[noreturn]] void ToBitmap() const;

  // The word array, row after row.
  const std::vector<std::uint32_t> &Bits() const { return Fbits; }

private:
  std::vector<std::uint32_t> Fbits;
  int Fheight = 0;
  int FrowSize = 0;
  int Fwidth = 0;
};

} // namespace ruvqr::Common

namespace ruvqr {
using Common::TBitMatrix;
} // namespace ruvqr
