#pragma once
// Raw bytes, and the ordered list of the byte-mode segments of a symbol.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr {

using TBytes = std::vector<std::uint8_t>;

// The raw bytes of each byte-mode segment of a symbol, in reading order.
// Shared by reference (a decoder result and a result's BYTE_SEGMENTS metadata
// may hold the same list).
class IByteSegments {
public:
  int Count() const { return static_cast<int>(FList.size()); }
  // Removes every array and releases the storage (count and capacity 0).
  void Clear();
  int Capacity() const { return static_cast<int>(FList.capacity()); }
  // Cuts the list to n entries when it holds more, then reserves exactly n
  // slots. A negative n counts as 0.
  void SetCapacity(int n);
  // Appends one array and returns its index.
  int Add(TBytes bytes);

  // Array i (0 <= i < Count()); raises EArgumentException outside that range.
  const TBytes &Item(int i) const;
  const std::vector<TBytes> &Items() const { return FList; }

private:
  std::vector<TBytes> FList;
};

using TByteSegments = IByteSegments;

std::shared_ptr<IByteSegments> CreateByteSegments();

} // namespace ruvqr
