#pragma once
// The interface every symbology reader implements.
//
// A reader that overrides decode(image, hints) should add
// `using IReader::decode;` so that the one-argument form stays visible.

#include "BinaryBitmap.h"
#include "DecodeHintType.h"
#include "ReadResult.h"

#include <memory>

namespace ruvqr {

class IReader {
public:
  virtual ~IReader() = default;

  // A new result owned by the caller, or nullptr when nothing was found.
  virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap &image) {
    return decode(image, nullptr);
  }
  // The same, steered by hints (nullptr = no hints).
  virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) = 0;
  // Clears any state kept from an earlier call.
  virtual void reset() = 0;
};

} // namespace ruvqr
