#pragma once
// A row of 0-or-1 bytes (one per pixel, as vectorized comparisons leave
// them) packed into bit words: bit x % 32 of word x / 32.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ruvqr {

// Packs flags[0 .. count) into `words` (at least count bits), whose other
// bits are cleared.
inline void packFlags(const std::uint8_t *flags, int count, std::vector<std::uint32_t> &words) {
  std::fill(words.begin(), words.end(), 0U);
  // Eight bytes to eight bits: the multiplier moves byte i's low bit to bit
  // 56 + i, and no two of the partial products meet.
  constexpr std::uint64_t gather = 0x0102040810204080ULL;
  const int groups = std::endian::native == std::endian::little ? count / 8 : 0;
  for (int g = 0; g < groups; ++g) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, flags + static_cast<std::size_t>(g) * 8, sizeof eight);
    words[static_cast<std::size_t>(g) >> 2] |= static_cast<std::uint32_t>((eight * gather) >> 56)
                                               << ((g & 3) * 8);
  }
  for (int x = groups * 8; x < count; ++x)
    words[static_cast<std::size_t>(x) >> 5] |= static_cast<std::uint32_t>(flags[x] & 1U) << (x & 31);
}

} // namespace ruvqr
