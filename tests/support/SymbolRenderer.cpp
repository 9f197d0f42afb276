/*
 * Draws a grid of modules into a bitmap through a homography and reports where it landed. A
 * placement is worked out first: scaled, mirrored and rotated corners, then the corner shifts,
 * then the homography fitted to them. Drawing inverts that homography and asks for each pixel near
 * the symbol which module it falls in, so rotation and perspective need no special cases.
 * RenderGrid sizes and fills a new frame, draws into it and then degrades the picture, while
 * RenderSymbol and RenderToBitmap first encode a text. The options are checked before a placement
 * is computed, because the placement code does not check them itself.
 */
#include "SymbolRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace ruvqr::testsupport {

namespace {

constexpr int kSubSamples = 4; // per axis, when anti-aliasing

struct TBox {
  double minX, minY, maxX, maxY;
};

TBox BoundingBox(const std::array<TPointF, 4> &quad) {
  TBox b{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (const TPointF &p : quad) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

int QuietZoneOf(const TModuleGrid &grid, const TRenderOptions &o) {
  return o.quietZone >= 0 ? o.quietZone : grid.DefaultQuietZone();
}

void CheckOptions(const TModuleGrid &grid, const TRenderOptions &o) {
  if (grid.Empty())
    throw std::invalid_argument("render: empty module grid");
  // Written as negated comparisons so that NaN, for which > is false, is rejected along with zero
  // and negative sizes.
  if (!(o.moduleSize > 0.0) || !(o.stretchY > 0.0))
    throw std::invalid_argument("render: module size must be positive");
  if (o.frameWidth < 0 || o.frameHeight < 0)
    throw std::invalid_argument("render: negative frame size");
}

// Placement with the grid centre at `centre`.
TSymbolPlacement PlaceAt(const TModuleGrid &grid, const TRenderOptions &o, TPointF centre) {
  TSymbolPlacement p;
  p.modulesWide = grid.Width();
  p.modulesHigh = grid.TotalHeight();
  p.quietZone = QuietZoneOf(grid, o);
  // Running sum of the row heights: rows of 1, 1 and 3 give the edges 0, 1, 2, 5.
  p.rowEdges.assign(1, 0.0);
  for (int y = 0; y < grid.Rows(); ++y)
    p.rowEdges.push_back(p.rowEdges.back() + grid.RowHeight(y));
  const double w = p.modulesWide;
  const double h = p.modulesHigh;
  const double angle = o.rotation * std::numbers::pi / 180.0;
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  // Moves the grid centre to the origin, mirrors and scales, then rotates. Since y grows
  // downwards, a positive angle turns clockwise: at 90 degrees a point right of the centre, (1,
  // 0), goes to (0, 1), below it.
  const auto affine = [&](double u, double v) {
    const double x = (o.mirror ? (w / 2.0 - u) : (u - w / 2.0)) * o.moduleSize;
    const double y = (v - h / 2.0) * o.moduleSize * o.stretchY;
    return TPointF{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs};
  };
  const std::array<TPointF, 4> unit{{{0, 0}, {w, 0}, {w, h}, {0, h}}};
  for (std::size_t i = 0; i < 4; ++i) {
    const TPointF a = affine(unit[i].x, unit[i].y);
    p.corners[i] = {a.x + o.cornerShift[i].x, a.y + o.cornerShift[i].y};
  }
  p.moduleToImage = THomography::RectToQuad(w, h, p.corners);
  const double q = p.quietZone;
  const std::array<TPointF, 4> outer{{{-q, -q}, {w + q, -q}, {w + q, h + q}, {-q, h + q}}};
  for (std::size_t i = 0; i < 4; ++i)
    p.quietZoneCorners[i] = p.moduleToImage.Map(outer[i]);
  return p;
}

// Centred in a target of the given size, the quiet zone's bounding box
// starting on a whole pixel.
TSymbolPlacement Place(const TModuleGrid &grid, const TRenderOptions &o, int targetWidth,
                       int targetHeight) {
  if (o.centre)
    return PlaceAt(grid, o, *o.centre);
  // Centring ignores the corner shifts: they move corners from where they
  // would be without them.
  TRenderOptions unshifted = o;
  unshifted.cornerShift = {};
  // Trial placement at the origin, to learn how far the box reaches from the centre. A 116-pixel
  // box in a 289-pixel target spans -58 to 58, so left is floor(86.5) = 86 and the centre lands at
  // 144. The 1e-9 keeps rounding errors from pushing an exact whole number down by one pixel.
  const TSymbolPlacement atOrigin = PlaceAt(grid, unshifted, {0.0, 0.0});
  const TBox b = BoundingBox(atOrigin.quietZoneCorners);
  const double left = std::floor((targetWidth - (b.maxX - b.minX)) / 2.0 + 1e-9);
  const double top = std::floor((targetHeight - (b.maxY - b.minY)) / 2.0 + 1e-9);
  return PlaceAt(grid, o, {left - b.minX, top - b.minY});
}

// The order matters: DrawGrid uses these values as indices into its sample counts.
enum class TSample : std::uint8_t { Background, Light, Dark };

} // namespace

TPointF TSymbolPlacement::ModuleCentre(int x, int y) const {
  // Outside the grid's rows there are no edges to average, so rows are taken as one module high
  // there.
  if (y < 0 || static_cast<std::size_t>(y) + 1 >= rowEdges.size())
    return ModuleToImage(x + 0.5, y + 0.5);
  const auto row = static_cast<std::size_t>(y);
  return ModuleToImage(x + 0.5, (rowEdges[row] + rowEdges[row + 1]) / 2.0);
}

TSymbolPlacement DrawGrid(TBitmap &target, const TModuleGrid &grid, const TRenderOptions &o) {
  CheckOptions(grid, o);
  const TSymbolPlacement p = Place(grid, o, target.Width(), target.Height());
  if (target.Empty())
    return p;
  const THomography toModules = p.moduleToImage.Inverted();

  // Row lookup: row bottoms (2-D grids are just floor(v)).
  const std::vector<double> rowEnds(p.rowEdges.begin() + 1, p.rowEdges.end());
  bool unitRows = true;
  for (int y = 0; y < grid.Rows(); ++y)
    unitRows = unitRows && grid.RowHeight(y) == 1.0f;
  const double w = p.modulesWide;
  const double h = p.modulesHigh;
  const double q = p.quietZone;
  const auto classify = [&](double px, double py) {
    const TPointF m = toModules.Map(px, py);
    // Negated as a whole, so a NaN coordinate counts as background and never reaches the integer
    // casts below.
    if (!(m.x >= -q && m.x < w + q && m.y >= -q && m.y < h + q))
      return TSample::Background;
    if (m.x < 0.0 || m.x >= w || m.y < 0.0 || m.y >= h)
      return TSample::Light;
    const int col = static_cast<int>(m.x);
    // With uneven rows, the first bottom edge beyond m.y names the row: for bottoms 1, 2, 5 a
    // value of 2 gives row 2, as a row owns its top edge.
    int row;
    if (unitRows)
      row = static_cast<int>(m.y);
    else
      row =
          static_cast<int>(std::upper_bound(rowEnds.begin(), rowEnds.end(), m.y) - rowEnds.begin());
    return grid.Get(col, row) ? TSample::Dark : TSample::Light;
  };

  const std::uint32_t darkColour = o.invert ? o.light : o.dark;
  const std::uint32_t lightColour = o.invert ? o.dark : o.light;
  // Channel 0 is the lowest byte, blue in 0xRRGGBB, so pixels are written in the order blue,
  // green, red.
  const auto channel = [](std::uint32_t rgb, int c) { return (rgb >> (8 * c)) & 0xFF; };

  const TBox b = BoundingBox(p.quietZoneCorners);
  // Clipping to the bitmap lets a symbol hang over its borders; one that lies wholly outside
  // leaves a range empty.
  const int x0 = std::max(0, static_cast<int>(std::floor(b.minX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.minY)));
  const int x1 = std::min(target.Width(), static_cast<int>(std::ceil(b.maxX)) + 1);
  const int y1 = std::min(target.Height(), static_cast<int>(std::ceil(b.maxY)) + 1);
  const int bpp = target.BytesPerPixel();
  for (int y = y0; y < y1; ++y) {
    std::uint8_t *row = target.ScanLine(y);
    for (int x = x0; x < x1; ++x) {
      std::uint8_t *px = row + x * bpp;
      if (!o.antiAlias) {
        const TSample s = classify(x + 0.5, y + 0.5);
        if (s == TSample::Background)
          continue;
        const std::uint32_t rgb = s == TSample::Dark ? darkColour : lightColour;
        px[0] = static_cast<std::uint8_t>(channel(rgb, 0));
        px[1] = static_cast<std::uint8_t>(channel(rgb, 1));
        px[2] = static_cast<std::uint8_t>(channel(rgb, 2));
        continue;
      }
      int counts[3] = {0, 0, 0};
      for (int sy = 0; sy < kSubSamples; ++sy)
        for (int sx = 0; sx < kSubSamples; ++sx)
          ++counts[static_cast<int>(
              classify(x + (sx + 0.5) / kSubSamples, y + (sy + 0.5) / kSubSamples))];
      if (counts[0] == kSubSamples * kSubSamples)
        continue;
      for (int c = 0; c < 3; ++c) {
        // The existing pixel stands for the background samples.
        const int sum = counts[0] * px[c] + counts[1] * static_cast<int>(channel(lightColour, c)) +
                        counts[2] * static_cast<int>(channel(darkColour, c));
        // Adding half of 16 before dividing rounds to nearest: 8 black and 8 white samples give
        // (2040 + 8) / 16 = 128.
        px[c] = static_cast<std::uint8_t>((sum + kSubSamples * kSubSamples / 2) /
                                          (kSubSamples * kSubSamples));
      }
    }
  }
  return p;
}

TRenderedSymbol RenderGrid(const TModuleGrid &grid, const TRenderOptions &o) {
  CheckOptions(grid, o);
  int width = o.frameWidth;
  int height = o.frameHeight;
  if (width == 0 || height == 0) {
    TRenderOptions unshifted = o;
    unshifted.cornerShift = {};
    const TBox b = BoundingBox(PlaceAt(grid, unshifted, {0.0, 0.0}).quietZoneCorners);
    // The 1e-9 keeps a width of 116 plus a rounding error from becoming 117.
    if (width == 0)
      width = std::max(1, static_cast<int>(std::ceil(b.maxX - b.minX - 1e-9)));
    if (height == 0)
      height = std::max(1, static_cast<int>(std::ceil(b.maxY - b.minY - 1e-9)));
  }
  TRenderedSymbol r;
  r.image = TBitmap(width, height, o.pixelFormat);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      r.image.SetPixel(x, y, o.background);
  r.placement = DrawGrid(r.image, grid, o);
  // Noise comes last because either blur would average it away.
  ApplyShading(r.image, o.shading, o.shadingAngle);
  BlurBitmap(r.image, o.blurSigma);
  MotionBlurBitmap(r.image, o.motionBlurLength, o.motionBlurAngle);
  AddNoise(r.image, o.noiseSigma, o.noiseSeed);
  return r;
}

TRenderedSymbol RenderSymbol(TSymbology symbology, std::string_view text,
                             const TRenderOptions &options, const TEncodeOptions &encodeOptions) {
  return RenderGrid(EncodeSymbol(symbology, text, encodeOptions), options);
}

TBitmap RenderToBitmap(TSymbology symbology, std::string_view text, const TRenderOptions &options,
                       const TEncodeOptions &encodeOptions) {
  return RenderSymbol(symbology, text, options, encodeOptions).image;
}

} // namespace ruvqr::testsupport
