#pragma once
// The one place where symbology readers are created.

#include "BarcodeFormat.h"
#include "DecodeHintType.h"
#include "Reader.h"

#include <functional>
#include <memory>

namespace ruvqr {

// A new reader for the format, configured from `hints` where the reader is
// (Code 39: ASSUME_CODE_39_CHECK_DIGIT, USE_CODE_39_EXTENDED_MODE); nullptr
// for a format that has no reader (yet).
std::shared_ptr<IReader> CreateReader(TBarcodeFormat format, const TDecodeHints *hints);

// How a multi-format reader obtains its readers; CreateReader by default.
using TReaderFactory =
    std::function<std::shared_ptr<IReader>(TBarcodeFormat, const TDecodeHints *)>;

} // namespace ruvqr
