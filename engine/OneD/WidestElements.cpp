/*
 * Ranks the elements of one kind by width, requires a clear gap between the last wide and the
 * first narrow one, and packs the wide positions into a mask.
 */
#include "OneD/WidestElements.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ruvqr::OneD {

int widestElements(std::span<const int> widths, int stride, int count, int wide) {
  constexpr int MAX_ELEMENTS = 16;
  // Keeps both ranks compared below, wide - 1 and wide, inside the group.
  if (wide < 1 || wide >= count || count > MAX_ELEMENTS || stride < 1 ||
      static_cast<std::size_t>((count - 1) * stride) >= widths.size())
    return -1;
  std::array<int, MAX_ELEMENTS> order{};
  for (int k = 0; k < count; ++k)
    order[static_cast<std::size_t>(k)] = k;
  const auto widthOf = [&](int k) { return widths[static_cast<std::size_t>(k * stride)]; };
  // Widest first; equal widths keep their order, so the mask is the same
  // for the same widths.
  std::stable_sort(order.begin(), order.begin() + count,
                   [&](int a, int b) { return widthOf(a) > widthOf(b); });
  const int narrowestWide = widthOf(order[static_cast<std::size_t>(wide - 1)]);
  const int widestNarrow = widthOf(order[static_cast<std::size_t>(wide)]);
  if (static_cast<float>(widestNarrow) > WIDEST_ELEMENTS_MARGIN * static_cast<float>(narrowestWide))
    return -1;
  int mask = 0;
  // Widths 2, 5, 2, 2, 6 with two wide: elements 4 and 1 rank first, 2 is within 0.7 * 5, and bits
  // 0 and 3 give 9.
  for (int k = 0; k < wide; ++k)
    mask |= 1 << (count - 1 - order[static_cast<std::size_t>(k)]);
  return mask;
}

} // namespace ruvqr::OneD
