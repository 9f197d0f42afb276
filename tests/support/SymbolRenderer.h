#pragma once
// Renders symbols into ruvqr::TBitmap with exactly known geometry.
//
// The module grid comes from libzint (SymbolEncoder.h) or from a hand-made
// TModuleGrid; the pixels are drawn here, so module size, quiet zone,
// rotation, perspective and placement are whatever the test asks for, and
// the result tells where the symbol's corners landed.
//
// Example:
//   #include "SymbolRenderer.h"
//   using namespace ruvqr::testsupport;
//   TRenderOptions opt;
//   opt.moduleSize = 3;              // pixels per module (fractional allowed)
//   opt.frameWidth = 288;            // 0 = just big enough for symbol + quiet zone
//   opt.frameHeight = 288;
//   opt.rotation = 15;               // degrees, clockwise on screen
//   ruvqr::TBitmap bmp = RenderToBitmap(TSymbology::QrCode, "hello", opt);
//   // or, with the corner positions:
//   TRenderedSymbol r = RenderSymbol(TSymbology::Code128, "ABC-123", opt);
//   // r.image, r.placement.corners[0..3] (top-left, top-right, bottom-right,
//   // bottom-left of the module grid, quiet zone excluded)
//
// Coordinates: pixel (x, y) covers [x, x+1) x [y, y+1). Module (i, j) of the
// grid covers [i, i+1) x [rowTop(j), rowTop(j) + rowHeight(j)) in module space.
// Without anti-aliasing each pixel takes the colour at its centre; with it,
// the average of 4 x 4 sub-samples.

#include "Bitmap.h"
#include "Homography.h"
#include "ImageEffects.h"
#include "ModuleGrid.h"
#include "SymbolEncoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ruvqr::testsupport {

struct TRenderOptions {
  // Geometry of the symbol.
  double moduleSize = 4.0; // pixels per module, horizontally
  double stretchY = 1.0;   // vertical module size = moduleSize * stretchY
  int quietZone = -1;      // modules on each side; -1 = the grid's default
  double rotation = 0.0;   // degrees about the symbol centre, clockwise on screen
  bool mirror = false;     // left-right mirror image (before rotation)
  // Displacement in pixels of the grid's corners (top-left, top-right,
  // bottom-right, bottom-left of module space) after rotation: perspective.
  // Frame fitting and centring ignore it: corners move from where they would
  // be without it (and may leave a fitted frame; give a margin or a frame).
  std::array<TPointF, 4> cornerShift{};
  bool antiAlias = false;

  // Frame. 0 = the bounding box of symbol + quiet zone (no margin).
  int frameWidth = 0;
  int frameHeight = 0;
  // Where the centre of the module grid lands (pixel coordinates); unset =
  // centred, with the quiet zone's bounding box starting on a whole pixel.
  std::optional<TPointF> centre;
  TPixelFormat pixelFormat = TPixelFormat::pf24bit;

  // Colours (0xRRGGBB).
  std::uint32_t background = 0xFFFFFF; // frame outside the quiet zone
  std::uint32_t dark = 0x000000;
  std::uint32_t light = 0xFFFFFF; // light modules and quiet zone
  bool invert = false;            // light-on-dark: dark and light exchanged

  // Degradations, applied to the whole frame in this order.
  // Uneven light: brightness falls linearly by this fraction (0..1) across the
  // frame, in the direction `shadingAngle` (degrees, 0 = left to right,
  // 90 = top to bottom).
  double shading = 0.0;
  double shadingAngle = 0.0;
  double blurSigma = 0.0;        // pixels
  double motionBlurLength = 0.0; // pixels of movement during the exposure
  double motionBlurAngle = 0.0;  // degrees, 0 = horizontal
  double noiseSigma = 0.0;       // grey levels
  std::uint32_t noiseSeed = 1;
};

// Where a drawn symbol is in the picture.
struct TSymbolPlacement {
  // Module-space (0,0), (W,0), (W,H), (0,H) of the grid (quiet zone excluded)
  // in pixel coordinates. With `mirror`, corners[0] is on the right.
  std::array<TPointF, 4> corners{};
  // Corners of the quiet zone's outer edge, same order.
  std::array<TPointF, 4> quietZoneCorners{};
  THomography moduleToImage; // module space -> pixels
  int modulesWide = 0;
  float modulesHigh = 0.0f; // TModuleGrid::TotalHeight()
  int quietZone = 0;
  // Module-space top of each row, plus the bottom of the last (rows + 1).
  std::vector<double> rowEdges;

  TPointF ModuleToImage(double u, double v) const { return moduleToImage.Map(u, v); }
  // Centre of module (x, y) in pixels (for a linear row: half-way down the bar).
  TPointF ModuleCentre(int x, int y) const;
  TPointF Centre() const { return ModuleToImage(modulesWide / 2.0, modulesHigh / 2.0); }
};

struct TRenderedSymbol {
  TBitmap image;
  TSymbolPlacement placement;
};

// Draws grid + quiet zone into an existing bitmap (frame size, background,
// blur and noise options are ignored; the default centre is the bitmap's).
// Several symbols can be drawn into one frame this way.
TSymbolPlacement DrawGrid(TBitmap &target, const TModuleGrid &grid, const TRenderOptions &options);

// A new frame with the grid drawn, then blurred and noised as asked.
TRenderedSymbol RenderGrid(const TModuleGrid &grid, const TRenderOptions &options = {});

// EncodeSymbol + RenderGrid.
TRenderedSymbol RenderSymbol(TSymbology symbology, std::string_view text,
                             const TRenderOptions &options = {},
                             const TEncodeOptions &encodeOptions = {});

// The bitmap only.
TBitmap RenderToBitmap(TSymbology symbology, std::string_view text,
                       const TRenderOptions &options = {},
                       const TEncodeOptions &encodeOptions = {});

} // namespace ruvqr::testsupport
