#include "GlobalHistogramBinarizer.h"

#include "PackedFlags.h"
#include "VectorClones.h"

namespace ruvqr {

namespace {

// black[x] = 1 when pixel x, sharpened with its two neighbours, is darker
// than the black point; the two end pixels are never black.
RUVQR_VECTOR_CLONES
void sharpenedBlack(const std::uint8_t *levels, int width, int blackPoint, std::uint8_t *black) {
  black[0] = 0;
  black[width - 1] = 0;
  for (int x = 1; x < width - 1; ++x)
    black[x] = ((levels[x] * 4 - levels[x - 1] - levels[x + 1]) >> 1) < blackPoint ? 1 : 0;
}

} // namespace

TGlobalHistogramBinarizer::TGlobalHistogramBinarizer(std::shared_ptr<TLuminanceSource> source)
    : TBinarizer(std::move(source)) {}

std::shared_ptr<IBitArray> TGlobalHistogramBinarizer::GetBlackRow(int y,
                                                                  std::shared_ptr<IBitArray> row) {
  const TLuminanceSource &source = *LuminanceSource();
  const int width = source.Width();
  if (y < 0 || y >= source.Height() || width < 1)
    return nullptr;
  if (!row || row->Size() < width)
    row = TBitArrayHelpers::CreateBitArray(width);
  else
    row->clear();

  FBuckets.fill(0);
  source.getRow(y, FLuminances);
  const std::uint8_t *localLuminances = FLuminances.data();
  for (int x = 0; x < width; ++x)
    ++FBuckets[localLuminances[x] >> LUMINANCE_SHIFT];
  const int blackPoint = estimateBlackPoint(FBuckets);
  if (blackPoint < 0)
    return nullptr;

  // A pixel is black when it is darker than the black point after a light
  // sharpening with its two neighbours; the end pixels stay white.
  if (width >= 3) {
    FBlack.resize(static_cast<std::size_t>(width));
    sharpenedBlack(localLuminances, width, blackPoint, FBlack.data());
    packFlags(FBlack.data(), width, row->Bits());
  }
  return row;
}

int TGlobalHistogramBinarizer::estimateBlackPoint(const TBuckets &buckets) {
  const int numBuckets = LUMINANCE_BUCKETS;
  int maxBucketCount = 0;
  int firstPeak = 0;
  int firstPeakSize = 0;
  for (int x = 0; x < numBuckets; ++x) {
    if (buckets[x] > firstPeakSize) {
      firstPeak = x;
      firstPeakSize = buckets[x];
    }
    if (buckets[x] > maxBucketCount)
      maxBucketCount = buckets[x];
  }

  // The second peak: far from the first and high, weighted by the square of
  // the distance.
  // Scores are 64-bit so that very wide rows cannot overflow them.
  int secondPeak = 0;
  std::int64_t secondPeakScore = 0;
  for (int x = 0; x < numBuckets; ++x) {
    const int distanceToBiggest = x - firstPeak;
    const std::int64_t score = std::int64_t{buckets[x]} * distanceToBiggest * distanceToBiggest;
    if (score > secondPeakScore) {
      secondPeak = x;
      secondPeakScore = score;
    }
  }
  if (firstPeak > secondPeak)
    std::swap(firstPeak, secondPeak);

  if (secondPeak - firstPeak <= numBuckets >> 4)
    return -1;

  // The valley between the peaks: low, and nearer the white peak so that
  // grey noise counts as white.
  int bestValley = secondPeak - 1;
  std::int64_t bestValleyScore = -1;
  for (int x = secondPeak - 1; x > firstPeak; --x) {
    const int fromFirst = x - firstPeak;
    const std::int64_t score =
        std::int64_t{fromFirst} * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[x]);
    if (score > bestValleyScore) {
      bestValley = x;
      bestValleyScore = score;
    }
  }
  return bestValley << LUMINANCE_SHIFT;
}

std::shared_ptr<TBinarizer>
TGlobalHistogramBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
  return std::make_shared<TGlobalHistogramBinarizer>(std::move(source));
}

} // namespace ruvqr
