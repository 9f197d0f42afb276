#include "QrCode/Internal/FinderPatternFinder.h"

#include "Common/Detector/MathUtils.h"
#include "QrCode/Internal/FinderTriples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ruvqr::QrCode::Internal {

namespace {

namespace MathUtils = Common::Detector::MathUtils;

float distanceFromAverage(const IFinderPattern &pattern, float average) {
  return std::fabs(pattern.estimatedModuleSize() - average);
}

} // namespace

std::int32_t
TFurthestFromAverageComparator::Compare(const std::shared_ptr<IFinderPattern> &Left,
                                        const std::shared_ptr<IFinderPattern> &Right) const {
  const float dLeft = distanceFromAverage(*Left, average);
  const float dRight = distanceFromAverage(*Right, average);
  if (dLeft > dRight) {
    return -1;
  }
  return dLeft == dRight ? 0 : 1;
}

std::int32_t TCenterComparator::Compare(const std::shared_ptr<IFinderPattern> &Left,
                                        const std::shared_ptr<IFinderPattern> &Right) const {
  if (Left->count() != Right->count()) {
    return Right->count() - Left->count();
  }
  const float dLeft = distanceFromAverage(*Left, average);
  const float dRight = distanceFromAverage(*Right, average);
  if (dLeft > dRight) {
    return 1;
  }
  return dLeft == dRight ? 0 : -1;
}

TFinderPatternFinder::TFinderPatternFinder(const TBitMatrix &image)
    : TFinderPatternFinder(image, TResultPointCallback{}) {}

TFinderPatternFinder::TFinderPatternFinder(const TBitMatrix &image,
                                           TResultPointCallback resultPointCallback)
    : FImage(&image), FresultPointCallback(std::move(resultPointCallback)) {}

bool TFinderPatternFinder::hasFinderRatios(const TStateCount &stateCount) {
  return hasFinderRatios(stateCount, false);
}

bool TFinderPatternFinder::hasFinderRatios(const TStateCount &stateCount, bool relaxed) {
  // Within half a module, every outer run is shorter than 1.5 modules and
  // the centre run longer: most run patterns fail here, before any
  // arithmetic.
  if (!relaxed && (stateCount[2] <= stateCount[0] || stateCount[2] <= stateCount[1] ||
                   stateCount[2] <= stateCount[3] || stateCount[2] <= stateCount[4])) {
    return false;
  }
  std::int32_t totalModuleSize = 0;
  for (const std::int32_t count : stateCount) {
    if (count == 0) {
      return false;
    }
    totalModuleSize += count;
  }
  if (totalModuleSize < 7) {
    return false;
  }
  const std::int32_t moduleSize = (totalModuleSize << ratioShift) / 7;
  // Half a module per run; three quarters in the relaxed second pass.
  const std::int32_t maxVariance = relaxed ? (moduleSize * 3) / 4 : moduleSize / 2;
  const auto deviation = [&](std::int32_t count, std::int32_t modules) {
    return std::abs(modules * moduleSize - (count << ratioShift));
  };
  return deviation(stateCount[0], 1) < maxVariance && deviation(stateCount[1], 1) < maxVariance &&
         deviation(stateCount[2], 3) < 3 * maxVariance &&
         deviation(stateCount[3], 1) < maxVariance && deviation(stateCount[4], 1) < maxVariance;
}

float TFinderPatternFinder::centreFromRunEnd(const TStateCount &stateCount, std::int32_t end) {
  const auto centre =
      static_cast<float>((end - stateCount[4] - stateCount[3]) - stateCount[2] / 2.0);
  return std::isnan(centre) ? -1.0f : centre;
}

std::int32_t TFinderPatternFinder::crossCheckRuns(std::int32_t startX, std::int32_t startY,
                                                  std::int32_t dx, std::int32_t dy,
                                                  std::int32_t maxCount) {
  TStateCount &stateCount = FCrossCheckStateCount;
  stateCount.fill(0);
  const TBitMatrix &bits = *FImage;
  const std::int32_t width = bits.width();
  const std::int32_t height = bits.height();
  const auto inside = [&](std::int32_t t) {
    const std::int32_t x = startX + t * dx;
    const std::int32_t y = startY + t * dy;
    return x >= 0 && y >= 0 && x < width && y < height;
  };
  const auto black = [&](std::int32_t t) { return bits.getBit(startX + t * dx, startY + t * dy); };

  // Backwards from the point itself: centre, inner white, outer black.
  std::int32_t t = 0;
  while (inside(t) && black(t)) {
    ++stateCount[2];
    --t;
  }
  if (!inside(t)) {
    return -1;
  }
  while (inside(t) && !black(t) && stateCount[1] <= maxCount) {
    ++stateCount[1];
    --t;
  }
  if (!inside(t) || stateCount[1] > maxCount) {
    return -1;
  }
  while (inside(t) && black(t) && stateCount[0] <= maxCount) {
    ++stateCount[0];
    --t;
  }
  if (stateCount[0] > maxCount) {
    return -1;
  }

  // Forwards from the next pixel: rest of the centre, inner white, outer black.
  t = 1;
  while (inside(t) && black(t)) {
    ++stateCount[2];
    ++t;
  }
  if (!inside(t)) {
    return -1;
  }
  while (inside(t) && !black(t) && stateCount[3] < maxCount) {
    ++stateCount[3];
    ++t;
  }
  if (!inside(t) || stateCount[3] >= maxCount) {
    return -1;
  }
  while (inside(t) && black(t) && stateCount[4] < maxCount) {
    ++stateCount[4];
    ++t;
  }
  if (stateCount[4] >= maxCount) {
    return -1;
  }
  return t;
}

std::int32_t TFinderPatternFinder::crossCheckTotal() const {
  std::int32_t total = 0;
  for (const std::int32_t count : FCrossCheckStateCount) {
    total += count;
  }
  return total;
}

float TFinderPatternFinder::checkVertical(std::int32_t startRow, std::int32_t centreColumn,
                                          std::int32_t maxCount, std::int32_t expectedTotal) {
  const std::int32_t end = crossCheckRuns(centreColumn, startRow, 0, 1, maxCount);
  if (end < 0) {
    return -1.0f;
  }
  const std::int32_t total = crossCheckTotal();
  if (Frelaxed) {
    // Trying harder: a symbol seen at a steep slant and turned is crossed
    // by a column up to twice as long (or short) as by a row, the runs
    // still in proportion. Only beyond 5/2 either way did the column cross
    // something else.
    if (2 * total >= 5 * expectedTotal || 5 * total <= 2 * expectedTotal) {
      return -1.0f;
    }
  } else if (5 * std::abs(total - expectedTotal) >= 2 * expectedTotal) {
    // The column may differ from the row by up to 2/5 of the row's total: a
    // tilted or foreshortened symbol is narrower one way than the other, but
    // a larger difference means the column crossed something else.
    return -1.0f;
  }
  return hasFinderRatios(FCrossCheckStateCount, Frelaxed)
             ? centreFromRunEnd(FCrossCheckStateCount, startRow + end)
             : -1.0f;
}

float TFinderPatternFinder::checkHorizontal(std::int32_t startColumn, std::int32_t centreRow,
                                            std::int32_t maxCount, std::int32_t expectedTotal) {
  const std::int32_t end = crossCheckRuns(startColumn, centreRow, 1, 0, maxCount);
  if (end < 0) {
    return -1.0f;
  }
  // The same row as the first scan, now through the refined centre: it must
  // agree within 1/5, half the tolerance allowed between row and column.
  if (5 * std::abs(crossCheckTotal() - expectedTotal) >= expectedTotal) {
    return -1.0f;
  }
  return hasFinderRatios(FCrossCheckStateCount, Frelaxed)
             ? centreFromRunEnd(FCrossCheckStateCount, startColumn + end)
             : -1.0f;
}

bool TFinderPatternFinder::checkDiagonal(std::int32_t centreRow, std::int32_t centreColumn,
                                         std::int32_t maxCount, std::int32_t expectedTotal) {
  if (crossCheckRuns(centreColumn, centreRow, 1, 1, maxCount) < 0) {
    return false;
  }
  // Along the diagonal the rings look up to sqrt(2) times wider, and much
  // wider at a steep angle; only a total off by 2x the row's or more means
  // the diagonal left the pattern.
  if (std::abs(crossCheckTotal() - expectedTotal) >= 2 * expectedTotal) {
    return false;
  }
  return hasFinderRatios(FCrossCheckStateCount, Frelaxed);
}

bool TFinderPatternFinder::registerCandidate(const TStateCount &stateCount, std::int32_t row,
                                             std::int32_t endColumn) {
  const std::int32_t total =
      stateCount[0] + stateCount[1] + stateCount[2] + stateCount[3] + stateCount[4];
  float centreColumn = centreFromRunEnd(stateCount, endColumn);
  if (centreColumn == -1.0f) {
    return false;
  }
  const float centreRow = checkVertical(row, MathUtils::floor(centreColumn), stateCount[2], total);
  if (centreRow == -1.0f) {
    return false;
  }
  centreColumn = checkHorizontal(MathUtils::floor(centreColumn), MathUtils::floor(centreRow),
                                 stateCount[2], total);
  if (centreColumn == -1.0f) {
    return false;
  }
  if (!checkDiagonal(MathUtils::floor(centreRow), MathUtils::floor(centreColumn), stateCount[2],
                     total)) {
    return false;
  }

  const auto moduleSize = static_cast<float>(total / 7.0);
  for (auto &candidate : FPossibleCenters) {
    if (candidate->matchesCentre(moduleSize, centreRow, centreColumn)) {
      candidate = candidate->averagedWith(centreRow, centreColumn, moduleSize);
      return true;
    }
  }
  auto point = TFinderPatternHelpers::CreateFinderPattern(centreColumn, centreRow, moduleSize);
  FPossibleCenters.push_back(point);
  FcandidatesFull = FPossibleCenters.size() >= maximumCandidates;
  if (FresultPointCallback) {
    FresultPointCallback(point);
  }
  return true;
}

std::int32_t TFinderPatternFinder::rowSkipFromConfirmed() {
  if (FPossibleCenters.size() <= 1) {
    return 0;
  }
  const IFinderPattern *firstConfirmed = nullptr;
  for (const auto &center : FPossibleCenters) {
    if (center->count() < confirmQuorum) {
      continue;
    }
    if (firstConfirmed == nullptr) {
      firstConfirmed = center.get();
      continue;
    }
    // The first two confirmed centres are two corners of the symbol; the
    // third lies at least this far below the first.
    FhasSkipped = true;
    const std::int32_t skip =
        MathUtils::floor(static_cast<double>(std::fabs(firstConfirmed->x() - center->x())) -
                         std::fabs(firstConfirmed->y() - center->y()));
    return skip / 2;
  }
  return 0;
}

bool TFinderPatternFinder::confirmedCentresAgree() const {
  std::int32_t confirmedCount = 0;
  float totalModuleSize = 0.0f;
  for (const auto &pattern : FPossibleCenters) {
    if (pattern->count() >= confirmQuorum) {
      ++confirmedCount;
      totalModuleSize += pattern->estimatedModuleSize();
    }
  }
  if (confirmedCount < 3) {
    return false;
  }
  const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
  float totalDeviation = 0.0f;
  for (const auto &pattern : FPossibleCenters) {
    totalDeviation += std::fabs(pattern->estimatedModuleSize() - average);
  }
  // The three finder patterns of one symbol share a module size; a total
  // spread above 5% of the summed sizes means some candidate is not one of
  // them yet, so the row scan goes on.
  return totalDeviation <= 0.05f * totalModuleSize;
}

bool TFinderPatternFinder::confirmedCentresFormSymbol() const {
  TFinderPatternArray confirmed;
  for (const auto &pattern : FPossibleCenters) {
    if (pattern->count() >= confirmQuorum) {
      confirmed.push_back(pattern);
    }
  }
  return !plausibleFinderTriples(confirmed, {}, 1).empty();
}

TFinderPatternArray TFinderPatternFinder::pickThreeCentres() {
  const std::size_t startSize = FPossibleCenters.size();
  if (startSize < 3) {
    return {};
  }

  if (startSize > 3) {
    double totalModuleSize = 0.0;
    double square = 0.0;
    for (const auto &center : FPossibleCenters) {
      const double size = center->estimatedModuleSize();
      totalModuleSize += size;
      square += size * size;
    }
    const double average = totalModuleSize / static_cast<double>(startSize);
    // Rounding can make the variance slightly negative; treat that as zero.
    const double variance = square / static_cast<double>(startSize) - average * average;
    const auto standardDeviation = static_cast<float>(std::sqrt(std::max(0.0, variance)));

    const TFurthestFromAverageComparator furthest(static_cast<float>(average));
    std::sort(FPossibleCenters.begin(), FPossibleCenters.end(),
              [&](const auto &a, const auto &b) { return furthest.Compare(a, b) < 0; });

    // Drop candidates whose module size strays from the average by more than
    // the standard deviation, but never by less than a fifth of the average:
    // sizes measured on real images spread that much even within one symbol,
    // and a tight cluster must not be thinned out for its small spread.
    const double fifthOfAverage = 0.2 * static_cast<double>(static_cast<float>(average));
    const float limit = static_cast<float>(standardDeviation >= fifthOfAverage
                                               ? static_cast<double>(standardDeviation)
                                               : fifthOfAverage);
    std::size_t index = 0;
    while (index < FPossibleCenters.size() && FPossibleCenters.size() > 3) {
      const double size = FPossibleCenters[index]->estimatedModuleSize();
      if (!(std::fabs(size - average) <= limit)) {
        FPossibleCenters.erase(FPossibleCenters.begin() + static_cast<std::ptrdiff_t>(index));
      } else {
        ++index;
      }
    }
  }

  if (FPossibleCenters.size() > 3) {
    double totalModuleSize = 0.0;
    for (const auto &center : FPossibleCenters) {
      totalModuleSize += center->estimatedModuleSize();
    }
    const auto average =
        static_cast<float>(totalModuleSize / static_cast<double>(FPossibleCenters.size()));
    const TCenterComparator nearest(average);
    std::sort(FPossibleCenters.begin(), FPossibleCenters.end(),
              [&](const auto &a, const auto &b) { return nearest.Compare(a, b) < 0; });
  }

  return {FPossibleCenters[0], FPossibleCenters[1], FPossibleCenters[2]};
}

std::unique_ptr<TFinderPatternInfo> TFinderPatternFinder::find(const TDecodeHints *hints) {
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  scanRows(tryHarder);
  // Without a skip the scan took every row findAllCandidates() takes, with
  // the same answers: its candidates are kept for it, in their order (the
  // choice below may reorder the list; the patterns themselves are never
  // changed, a merged sighting is a new pattern).
  FEveryCandidate.reset();
  if (!FhasSkipped)
    FEveryCandidate = FPossibleCenters;
  const auto confirmed = [this] {
    return std::count_if(FPossibleCenters.begin(), FPossibleCenters.end(),
                         [](const auto &center) { return center->count() >= confirmQuorum; });
  };
  if (tryHarder && confirmed() < 3) {
    // Blur and binarisation at 2 to 3 pixels per module easily make a white
    // ring a pixel too thin for the half-module tolerance. Trying harder
    // means a second scan that allows three quarters of a module per run.
    // Loose ratios also fit specks of noise, so only patterns seen on two
    // rows count, and without three of them the first scan's answer stands.
    TFinderPatternArray strictCenters = std::move(FPossibleCenters);
    const bool strictHasSkipped = FhasSkipped;
    FPossibleCenters.clear();
    FhasSkipped = false;
    FcandidatesFull = false;
    Frelaxed = true;
    scanRows(tryHarder);
    std::erase_if(FPossibleCenters,
                  [](const auto &center) { return center->count() < confirmQuorum; });
    if (FPossibleCenters.size() < 3) {
      FPossibleCenters = std::move(strictCenters);
      FhasSkipped = strictHasSkipped;
    }
    Frelaxed = false;
  }
  TFinderPatternArray patternInfo = pickThreeCentres();
  if (patternInfo.empty()) {
    return nullptr;
  }
  TFinderPatternHelpers::orderBestPatterns(patternInfo);
  if (!isPlausibleFinderTriple(patternInfo)) {
    // The three chosen by module size alone cannot be one symbol's (a
    // finder-like spot in the data was taken for a pattern): three others
    // that can be are the better answer.
    auto others = plausibleFinderTriples(FPossibleCenters, {}, 1);
    if (!others.empty()) {
      patternInfo = std::move(others.front());
    }
  }
  return std::make_unique<TFinderPatternInfo>(patternInfo);
}

TFinderPatternArray TFinderPatternFinder::findAllCandidates(const TDecodeHints *hints) {
  FPossibleCenters.clear();
  FhasSkipped = false;
  FScanAll = true;
  scanRows(HasHint(hints, TDecodeHintType::TRY_HARDER));
  FScanAll = false;
  return FPossibleCenters;
}

void TFinderPatternFinder::rowTransitions(std::int32_t row) {
  // Where a row changes colour, a word of 32 pixels at a time: bit x of the
  // word XOR the word shifted up by one (with the previous word's last
  // pixel shifted in) is set where pixel x differs from pixel x - 1. Runs
  // of one colour across whole words cost nothing. The row starts white, so
  // the first position is the first black pixel.
  FTransitions.clear();
  const std::int32_t width = FImage->width();
  const std::int32_t rowSize = FImage->rowSize();
  const std::uint32_t *words =
      FImage->Bits().data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowSize);
  std::uint32_t previous = 0;
  for (std::int32_t w = 0; w < rowSize; ++w) {
    std::uint32_t word = words[w];
    const std::int32_t base = w * 32;
    if (width - base < 32) {
      word &= (1U << (width - base)) - 1U;
    }
    std::uint32_t changes = word ^ ((word << 1) | previous);
    previous = word >> 31;
    while (changes != 0) {
      const std::int32_t x = base + std::countr_zero(changes);
      if (x >= width) {
        return;
      }
      FTransitions.push_back(x);
      changes &= changes - 1;
    }
  }
}

void TFinderPatternFinder::scanRows(bool tryHarder) {
  const std::int32_t maxI = FImage->height();
  const std::int32_t maxJ = FImage->width();
  std::int32_t iSkip = (3 * maxI) / (4 * maximumModules);
  if (iSkip < minimumRowStep || tryHarder) {
    iSkip = minimumRowStep;
  }
  FTransitions.reserve(static_cast<std::size_t>(maxJ) + 1);

  // Each row is read as runs of one colour: run k spans FTransitions[k] to
  // FTransitions[k + 1] (the last one to the row's end), black for even k.
  // Five runs from a black one, black-white-black-white-black, are looked
  // at where a white pixel follows them; then the five from the next black
  // run, or, after a confirmed centre, from the first black run after it.
  // Five runs that end at the row's end are looked at last.
  bool done = false;
  TStateCount stateCount{};
  for (std::int32_t i = iSkip - 1; i < maxI && !done; i += iSkip) {
    rowTransitions(i);
    const auto runs = static_cast<std::int32_t>(FTransitions.size());
    const std::int32_t *at = FTransitions.data();
    const auto runEnd = [&](std::int32_t k) { return k + 1 < runs ? at[k + 1] : maxJ; };
    const auto fiveRuns = [&](std::int32_t k) {
      for (std::int32_t n = 0; n < 5; ++n) {
        stateCount[static_cast<std::size_t>(n)] = runEnd(k + n) - at[k + n];
      }
    };
    std::int32_t k = 0;
    bool rowDone = false;
    for (; k + 5 < runs; k += 2) {
      fiveRuns(k);
      const std::int32_t j = at[k + 5];
      if (!hasFinderRatios(stateCount, Frelaxed) || !registerCandidate(stateCount, i, j)) {
        continue;
      }
      if (FcandidatesFull) {
        done = true;
        rowDone = true;
        break;
      }
      // A confirmed centre: look at every second row from now on.
      iSkip = 2;
      if (FScanAll) {
        // Keep scanning every row to the end.
      } else if (FhasSkipped) {
        done = confirmedCentresAgree() && confirmedCentresFormSymbol();
      } else {
        const std::int32_t rowSkip = rowSkipFromConfirmed();
        if (rowSkip > stateCount[2]) {
          // Jump to where the third pattern can first appear.
          i += rowSkip - stateCount[2] - iSkip;
          rowDone = true;
          break;
        }
      }
      // The next five runs start after this pattern and the white beyond.
      k += 4;
    }
    if (rowDone || k + 5 != runs) {
      continue;
    }
    fiveRuns(k);
    if (hasFinderRatios(stateCount, Frelaxed) && registerCandidate(stateCount, i, maxJ)) {
      iSkip = stateCount[0];
      if (FcandidatesFull) {
        done = true;
      } else if (FhasSkipped) {
        done = confirmedCentresAgree() && confirmedCentresFormSymbol();
      }
    }
  }
}

} // namespace ruvqr::QrCode::Internal
