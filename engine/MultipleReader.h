#pragma once
// Readers that can report every symbol of one image, not only the first.
//
// A reader implements this beside IReader. The multi-format reader asks each
// of its readers for all their symbols through this interface and falls back
// to IReader::decode (at most one symbol) for readers that do not offer it.

#include "BinaryBitmap.h"
#include "DecodeHintType.h"
#include "ReadResult.h"
#include "Reader.h"

#include <memory>
#include <vector>

namespace ruvqr {

using TReadResults = std::vector<std::unique_ptr<TReadResult>>;

class IMultipleReader {
public:
  virtual ~IMultipleReader() = default;

  // Every distinct symbol this reader finds in the image, each with the
  // points that outline it, in no particular order; empty when none. Hints
  // as for IReader::decode (nullptr = none). A decoding error that the
  // single-symbol decode lets pass ("Format exception") does not lose the
  // other symbols: the reader goes on and raises the first such error only
  // when it found nothing (see TDeferredError).
  virtual TReadResults decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) = 0;
  // Only what the attempts of `pass` find (see TReadPass); decodeMultiple
  // gives every pass's symbols. The default: all of it is the plain pass.
  virtual TReadResults decodeMultiplePass(TBinaryBitmap &image, const TDecodeHints *hints,
                                          TReadPass pass) {
    return pass == TReadPass::Plain ? decodeMultiple(image, hints) : TReadResults{};
  }
};

} // namespace ruvqr
