#pragma once
// Shared by the linear-reader tests: render a symbol with libzint and decode
// it through TScanManager the way the window and the CLI do.

#include "CameraFrame.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::onedtest {

using testsupport::TEncodeOptions;
using testsupport::TRenderOptions;
using testsupport::TSymbology;

// A hint dictionary holding `flags` (presence hints), plus ALLOWED_LENGTHS
// when `lengths` is given.
inline std::unique_ptr<TDecodeHints> MakeHints(std::initializer_list<TDecodeHintType> flags,
                                               const std::vector<int> *lengths = nullptr) {
  auto hints = std::make_unique<TDecodeHints>();
  for (const TDecodeHintType flag : flags)
    (*hints)[flag] = std::monostate{};
  if (lengths)
    (*hints)[TDecodeHintType::ALLOWED_LENGTHS] =
        std::vector<std::int32_t>(lengths->begin(), lengths->end());
  return hints;
}

// The window's hints.
inline std::unique_ptr<TDecodeHints> WindowHints() {
  return MakeHints({TDecodeHintType::TRY_HARDER, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION});
}

inline std::unique_ptr<TReadResult> ScanWith(TBitmap bitmap, std::unique_ptr<TDecodeHints> hints,
                                             TBarcodeFormat format = TBarcodeFormat::NONE) {
  TScanManager manager(format, std::move(hints));
  return manager.Scan(bitmap);
}

// Clean rendering: whole-pixel modules, white frame around the quiet zone.
inline TRenderOptions CleanRender(double moduleSize = 2.0) {
  TRenderOptions options;
  options.moduleSize = moduleSize;
  options.quietZone = 10;
  return options;
}

// The text of a result, or a marker for none.
inline std::string TextOf(const std::unique_ptr<TReadResult> &result) {
  return result ? result->text() : std::string("<none>");
}

inline int IntegerMetadata(const TReadResult &result, TResultMetadataType key, int absent = -1) {
  const TResultMetaData *meta = result.ResultMetaData();
  if (!meta)
    return absent;
  const auto value = std::dynamic_pointer_cast<IIntegerMetadata>(meta->Get(key));
  return value ? value->Value() : absent;
}

} // namespace ruvqr::onedtest
