#pragma once
// Finds the three finder patterns of a QR symbol in a binarised image: scans
// rows for black-white-black-white-black runs in the ratio 1:1:3:1:1,
// confirms each hit across the column, the row and the diagonal through its
// centre, merges repeated sightings, and picks the three centres that best
// fit one symbol.

#include "Common/BitMatrix.h"
#include "DecodeHintType.h"
#include "QrCode/Internal/FinderPattern.h"
#include "QrCode/Internal/FinderPatternInfo.h"
#include "ResultPoint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ruvqr::QrCode::Internal {

// Orders patterns by how far their module size lies from an average, the
// farthest first.
class TFurthestFromAverageComparator {
public:
  explicit TFurthestFromAverageComparator(float average) : average(average) {}
  std::int32_t Compare(const std::shared_ptr<IFinderPattern> &Left,
                       const std::shared_ptr<IFinderPattern> &Right) const;

private:
  float average;
};

// Orders patterns by sightings, the most seen first, and among equal counts
// by module size nearest an average.
class TCenterComparator {
public:
  explicit TCenterComparator(float average) : average(average) {}
  std::int32_t Compare(const std::shared_ptr<IFinderPattern> &Left,
                       const std::shared_ptr<IFinderPattern> &Right) const;

private:
  float average;
};

class TFinderPatternFinder {
public:
  // Run lengths across a finder pattern: outer black, white, centre black,
  // white, outer black, in the direction of the scan.
  using TStateCount = std::array<std::int32_t, 5>;

  static constexpr std::int32_t minimumRowStep = 3;
  static constexpr std::int32_t maximumModules = 97;
  static constexpr std::int32_t ratioShift = 8;
  static constexpr std::int32_t confirmQuorum = 2;
  // Every sighting is compared with every candidate so far. An image with
  // more distinct candidates than this is texture (a tiled or printed
  // pattern), not a few symbols: the row scan stops there and the choice is
  // made among them, so that a search stays linear in the pixels whatever
  // they show. A sheet of dozens of symbols stays well below it.
  static constexpr std::size_t maximumCandidates = 256;

  // The image is borrowed and must outlive the finder.
  explicit TFinderPatternFinder(const TBitMatrix &image);
  TFinderPatternFinder(const TBitMatrix &image, TResultPointCallback resultPointCallback);
  virtual ~TFinderPatternFinder() = default;
  TFinderPatternFinder(const TFinderPatternFinder &) = delete;
  TFinderPatternFinder &operator=(const TFinderPatternFinder &) = delete;

  // The three patterns ordered bottom-left, top-left, top-right, or nullptr
  // when fewer than three candidates were found. Only TRY_HARDER is read
  // from the hints (which may be null): it scans every third row and, when
  // fewer than three patterns were seen twice, scans again with looser run
  // ratios.
  virtual std::unique_ptr<TFinderPatternInfo> find(const TDecodeHints *hints);

  // Every candidate centre the image shows: the rows are scanned to the end,
  // without the early stop and the row skip that find() takes once three
  // confirmed patterns agree (those can belong to different symbols when a
  // picture holds several). Reads TRY_HARDER like find().
  TFinderPatternArray findAllCandidates(const TDecodeHints *hints);

  // Whether five run lengths have the finder proportions 1:1:3:1:1 within
  // half a module each (fixed point with ratioShift fractional bits).
  static bool hasFinderRatios(const TStateCount &stateCount);
  // The same with three quarters of a module allowed per run when relaxed.
  static bool hasFinderRatios(const TStateCount &stateCount, bool relaxed);
  // The centre of the middle run given the position just after the last run;
  // -1 when undefined.
  static float centreFromRunEnd(const TStateCount &stateCount, std::int32_t end);

  // The candidate centres seen so far, in order of first sighting.
  const TFinderPatternArray &possibleCenters() const { return FPossibleCenters; }

  // After find(): what findAllCandidates() would answer with the same
  // hints, when find()'s first scan went over the rows exactly as that one
  // does (no rows skipped towards a third pattern, no early end: fewer than
  // two centres were ever confirmed at once); empty otherwise.
  const std::optional<TFinderPatternArray> &everyCandidate() const { return FEveryCandidate; }

protected:
  const TBitMatrix &image() const { return *FImage; }

  float checkVertical(std::int32_t startRow, std::int32_t centreColumn, std::int32_t maxCount,
                      std::int32_t expectedTotal);
  float checkHorizontal(std::int32_t startColumn, std::int32_t centreRow, std::int32_t maxCount,
                        std::int32_t expectedTotal);
  bool checkDiagonal(std::int32_t centreRow, std::int32_t centreColumn, std::int32_t maxCount,
                     std::int32_t expectedTotal);
  // Confirms a row hit and merges it into the candidates; false when a
  // cross-check rejects it.
  bool registerCandidate(const TStateCount &stateCount, std::int32_t row, std::int32_t endColumn);
  std::int32_t rowSkipFromConfirmed();
  bool confirmedCentresAgree() const;
  // Whether three of the confirmed centres can be one symbol's finder
  // patterns; until then the row scan goes on.
  bool confirmedCentresFormSymbol() const;
  TFinderPatternArray pickThreeCentres();

private:
  // One pass over the rows, collecting candidates.
  void scanRows(bool tryHarder);
  // Fills FTransitions with the columns where row `row` changes colour.
  void rowTransitions(std::int32_t row);
  std::vector<std::int32_t> FTransitions;
  bool FScanAll = false;
  // Re-counts the five runs through (startX, startY) along the step (dx, dy):
  // backwards from the point itself, forwards from the next pixel. Answers
  // the forward offset of the first pixel after the fifth run, or -1 when
  // the runs do not fit (edge reached too early, a run longer than allowed).
  std::int32_t crossCheckRuns(std::int32_t startX, std::int32_t startY, std::int32_t dx,
                              std::int32_t dy, std::int32_t maxCount);
  std::int32_t crossCheckTotal() const;

  const TBitMatrix *FImage;
  TFinderPatternArray FPossibleCenters;
  std::optional<TFinderPatternArray> FEveryCandidate;
  bool FhasSkipped = false;
  bool Frelaxed = false;
  // Set when maximumCandidates distinct candidates have been seen.
  bool FcandidatesFull = false;
  TStateCount FCrossCheckStateCount{};
  TResultPointCallback FresultPointCallback;
};

} // namespace ruvqr::QrCode::Internal
