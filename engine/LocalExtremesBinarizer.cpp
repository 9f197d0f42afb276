#include "LocalExtremesBinarizer.h"

#include "PackedFlags.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruvqr {

namespace {

constexpr int RADIUS = TLocalExtremesBinarizer::RADIUS;
constexpr int WINDOW = 2 * RADIUS + 1;
static_assert(WINDOW == 9, "the row extremes below are built for a window of nine");

// The lowest and highest of the nine levels padded[x .. x + 8], for x in
// [0, width): `padded` holds the row with RADIUS copies of its first and
// last level on either side, so that the window is cut at the row's ends.
// Windows of two and four are built first (`pairs`, `fours`, width + 7
// and width + 5 long), then the nine from two fours and the ninth level.
RUVQR_VECTOR_CLONES
void rowExtremes(const std::uint8_t *__restrict padded, int width, std::uint8_t *__restrict low,
                 std::uint8_t *__restrict high, std::uint8_t *__restrict pairLow,
                 std::uint8_t *__restrict pairHigh, std::uint8_t *__restrict fourLow,
                 std::uint8_t *__restrict fourHigh) {
  for (int x = 0; x < width + 7; ++x) {
    pairLow[x] = std::min(padded[x], padded[x + 1]);
    pairHigh[x] = std::max(padded[x], padded[x + 1]);
  }
  for (int x = 0; x < width + 5; ++x) {
    fourLow[x] = std::min(pairLow[x], pairLow[x + 2]);
    fourHigh[x] = std::max(pairHigh[x], pairHigh[x + 2]);
  }
  for (int x = 0; x < width; ++x) {
    low[x] = std::min(std::min(fourLow[x], fourLow[x + 4]), padded[x + 8]);
    high[x] = std::max(std::max(fourHigh[x], fourHigh[x + 4]), padded[x + 8]);
  }
}

// The extremes of three rows' extremes, and of four.
RUVQR_VECTOR_CLONES
void extremesOfThree(const std::uint8_t *__restrict lowA, const std::uint8_t *__restrict lowB,
                     const std::uint8_t *__restrict lowC, const std::uint8_t *__restrict highA,
                     const std::uint8_t *__restrict highB, const std::uint8_t *__restrict highC,
                     int width, std::uint8_t *__restrict low, std::uint8_t *__restrict high) {
  for (int x = 0; x < width; ++x) {
    low[x] = std::min(std::min(lowA[x], lowB[x]), lowC[x]);
    high[x] = std::max(std::max(highA[x], highB[x]), highC[x]);
  }
}

RUVQR_VECTOR_CLONES
void extremesOfFour(const std::uint8_t *const *__restrict lows,
                    const std::uint8_t *const *__restrict highs, int width,
                    std::uint8_t *__restrict low, std::uint8_t *__restrict high) {
  const std::uint8_t *__restrict lowA = lows[0];
  const std::uint8_t *__restrict lowB = lows[1];
  const std::uint8_t *__restrict lowC = lows[2];
  const std::uint8_t *__restrict lowD = lows[3];
  const std::uint8_t *__restrict highA = highs[0];
  const std::uint8_t *__restrict highB = highs[1];
  const std::uint8_t *__restrict highC = highs[2];
  const std::uint8_t *__restrict highD = highs[3];
  for (int x = 0; x < width; ++x) {
    low[x] = std::min(std::min(lowA[x], lowB[x]), std::min(lowC[x], lowD[x]));
    high[x] = std::max(std::max(highA[x], highB[x]), std::max(highC[x], highD[x]));
  }
}

// 1 for a pixel darker than the middle of its window's extremes, where the
// window has contrast enough; 0 otherwise.
RUVQR_VECTOR_CLONES
void darkFlags(const std::uint8_t *levels, const std::uint8_t *lowest, const std::uint8_t *highest,
               int width, std::uint8_t *flags) {
  for (int x = 0; x < width; ++x) {
    // Below the middle: 2 level < low + high, which for whole levels is
    // level < (low + high + 1) / 2.
    const auto middle = static_cast<std::uint8_t>((lowest[x] + highest[x] + 1) >> 1);
    const auto spread = static_cast<std::uint8_t>(highest[x] - lowest[x]);
    flags[x] = static_cast<std::uint8_t>((spread >= TLocalExtremesBinarizer::MIN_SPREAD) &
                                         (levels[x] < middle));
  }
}

} // namespace

TLocalExtremesBinarizer::TLocalExtremesBinarizer(std::shared_ptr<TLuminanceSource> source)
    : TGlobalHistogramBinarizer(std::move(source)) {}

const TBitMatrix *TLocalExtremesBinarizer::BlackMatrix() {
  if (matrix)
    return matrix.get();
  const TBytes *image = wholeImage(MINIMUM_DIMENSION);
  if (image == nullptr)
    return nullptr;
  const std::uint8_t *const levels = image->data();
  const int width = LuminanceSource()->Width();
  const int height = LuminanceSource()->Height();
  const auto rowBytes = static_cast<std::size_t>(width);

  // The row extremes of every row; then those of the fours of rows from
  // each row down (cut at the image's bottom); then, per output row y, the
  // extremes of the four rows from y - 4, the four from y and row y + 4
  // (cut at the top and the bottom): rows y - 4 to y + 4. The planes are
  // written whole before they are read.
  const auto plane = rowBytes * static_cast<std::size_t>(height);
  const auto rowLow = std::make_unique_for_overwrite<std::uint8_t[]>(plane);
  const auto rowHigh = std::make_unique_for_overwrite<std::uint8_t[]>(plane);
  {
    std::vector<std::uint8_t> padded(rowBytes + WINDOW - 1);
    std::vector<std::uint8_t> pairLow(padded.size());
    std::vector<std::uint8_t> pairHigh(padded.size());
    std::vector<std::uint8_t> fourLow(padded.size());
    std::vector<std::uint8_t> fourHigh(padded.size());
    for (int y = 0; y < height; ++y) {
      const std::uint8_t *row = levels + static_cast<std::size_t>(y) * rowBytes;
      std::fill_n(padded.begin(), RADIUS, row[0]);
      std::copy_n(row, width, padded.begin() + RADIUS);
      std::fill_n(padded.begin() + RADIUS + width, RADIUS, row[width - 1]);
      rowExtremes(padded.data(), width, rowLow.get() + static_cast<std::size_t>(y) * rowBytes,
                  rowHigh.get() + static_cast<std::size_t>(y) * rowBytes, pairLow.data(),
                  pairHigh.data(), fourLow.data(), fourHigh.data());
    }
  }
  const auto at = [&](const std::unique_ptr<std::uint8_t[]> &rows, int y) {
    return rows.get() + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * rowBytes;
  };
  const auto fourLow = std::make_unique_for_overwrite<std::uint8_t[]>(plane);
  const auto fourHigh = std::make_unique_for_overwrite<std::uint8_t[]>(plane);
  for (int y = 0; y < height; ++y) {
    const std::array<const std::uint8_t *, 4> lows{at(rowLow, y), at(rowLow, y + 1),
                                                   at(rowLow, y + 2), at(rowLow, y + 3)};
    const std::array<const std::uint8_t *, 4> highs{at(rowHigh, y), at(rowHigh, y + 1),
                                                    at(rowHigh, y + 2), at(rowHigh, y + 3)};
    extremesOfFour(lows.data(), highs.data(), width, at(fourLow, y), at(fourHigh, y));
  }

  auto newMatrix = std::make_unique<TBitMatrix>(width, height);
  std::vector<std::uint8_t> lowest(rowBytes);
  std::vector<std::uint8_t> highest(rowBytes);
  std::vector<std::uint8_t> flags(rowBytes);
  TBitArrayImplementation bitRow(width);
  for (int y = 0; y < height; ++y) {
    extremesOfThree(at(fourLow, y - RADIUS), at(fourLow, y), at(rowLow, y + RADIUS),
                    at(fourHigh, y - RADIUS), at(fourHigh, y), at(rowHigh, y + RADIUS), width,
                    lowest.data(), highest.data());
    darkFlags(levels + static_cast<std::size_t>(y) * rowBytes, lowest.data(), highest.data(), width,
              flags.data());
    packFlags(flags.data(), width, bitRow.Bits());
    newMatrix->setRow(y, bitRow);
  }
  matrix = std::move(newMatrix);
  return matrix.get();
}

std::shared_ptr<TBinarizer>
TLocalExtremesBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
  return std::make_shared<TLocalExtremesBinarizer>(std::move(source));
}

} // namespace ruvqr
