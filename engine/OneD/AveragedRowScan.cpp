#include "OneD/AveragedRowScan.h"

#include "LuminanceSource.h"
#include "OneD/BarStretchFinder.h"
#include "OneD/EnvelopeRowBinarizer.h"
#include "OneD/MultiRowScan.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ruvqr::OneD {

namespace {

constexpr int BAND_HALF = TAveragedRowScan::BAND_HALF;
constexpr int BAND_ROWS = 2 * BAND_HALF + 1;
// Bits per pixel of the averaged rows: edges to a quarter of a pixel.
constexpr int SCALE = 4;
// Rows between the middle rows of two bands read in turn.
constexpr int BAND_STEP = 4;
// Columns read on either side of a stretch: its blocks may end inside the
// symbol's first and last bars, and the readers look for white before and
// after a symbol.
constexpr int MARGIN = 3 * TBarStretchFinder::BLOCK;
// Where the bands that confirm a read lie, relative to it: none shares a
// row with it.
constexpr std::array<int, 4> CONFIRMING_BANDS{BAND_ROWS + 1, -(BAND_ROWS + 1),
                                              2 * (BAND_ROWS + 1), -2 * (BAND_ROWS + 1)};
// Fraction bits of the weights of the two pixels a moved row is taken
// from.
constexpr int WEIGHT_SHIFT = 8;
constexpr std::int32_t WEIGHT_ONE = 1 << WEIGHT_SHIFT;
// How strongly an averaged row is sharpened before it is binarized, in
// quarters: each level moves away from the mean of its neighbourhood by
// that many times its distance from it. The lens spreads a bar or space one
// module wide into its neighbours; sharpening gives back most of the swing
// it lost, so that the threshold between the wide elements' levels cuts it
// at about its own width. Two strengths: bars of two to three pixels
// blurred by one and a half, and bars under two pixels.
constexpr std::array<int, 2> SHARPENING{12, 24};
constexpr int SHARPENINGS = static_cast<int>(SHARPENING.size());
// A stretch's two slants (TBarStretch) are both followed when they differ
// by this much; each band is then made both ways.
constexpr float MIN_SLANT_DIFFERENCE = 0.01f;

// The slants the bands of `stretch` follow: one or two.
int slantCount(const TBarStretch &stretch) {
  return std::fabs(stretch.slant - stretch.stepSlant) >= MIN_SLANT_DIFFERENCE ? 2 : 1;
}
float slantOf(const TBarStretch &stretch, int index) {
  return index == 0 ? stretch.slant : stretch.stepSlant;
}

// Adds `n` levels of a row moved by a fraction of a pixel to `sums`: level
// i is `left` parts of p[i] and `right` parts of p[i + 1].
RUVQR_VECTOR_CLONES
void addMovedRow(const std::uint8_t *p, int n, std::int32_t left, std::int32_t right,
                 std::int32_t *sums) {
  for (int i = 0; i < n; ++i)
    sums[i] += left * p[i] + right * p[i + 1];
}

// `levels` sharpened by `strength` quarters (see SHARPENING) into `out`:
// the neighbourhood's mean is taken with weights 1, 4, 6, 4, 1 (the row's
// first and last level standing in for those beyond its ends).
void sharpen(const std::vector<std::uint8_t> &levels, int strength,
             std::vector<std::int32_t> &padded, std::vector<std::uint8_t> &out) {
  const std::size_t n = levels.size();
  padded.resize(n + 4);
  padded[0] = padded[1] = levels.front();
  std::copy(levels.begin(), levels.end(), padded.begin() + 2);
  padded[n + 2] = padded[n + 3] = levels.back();
  out.resize(n);
  // p[i] is level i, p[-2] .. p[n + 1] exist.
  const std::int32_t *const p = padded.data() + 2;
  const auto count = static_cast<std::ptrdiff_t>(n);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const std::int32_t level = p[i];
    const std::int32_t mean16 = p[i - 2] + 4 * p[i - 1] + 6 * level + 4 * p[i + 1] + p[i + 2];
    // In sixteenths of a level.
    const std::int32_t sharpened = 16 * level + strength * (16 * level - mean16) / 4;
    out[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::clamp((sharpened + 8) / 16, 0, 255));
  }
}

// The columns of a stretch's bands, [start, end): the stretch and its
// margins, inside the image with room for the rows' moves.
struct TColumns {
  int start = 0;
  int end = 0;
};

TColumns bandColumns(const TBarStretch &stretch, int width) {
  const float steepest = std::max(std::fabs(stretch.slant), std::fabs(stretch.stepSlant));
  const int reach = static_cast<int>(std::ceil(steepest * static_cast<float>(BAND_HALF)));
  return {std::max(stretch.left - MARGIN, reach),
          std::min(stretch.right + MARGIN, width - 1 - reach)};
}

} // namespace

std::unique_ptr<TReadResult> TAveragedRowScan::scan() {
  const TLuminanceSource &source = *FImage.Binarizer()->LuminanceSource();
  const int width = source.Width();
  const int height = source.Height();
  if (width < 2 || height < BAND_ROWS)
    return nullptr;
  const TBytes &luminances = source.Matrix();
  if (!FImage.BarStretches())
    FImage.SetBarStretches(TBarStretchFinder::find(luminances.data(), width, height));
  const std::vector<TBarStretch> &stretches = *FImage.BarStretches();
  if (stretches.empty())
    return nullptr;

  std::unique_ptr<TDecodeHints> reversedHints;
  // Points on band rows are not the image's: the point callback is left
  // out of every read.
  const TDecodeHints *const hints = TOneDReader::hintsForReversed(FHints, reversedHints);
  const std::uint8_t *const pixels = luminances.data();
  const auto stride = static_cast<std::ptrdiff_t>(width);
  TEnvelopeRowBinarizer binarizer;
  std::vector<std::int32_t> sums;
  std::vector<std::uint8_t> levels;
  std::vector<std::uint8_t> sharpened;
  std::vector<std::int32_t> padded;

  // The key of band `y` (its middle row) of stretch `index`, made the
  // `kind`-th way (slant kind / SHARPENINGS, sharpening kind %
  // SHARPENINGS), among the bitmap's cached lines.
  const auto bandKey = [](std::size_t index, int y, int kind) {
    return (std::uint64_t{1} << 63) | (static_cast<std::uint64_t>(kind) << 56) |
           (static_cast<std::uint64_t>(index) << 32) | static_cast<std::uint32_t>(y);
  };
  // Band `y` of stretch `index`, averaged along the `kind`-th way's slant,
  // sharpened its way and binarized: made once per bitmap (every
  // sharpening at once) for every linear reader and kept there (an empty
  // array when it gives nothing).
  const auto cachedBand = [&](std::size_t index, int y, int kind) -> TLinearRow & {
    TLinearRow &wanted = FImage.CachedLine(bandKey(index, y, kind));
    if (wanted.Made())
      return wanted;
    const TBarStretch &stretch = stretches[index];
    const TColumns columns = bandColumns(stretch, width);
    const int n = columns.end - columns.start;
    sums.assign(static_cast<std::size_t>(n), 0);
    for (int j = -BAND_HALF; j <= BAND_HALF; ++j) {
      // Row y + j is moved sideways by the bars' slant so that its bars lie
      // under those of row y.
      const float move = slantOf(stretch, kind / SHARPENINGS) * static_cast<float>(j);
      int whole = static_cast<int>(std::floor(move));
      auto right = static_cast<std::int32_t>(
          std::lround((move - static_cast<float>(whole)) * static_cast<float>(WEIGHT_ONE)));
      if (right == WEIGHT_ONE) {
        ++whole;
        right = 0;
      }
      const std::uint8_t *const row = pixels + static_cast<std::ptrdiff_t>(y + j) * stride +
                                      columns.start + whole;
      addMovedRow(row, n, WEIGHT_ONE - right, right, sums.data());
    }
    levels.resize(static_cast<std::size_t>(n));
    constexpr std::int32_t total = WEIGHT_ONE * BAND_ROWS;
    for (std::size_t i = 0; i < levels.size(); ++i)
      levels[i] = static_cast<std::uint8_t>((sums[i] + total / 2) / total);
    const int first = kind - kind % SHARPENINGS;
    for (int k = 0; k < SHARPENINGS; ++k) {
      sharpen(levels, SHARPENING[static_cast<std::size_t>(k)], padded, sharpened);
      auto bits = TBitArrayHelpers::CreateBitArray(n * SCALE);
      FImage.CachedLine(bandKey(index, y, first + k))
          .Make(binarizer.binarize(sharpened.data(), n, SCALE, *bits)
                    ? std::move(bits)
                    : TBitArrayHelpers::CreateBitArray());
    }
    return wanted;
  };

  // The symbol read on band `y` of stretch `index` made the `kind`-th way
  // (both directions), points in the image; nullptr for none, for a short
  // read and for a band reaching out of the image.
  const auto readBand = [&](std::size_t index, int y, int kind) -> std::unique_ptr<TReadResult> {
    if (y - BAND_HALF < 0 || y + BAND_HALF >= height)
      return nullptr;
    const TColumns columns = bandColumns(stretches[index], width);
    if (columns.end - columns.start < 2 * MARGIN)
      return nullptr;
    TLinearRow &band = cachedBand(index, y, kind);
    if (band.Empty())
      return nullptr;
    for (int reversed = 0; reversed < 2; ++reversed) {
      const IBitArray &bits = band.Bits(reversed != 0);
      auto result = FReader.decodeAveragedRow(y, bits, band.Runs(reversed != 0), hints);
      if (!result || TOneDReader::isShortRead(*result))
        continue;
      const int size = bits.Size();
      TResultPointArray points = result->resultPoints();
      for (auto &point : points) {
        if (!point)
          continue;
        const float x = reversed ? static_cast<float>(size) - point->x() - 1.0f : point->x();
        point = TResultPointHelpers::CreateResultPoint(
            static_cast<float>(columns.start) + x / static_cast<float>(SCALE),
            static_cast<float>(y));
      }
      result->setResultPoints(std::move(points));
      return result;
    }
    return nullptr;
  };

  // Two reads agree: the same text and add-on, and for a reader whose
  // reads may end early, as long.
  const auto agree = [&](const TReadResult &a, const TReadResult &b) {
    return a.text() == b.text() && addOnText(a) == addOnText(b) &&
           (!FReader.readsMayEndEarly() ||
            std::fabs(TOneDReader::readLength(a) - TOneDReader::readLength(b)) <=
                TOneDReader::END_EARLY_TOLERANCE);
  };
  // True when a band that shares no row with band `y` reads what `result`
  // says, made any way.
  const auto confirmed = [&](std::size_t index, int y, const TReadResult &result) {
    const int kinds = SHARPENINGS * slantCount(stretches[index]);
    for (const int distance : CONFIRMING_BANDS)
      for (int kind = 0; kind < kinds; ++kind) {
        const auto again = readBand(index, y + distance, kind);
        if (again && agree(*again, result))
          return true;
      }
    return false;
  };

  for (std::size_t index = 0; index < stretches.size(); ++index) {
    const TBarStretch &stretch = stretches[index];
    // Reads made on this stretch so far, with their bands' middle rows.
    std::vector<std::pair<int, std::unique_ptr<TReadResult>>> seen;
    // Middle first, then alternately below and above.
    const int middle = (stretch.top + stretch.bottom) / 2;
    const int reach = (stretch.bottom - stretch.top) / 2;
    const int kinds = SHARPENINGS * slantCount(stretch);
    for (int k = 0; BAND_STEP * ((k + 1) / 2) <= reach; ++k) {
      const int offset = BAND_STEP * ((k + 1) / 2);
      const int y = (k & 1) == 0 ? middle + offset : middle - offset;
      for (int kind = 0; kind < kinds; ++kind) {
        auto result = readBand(index, y, kind);
        if (!result)
          continue;
        const bool seenApart =
            std::any_of(seen.begin(), seen.end(), [&](const auto &other) {
              return std::abs(other.first - y) >= BAND_ROWS && agree(*other.second, *result);
            });
        if (seenApart || confirmed(index, y, *result))
          return result;
        seen.emplace_back(y, std::move(result));
      }
    }
  }
  return nullptr;
}

} // namespace ruvqr::OneD
