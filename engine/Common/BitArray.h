#pragma once
// A row of bits: 32 bits to a word, least significant bit first. Black is a
// set bit. Held as std::shared_ptr<IBitArray>.

#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr::Common {

class TBitArrayImplementation {
public:
  // An empty array: size 0, one zero word.
  TBitArrayImplementation();
  // `size` unset bits (size >= 0).
  explicit TBitArrayImplementation(int size);

  // Bit i; false for an index outside 0 .. Size() - 1.
  bool GetBit(int i) const {
    return i >= 0 && i < Fsize && ((Fbits[static_cast<unsigned>(i) >> 5] >> (i & 31)) & 1U) != 0;
  }
  // Sets bit i when `value` is true; a false `value` leaves the bit as it is.
  // An index outside the array is ignored.
  void SetBit(int i, bool value) {
    if (value && i >= 0 && i < Fsize)
      Fbits[static_cast<unsigned>(i) >> 5] |= 1U << (i & 31);
  }
  // The word array itself: bit i is bit (i mod 32) of word (i div 32).
  const std::vector<std::uint32_t> &Bits() const { return Fbits; }
  std::vector<std::uint32_t> &Bits() { return Fbits; }
  int Size() const { return Fsize; }
  int SizeInBytes() const { return Fsize / 8 + ((Fsize & 7) != 0 ? 1 : 0); }

  // Index of the first set (unset) bit at or after `from`, or Size() when
  // there is none. A negative `from` counts as 0.
  int getNextSet(int from) const;
  int getNextUnset(int from) const;
  // Replaces word (i div 32) by `newBits`; ignored outside the array.
  void setBulk(int i, std::uint32_t newBits);
  // Sets bits start .. ending - 1. Raises EArgumentException "Start is greater
  // than end" when ending < start, and "Range must lie within the array"
  // when it reaches outside 0 .. Size().
  void setRange(int start, int ending);
  // Grows the array by one bit, set when `bit` is true.
  void appendBit(bool bit);
  // Reverses the order of the bits: bit i moves to Size() - 1 - i.
  void Reverse();
  // Unsets every bit.
  void clear();
  // True when every bit start .. ending - 1 equals `value`; an empty or
  // backwards range is true. A range reaching outside 0 .. Size() is false.
  bool isRange(int start, int ending, bool value) const;

private:
  std::vector<std::uint32_t> Fbits;
  int Fsize = 0;
};

using IBitArray = TBitArrayImplementation;

namespace TBitArrayHelpers {
// An empty array (size 0).
std::shared_ptr<IBitArray> CreateBitArray();
// `Size` unset bits; raises EArgumentException "size must be at least 1."
// when Size < 1.
std::shared_ptr<IBitArray> CreateBitArray(int Size);
} // namespace TBitArrayHelpers

} // namespace ruvqr::Common

namespace ruvqr {
using Common::IBitArray;
using Common::TBitArrayImplementation;
namespace TBitArrayHelpers = Common::TBitArrayHelpers;
} // namespace ruvqr
