#pragma once
// Helpers shared by the UPC/EAN tests: scanning a bitmap through
// TScanManager with the hints under test, reading metadata, and building
// bit rows from module strings.

#include "Bitmap.h"
#include "Common/BitArray.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "SymbolEncoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace upcean {

struct TScanSetup {
  ruvqr::TBarcodeFormat format = ruvqr::TBarcodeFormat::NONE;
  // POSSIBLE_FORMATS beside `format` (empty: none stored).
  std::vector<ruvqr::TBarcodeFormat> formats;
  bool tryHarder = true;
  bool withoutRotation = true; // the window's pair of hints by default
  std::optional<std::vector<std::int32_t>> allowedExtensions;
  ruvqr::TResultPointCallback callback;
};

inline std::unique_ptr<ruvqr::TReadResult> Scan(ruvqr::TBitmap image,
                                                const TScanSetup &setup = {}) {
  using namespace ruvqr;
  auto hints = std::make_unique<TDecodeHints>();
  if (setup.tryHarder)
    (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  if (setup.withoutRotation)
    (*hints)[TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION] = std::monostate{};
  if (!setup.formats.empty())
    (*hints)[TDecodeHintType::POSSIBLE_FORMATS] = setup.formats;
  if (setup.allowedExtensions)
    (*hints)[TDecodeHintType::ALLOWED_EAN_EXTENSIONS] = *setup.allowedExtensions;
  TScanManager manager(setup.format, std::move(hints));
  if (setup.callback)
    manager.setOnResultPoint(setup.callback);
  return manager.Scan(image);
}

// The UPC/EAN formats only.
inline std::vector<ruvqr::TBarcodeFormat> UpcEanFormats() {
  using ruvqr::TBarcodeFormat;
  return {TBarcodeFormat::EAN_13, TBarcodeFormat::EAN_8, TBarcodeFormat::UPC_A,
          TBarcodeFormat::UPC_E};
}

inline std::string StringMeta(const ruvqr::TReadResult &r, ruvqr::TResultMetadataType type) {
  const ruvqr::TResultMetaData *m = r.ResultMetaData();
  if (!m)
    return "<none>";
  const auto value = std::dynamic_pointer_cast<ruvqr::IStringMetadata>(m->Get(type));
  return value ? value->Value() : std::string("<none>");
}

inline int IntMeta(const ruvqr::TReadResult &r, ruvqr::TResultMetadataType type) {
  const ruvqr::TResultMetaData *m = r.ResultMetaData();
  if (!m)
    return -999;
  const auto value = std::dynamic_pointer_cast<ruvqr::IIntegerMetadata>(m->Get(type));
  return value ? value->Value() : -999;
}

// A row of bits from a module string ('#' or '1' black), each module
// `moduleWidth` bits wide, with `left` and `right` white bits around it.
inline std::shared_ptr<ruvqr::IBitArray> RowFromModules(const std::string &modules, int left,
                                                        int right, int moduleWidth = 1) {
  const int size = left + static_cast<int>(modules.size()) * moduleWidth + right;
  auto row = ruvqr::TBitArrayHelpers::CreateBitArray(size);
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == '#' || modules[i] == '1')
      for (int k = 0; k < moduleWidth; ++k)
        row->SetBit(left + static_cast<int>(i) * moduleWidth + k, true);
  return row;
}

// The modules of a linear symbol's first row as a string of '#' and '.'.
inline std::string ModuleString(ruvqr::testsupport::TSymbology symbology, const std::string &text,
                                const ruvqr::testsupport::TEncodeOptions &options = {}) {
  const auto grid = ruvqr::testsupport::EncodeSymbol(symbology, text, options);
  std::string s;
  for (int x = 0; x < grid.Width(); ++x)
    s += grid.Get(x, 0) ? '#' : '.';
  return s;
}

} // namespace upcean
