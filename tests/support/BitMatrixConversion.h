#pragma once
// Bridges between the test grids / pictures and the engine's TBitMatrix, for
// tests that feed decoders and detectors directly (no binarizer).
//
//   TBitMatrix bits = ToBitMatrix(EncodeSymbol(TSymbology::QrCode, "hi"));  // 21 x 21
//   TBitMatrix image = ThresholdBitmap(RenderToBitmap(...));                // 1 bit per pixel

#include "Bitmap.h"
#include "Common/BitMatrix.h"
#include "ModuleGrid.h"

#include <cstdint>

namespace ruvqr::testsupport {

// One bit per module (set = dark), with `quietZone` light modules around it.
// Row heights are ignored: every row is one bit high.
Common::TBitMatrix ToBitMatrix(const TModuleGrid &grid, int quietZone = 0);

// The grid of a bit matrix (set = dark), each row 1 module high.
TModuleGrid FromBitMatrix(const Common::TBitMatrix &bits);

// One bit per pixel: set where Luma(pixel) < threshold.
Common::TBitMatrix ThresholdBitmap(const TBitmap &bitmap, std::uint8_t threshold = 128);

} // namespace ruvqr::testsupport
