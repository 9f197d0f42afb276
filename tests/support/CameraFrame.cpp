/*
 * Fills a set of render options that imitate a webcam picture, then passes them, with the caller's
 * module size and centre, to RenderSymbol.
 */
#include "CameraFrame.h"

namespace ruvqr::testsupport {

TRenderOptions CameraFrameOptions(int width, int height, std::uint32_t seed) {
  TRenderOptions o;
  o.frameWidth = width;
  o.frameHeight = height;
  o.background = 0x7C8078; // grey desk, a touch green
  o.light = Grey(224);
  o.dark = Grey(36);
  o.antiAlias = true;
  o.blurSigma = 0.6;
  o.noiseSigma = 3.0;
  o.noiseSeed = seed;
  return o;
}

TRenderedSymbol MakeCameraFrame(TSymbology symbology, std::string_view text, double moduleSize,
                                std::optional<TPointF> centre,
                                const TEncodeOptions &encodeOptions) {
  // Called without arguments, so the frame is 640 x 480 with noise seed 1 and repeated calls start
  // from identical options.
  TRenderOptions o = CameraFrameOptions();
  o.moduleSize = moduleSize;
  o.centre = centre;
  return RenderSymbol(symbology, text, o, encodeOptions);
}

} // namespace ruvqr::testsupport
