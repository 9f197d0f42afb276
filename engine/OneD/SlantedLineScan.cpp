#include "OneD/SlantedLineScan.h"

#include "DecodeHintType.h"
#include "LuminanceSource.h"
#include "OneD/EdgeRowBinarizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ruvqr::OneD {

namespace {

// How a line's positions map onto the grey levels: the step between
// neighbouring pixels along the line and across it, and how many pixels
// there are across.
struct TLineGeometry {
  std::ptrdiff_t alongStep;
  std::ptrdiff_t acrossStep;
  int across;
};

// The grey levels of `n` positions from `aStart` on along the line
// `offset` of slant `slope`: position a lies `offset + slope * a` pixels
// across, between two pixels whose levels are interpolated. Every
// position lies inside the image.
void sampleLevels(const std::uint8_t *pixels, const TLineGeometry &geometry, float slope,
                  int offset, int aStart, int n, std::uint8_t *levels) {
  if (n <= 0)
    return;
  const std::ptrdiff_t alongStep = geometry.alongStep;
  const std::ptrdiff_t acrossStep = geometry.acrossStep;
  if (slope == 1.0f || slope == -1.0f) {
    // At 45 degrees every position falls on a pixel: the interpolation
    // below gives that pixel's level exactly.
    const int direction = slope > 0.0f ? 1 : -1;
    const std::uint8_t *p = pixels + static_cast<std::ptrdiff_t>(aStart) * alongStep +
                            static_cast<std::ptrdiff_t>(offset + direction * aStart) * acrossStep;
    const std::ptrdiff_t step = alongStep + direction * acrossStep;
    for (int i = 0; i < n; ++i, p += step)
      levels[i] = *p;
    return;
  }
  const int lastStart = geometry.across - 2;
  for (int i = 0; i < n; ++i) {
    const int a = aStart + i;
    const float c = static_cast<float>(offset) + slope * static_cast<float>(a);
    const int c0 = std::min(static_cast<int>(c), lastStart);
    const float f = c - static_cast<float>(c0);
    const std::uint8_t *const p = pixels + static_cast<std::ptrdiff_t>(a) * alongStep +
                                  static_cast<std::ptrdiff_t>(c0) * acrossStep;
    const float level =
        static_cast<float>(p[0]) * (1.0f - f) + static_cast<float>(p[acrossStep]) * f;
    // Levels are never negative: rounding half up is rounding to nearest.
    levels[i] = static_cast<std::uint8_t>(level + 0.5f);
  }
}

} // namespace

std::unique_ptr<TReadResult> TSlantedLineScan::scan() {
  TBinaryBitmap &image = FImage;
  const TDecodeHints *const hints = FHints;
  const TLuminanceSource &source = *image.Binarizer()->LuminanceSource();
  const int width = source.Width();
  const int height = source.Height();
  if (width < 2 || height < 2)
    return nullptr;
  const TBytes &luminances = source.Matrix();
  // Along the lines one sample per pixel column (or row), two bits per
  // sample, so that edges keep half-pixel positions.
  constexpr int SCALE = 2;
  // Slopes of the lines: dy/dx of mostly horizontal lines, then dx/dy of
  // mostly vertical ones (about 22 and 45 degrees either way).
  constexpr std::array<float, 4> SLOPES{0.4f, -0.4f, 1.0f, -1.0f};
  TEdgeRowBinarizer binarizer;
  std::vector<std::uint8_t> line;
  std::unique_ptr<TDecodeHints> reversedHints;
  const TDecodeHints *const hintsForReversed = TOneDReader::hintsForReversed(hints, reversedHints);

  // The first and one past the last position along line `offset` of slant
  // `slope` that lie inside the image (first -1 when none does). The across
  // position is linear in the along position, so the positions inside form
  // one interval: its ends are computed, then settled with the same test
  // the samples use.
  const auto lineSpan = [&](bool vertical, float slope, int offset) {
    const int along = vertical ? height : width;
    const float acrossEnd = static_cast<float>((vertical ? width : height) - 1);
    const auto inside = [&](int a) {
      const float c = static_cast<float>(offset) + slope * static_cast<float>(a);
      return c >= 0.0f && c <= acrossEnd;
    };
    float lowBound = 0.0f;
    float highBound = static_cast<float>(along - 1);
    if (slope != 0.0f) {
      const float atZero = -static_cast<float>(offset) / slope;
      const float atEnd = (acrossEnd - static_cast<float>(offset)) / slope;
      lowBound = std::max(lowBound, std::min(atZero, atEnd));
      highBound = std::min(highBound, std::max(atZero, atEnd));
    }
    if (lowBound > highBound + 1.0f)
      return std::array<int, 2>{-1, along};
    int aStart = std::clamp(static_cast<int>(std::floor(lowBound)), 0, along - 1);
    while (aStart > 0 && inside(aStart - 1))
      --aStart;
    while (aStart < along && !inside(aStart))
      ++aStart;
    if (aStart >= along)
      return std::array<int, 2>{-1, along};
    int aEnd = std::clamp(static_cast<int>(std::floor(highBound)), aStart, along - 1);
    while (aEnd + 1 < along && inside(aEnd + 1))
      ++aEnd;
    while (aEnd > aStart && !inside(aEnd))
      --aEnd;
    return std::array<int, 2>{aStart, aEnd + 1};
  };

  // The samples of line `offset` of slant `slope`, binarized; an empty
  // array when they are too few or hold no edges.
  const std::uint8_t *const pixels = luminances.data();
  const auto stride = static_cast<std::ptrdiff_t>(width);
  const auto sampleLine = [&](bool vertical, float slope,
                              int offset) -> std::shared_ptr<IBitArray> {
    const int across = vertical ? width : height;
    const auto [aStart, aEnd] = lineSpan(vertical, slope, offset);
    const int n = aStart >= 0 ? aEnd - aStart : 0;
    line.resize(static_cast<std::size_t>(std::max(n, 0)));
    // One pixel on along the line: the next row of a mostly vertical line,
    // the next column of a mostly horizontal one; across it the other way.
    const TLineGeometry geometry{vertical ? stride : 1, vertical ? 1 : stride, across};
    sampleLevels(pixels, geometry, slope, offset, aStart, n, line.data());
    if (n >= 30) {
      auto bits = TBitArrayHelpers::CreateBitArray(n * SCALE);
      if (binarizer.binarize(line.data(), n, SCALE, *bits))
        return bits;
    }
    return TBitArrayHelpers::CreateBitArray();
  };

  // Line `offset` of slant SLOPES[slopeIndex] with its runs: sampled and
  // binarized once per bitmap for every linear reader and kept there (an
  // empty array when it gives nothing).
  const auto cachedLine = [&](bool vertical, std::size_t slopeIndex, int offset) -> TLinearRow & {
    const std::uint64_t key = (static_cast<std::uint64_t>(vertical) << 36) |
                              (static_cast<std::uint64_t>(slopeIndex) << 33) |
                              static_cast<std::uint32_t>(offset);
    TLinearRow &made = image.CachedLine(key);
    if (!made.Made())
      made.Make(sampleLine(vertical, SLOPES[slopeIndex], offset));
    return made;
  };

  // The symbol read on one line (both directions), points in the image.
  const auto readLine = [&](bool vertical, std::size_t slopeIndex,
                            int offset) -> std::unique_ptr<TReadResult> {
    const float slope = SLOPES[slopeIndex];
    TLinearRow &line = cachedLine(vertical, slopeIndex, offset);
    if (line.Empty())
      return nullptr;
    for (int reversed = 0; reversed < 2; ++reversed) {
      const IBitArray &bits = line.Bits(reversed != 0);
      const int size = bits.Size();
      auto result = FReader.decodeRow(offset, bits, line.Runs(reversed != 0),
                                      reversed ? hintsForReversed : hints);
      // One to three characters without digit guards are read now and then
      // out of the edges of printed text and 2-D symbols crossed at a slant:
      // such reads are left to the rows, which check their quiet zones.
      if (!result || TOneDReader::isShortRead(*result))
        continue;
      const int aStart = lineSpan(vertical, slope, offset)[0];
      TResultPointArray points = result->resultPoints();
      for (auto &point : points) {
        if (!point)
          continue;
        const float x = reversed ? static_cast<float>(size) - point->x() - 1.0f : point->x();
        const float a = static_cast<float>(aStart) + x / SCALE;
        const float c = static_cast<float>(offset) + slope * a;
        point = vertical ? TResultPointHelpers::CreateResultPoint(c, a)
                         : TResultPointHelpers::CreateResultPoint(a, c);
      }
      result->setResultPoints(std::move(points));
      return result;
    }
    return nullptr;
  };

  for (int vertical = 0; vertical < 2; ++vertical) {
    const int along = vertical ? height : width;
    const int across = vertical ? width : height;
    for (std::size_t slopeIndex = 0; slopeIndex < SLOPES.size(); ++slopeIndex) {
      const float slope = SLOPES[slopeIndex];
      if (vertical && std::fabs(slope) >= 1.0f)
        continue; // the 45-degree lines are already done
      const float reach = slope * static_cast<float>(along - 1);
      const int firstOffset = static_cast<int>(std::floor(std::min(0.0f, -reach)));
      const int lastOffset = across - 1 + static_cast<int>(std::ceil(std::max(0.0f, -reach)));
      const int step =
          FLineSpacing * std::max(1, static_cast<int>(std::lround(
                                         TOneDReader::ROW_STEP * std::sqrt(1.0f + slope * slope))));
      for (int offset = firstOffset; offset <= lastOffset; offset += step) {
        auto result = readLine(vertical != 0, slopeIndex, offset);
        if (!result)
          continue;
        // Many more lines are read here than rows in the row scan: a result
        // counts only when a neighbouring line (2 pixels away) reads the
        // same text, as the bars of a real symbol do; for a reader whose
        // reads may end early, over a stretch as long.
        for (const int neighbour : {offset + 2, offset - 2}) {
          const auto confirmation = readLine(vertical != 0, slopeIndex, neighbour);
          if (confirmation && confirmation->text() == result->text() &&
              (!FReader.readsMayEndEarly() ||
               std::fabs(TOneDReader::readLength(*confirmation) -
                         TOneDReader::readLength(*result)) <= TOneDReader::END_EARLY_TOLERANCE))
            return result;
        }
      }
    }
  }
  return nullptr;
}

} // namespace ruvqr::OneD
