#pragma once
// Camera-like frames. The window's centre-square crop is the engine's
// (ScanSquare.h), included here for the tests that crop these frames.
//
//   TRenderedSymbol f = MakeCameraFrame(TSymbology::QrCode, "hello");   // 640 x 480
//   TBitmap crop = CropCentreSquare(f.image);                           // 288 x 288
//   TScanSquare r = CentreSquare(640, 480);                             // {176, 96, 288}

#include "Bitmap.h"
#include "ScanSquare.h"
#include "SymbolRenderer.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ruvqr::testsupport {

// Options for a webcam-looking 640 x 480 frame: grey-ish background, paper
// that is not quite white, ink that is not quite black, a little blur and
// seeded noise, anti-aliased edges, symbol centred. Adjust fields as needed.
TRenderOptions CameraFrameOptions(int width = 640, int height = 480, std::uint32_t seed = 1);

// EncodeSymbol + RenderGrid with CameraFrameOptions(); `centre` places the
// symbol's centre (default: frame centre).
TRenderedSymbol MakeCameraFrame(TSymbology symbology, std::string_view text,
                                double moduleSize = 4.0,
                                std::optional<TPointF> centre = std::nullopt,
                                const TEncodeOptions &encodeOptions = {});

// A point of the frame in the crop's coordinates.
inline TPointF ToCrop(const TPointF &p, const TScanSquare &r) {
  return {p.x - r.left, p.y - r.top};
}

} // namespace ruvqr::testsupport
