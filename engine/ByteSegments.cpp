/*
 * Keeps an ordered list of byte arrays with explicit control over its storage. Arrays are moved in
 * and moved again when the storage is rebuilt, and their order and indexes stay the same unless
 * the list is cut.
 */
#include "ByteSegments.h"

#include "Exceptions.h"

#include <algorithm>

namespace ruvqr {

void IByteSegments::Clear() {
  // Swapping with an empty temporary hands the old storage to it for release; clear() on the
  // vector would keep the capacity.
  std::vector<TBytes>().swap(FList);
}

void IByteSegments::SetCapacity(int n) {
  const auto wanted = static_cast<std::size_t>(std::max(n, 0));
  if (wanted < FList.size())
    FList.resize(wanted);
  // A fresh vector reserves exactly the slots asked for.
  std::vector<TBytes> resized;
  resized.reserve(wanted);
  std::move(FList.begin(), FList.end(), std::back_inserter(resized));
  FList.swap(resized);
}

int IByteSegments::Add(TBytes bytes) {
  FList.push_back(std::move(bytes));
  return static_cast<int>(FList.size()) - 1;
}

// The reference points into the list, so adding, clearing or changing the capacity can invalidate
// it.
const TBytes &IByteSegments::Item(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= FList.size())
    throw EArgumentException("Index out of range.");
  return FList[static_cast<std::size_t>(i)];
}

std::shared_ptr<IByteSegments> CreateByteSegments() {
  return std::make_shared<IByteSegments>();
}

} // namespace ruvqr
