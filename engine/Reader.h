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

// The parts of a reader's work on one image. The plain pass is its
// ordinary search; the retries are what it tries, at a higher cost, when
// that finds nothing (the image turned 90 degrees, rows binarized from their
// own edges, slanted lines); the last look is what it tries when no
// reader's retries found anything (linear readers: rows averaged over
// bands of rows where bars stand). A caller holding several readers gives
// every reader one pass before any reader the next.
enum class TReadPass { Plain, Retries, LastLook };

class IReader {
public:
  virtual ~IReader() = default;

  // A new result owned by the caller, or nullptr when nothing was found.
  virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap &image) {
    return decode(image, nullptr);
  }
  // The same, steered by hints (nullptr = no hints).
  virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) = 0;
  // Only the attempts of `pass`; decode(image, hints) is the plain pass
  // followed by the retries when the plain pass finds nothing. The default
  // suits readers without retries: the whole decode is the plain pass.
  virtual std::unique_ptr<TReadResult> decodePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                                  TReadPass pass) {
    return pass == TReadPass::Plain ? decode(image, hints) : nullptr;
  }
  // Clears any state kept from an earlier call.
  virtual void reset() = 0;
};

} // namespace ruvqr
