#pragma once
// Shared helpers of the Data Matrix tests: grids as bit matrices, the
// codeword each module carries, and a scan through TScanManager.

#include "BarcodeFormat.h"
#include "BitMatrixConversion.h"
#include "Bitmap.h"
#include "Common/BitMatrix.h"
#include "Datamatrix/Internal/BitMatrixParser.h"
#include "DecodeHintType.h"
#include "ModuleGrid.h"
#include "ReadResult.h"
#include "ScanManager.h"

#include <map>
#include <memory>
#include <vector>

namespace dmtest {

using ruvqr::TBitMatrix;
using ruvqr::testsupport::TModuleGrid;

// The grid's modules, one bit each, without a quiet zone.
inline TBitMatrix ToMatrix(const TModuleGrid &grid) {
  return ruvqr::testsupport::ToBitMatrix(grid);
}

inline ruvqr::TBytes ReadCodewords(const TBitMatrix &symbol) {
  ruvqr::Datamatrix::Internal::TBitMatrixParser parser(symbol);
  return parser.readCodewords();
}

// For every codeword index, the symbol modules that carry it (found by
// flipping each module and seeing which codeword changes).
inline std::map<int, std::vector<std::pair<int, int>>> CodewordModules(const TBitMatrix &symbol) {
  const ruvqr::TBytes clean = ReadCodewords(symbol);
  std::map<int, std::vector<std::pair<int, int>>> map;
  for (int y = 0; y < symbol.height(); ++y)
    for (int x = 0; x < symbol.width(); ++x) {
      TBitMatrix copy = symbol.Clone();
      copy.flip(x, y);
      const ruvqr::TBytes changed = ReadCodewords(copy);
      for (size_t i = 0; i < clean.size() && i < changed.size(); ++i)
        if (clean[i] != changed[i])
          map[static_cast<int>(i)].emplace_back(x, y);
    }
  return map;
}

// Scans the bitmap with the Data Matrix reader alone (or all readers).
inline std::unique_ptr<ruvqr::TReadResult> ScanDm(ruvqr::TBitmap &bitmap, bool pure = false,
                                                  bool allReaders = false) {
  auto hints = std::make_unique<ruvqr::TDecodeHints>();
  if (pure)
    (*hints)[ruvqr::TDecodeHintType::PURE_BARCODE] = ruvqr::THintValue{};
  ruvqr::TScanManager manager(allReaders ? ruvqr::TBarcodeFormat::NONE
                                         : ruvqr::TBarcodeFormat::DATA_MATRIX,
                              std::move(hints));
  return manager.Scan(bitmap);
}

inline std::shared_ptr<ruvqr::IMetaData> Meta(const ruvqr::TReadResult &r,
                                              ruvqr::TResultMetadataType type) {
  const ruvqr::TResultMetaData *m = r.ResultMetaData();
  return m ? m->Get(type) : nullptr;
}

} // namespace dmtest
