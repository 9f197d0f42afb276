#pragma once
// Shared helpers of the QR decoding tests: module grids as bit matrices, a
// map from modules to codewords, and a scan through TScanManager.

#include "Common/BitMatrix.h"
#include "QrCode/Internal/BitMatrixParser.h"
#include "ReadResult.h"
#include "ScanManager.h"
#include "SymbolRenderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qrdecode {

using ruvqr::TBitMatrix;
using ruvqr::testsupport::TModuleGrid;

inline TBitMatrix ToMatrix(const TModuleGrid &grid) {
  TBitMatrix bits(grid.Width(), grid.Rows());
  for (int y = 0; y < grid.Rows(); ++y)
    for (int x = 0; x < grid.Width(); ++x)
      bits.setBit(x, y, grid.Get(x, y));
  return bits;
}

inline TBitMatrix Transposed(const TBitMatrix &m) {
  TBitMatrix t(m.height(), m.width());
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      t.setBit(y, x, m.getBit(x, y));
  return t;
}

inline ruvqr::TBytes ReadCodewords(TBitMatrix m) {
  auto parser = ruvqr::QrCode::Internal::TBitMatrixParser::createBitMatrixParser(m);
  return parser ? parser->readCodewords() : ruvqr::TBytes{};
}

// For every data module, the raw codeword index it belongs to (found by
// flipping the module and seeing which codeword changes).
struct TModulePos {
  int x, y;
  std::uint8_t bit; // the bit of the codeword the module carries
};
inline std::map<int, std::vector<TModulePos>> CodewordModules(const TBitMatrix &symbol) {
  const ruvqr::TBytes clean = ReadCodewords(symbol);
  std::map<int, std::vector<TModulePos>> map;
  for (int y = 0; y < symbol.height(); ++y)
    for (int x = 0; x < symbol.width(); ++x) {
      TBitMatrix copy = symbol.Clone();
      copy.flip(x, y);
      const ruvqr::TBytes changed = ReadCodewords(copy);
      if (changed.size() != clean.size())
        continue; // a format or version module
      for (size_t i = 0; i < clean.size(); ++i)
        if (clean[i] != changed[i]) {
          map[static_cast<int>(i)].push_back(
              {x, y, static_cast<std::uint8_t>(clean[i] ^ changed[i])});
          break;
        }
    }
  return map;
}

inline std::unique_ptr<ruvqr::TDecodeHints>
Hints(std::initializer_list<ruvqr::TDecodeHintType> on) {
  auto hints = std::make_unique<ruvqr::TDecodeHints>();
  for (const auto type : on)
    (*hints)[type] = std::monostate{};
  return hints;
}

// One scan with the QR reader only.
inline std::unique_ptr<ruvqr::TReadResult>
ScanQr(ruvqr::TBitmap bitmap, std::initializer_list<ruvqr::TDecodeHintType> on = {}) {
  ruvqr::TScanManager manager(ruvqr::TBarcodeFormat::QR_CODE, Hints(on));
  return manager.Scan(bitmap);
}

inline std::shared_ptr<ruvqr::IMetaData> Meta(const ruvqr::TReadResult &r,
                                              ruvqr::TResultMetadataType type) {
  return r.ResultMetaData() ? r.ResultMetaData()->Get(type) : nullptr;
}

} // namespace qrdecode
