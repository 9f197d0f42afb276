#pragma once
// The QR detector: finds the three finder patterns, measures the module size
// between them, derives the symbol's dimension, looks for the bottom-right
// alignment pattern where the provisional version puts one, and samples the
// module grid through a perspective transform.

#include "Common/BitMatrix.h"
#include "Common/DetectorResult.h"
#include "DecodeHintType.h"
#include "QrCode/Internal/AlignmentPattern.h"
#include "QrCode/Internal/FinderPatternInfo.h"
#include "ResultPoint.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ruvqr::Common {
class TPerspectiveTransform;
} // namespace ruvqr::Common

namespace ruvqr::QrCode::Internal {

class TVersion;

class TDetector {
public:
  // The image is borrowed and must outlive the detector.
  explicit TDetector(const TBitMatrix &image);
  virtual ~TDetector();
  TDetector(const TDetector &) = delete;
  TDetector &operator=(const TDetector &) = delete;

  const TBitMatrix &image() const { return *FImage; }
  const TResultPointCallback &ResultPointCallback() const { return FResultPointCallback; }

  // The sampled symbol with its points (bottom-left, top-left, top-right
  // finder centres and, when found, the alignment pattern), or nullptr.
  // Reads NEED_RESULT_POINT_CALLBACK and TRY_HARDER; hints may be null.
  std::unique_ptr<TDetectorResult> detect();
  std::unique_ptr<TDetectorResult> detect(const TDecodeHints *hints);

  // For a picture whose first detection gave nothing readable: samples the
  // symbols that other triples of finder candidates locate (the rows
  // scanned to the end, triples most like a square symbol first, the one
  // detect() used left out, at most maxOtherTriples) and hands each to
  // `accept` until it answers true; that result is returned, else nullptr.
  std::unique_ptr<TDetectorResult>
  detectOthers(const TDecodeHints *hints, const std::function<bool(TDetectorResult &)> &accept);

  static constexpr std::size_t maxOtherTriples = 6;

  // For a picture that may hold several symbols: samples the symbol of each
  // plausible triple of finder candidates (the rows scanned to the end, the
  // triples most like a square symbol first, at most maxTriples) and hands
  // it to `accept`. A triple that shares a pattern with one `accept` took
  // (answered true for), or with `used` (patterns of symbols already read),
  // is not sampled: each finder pattern belongs to one symbol; nor is a
  // candidate centred where `known` says (a symbol an earlier look at the
  // picture read). Returns the patterns of the accepted triples, `used`
  // included.
  TFinderPatternArray detectEach(const TDecodeHints *hints, TFinderPatternArray used,
                                 std::size_t maxTriples,
                                 const std::function<bool(TDetectorResult &)> &accept,
                                 const std::function<bool(float x, float y)> &known = {});
  // The most often seen candidates detectEach() forms triples of: enough for
  // fifteen symbols.
  static constexpr std::size_t maxCandidatesEach = 45;
  // The finder patterns detect() chose (empty before, or when it found none).
  const TFinderPatternArray &firstTriple() const { return FFirstTriple; }

  // Average module size measured across the finder patterns along the lines
  // top-left -> top-right and top-left -> bottom-left; NaN when undefined.
  virtual float estimateModuleSize(const IResultPoint &topLeft, const IResultPoint &topRight,
                                   const IResultPoint &bottomLeft);
  // Samples the symbol that the three finder patterns locate, or nullptr.
  virtual std::unique_ptr<TDetectorResult> detectFromFinders(const TFinderPatternInfo &info);
  // The dimension detectFromFinders() samples for these patterns (0 when
  // their module size cannot be measured).
  std::int32_t estimatedDimension(const TFinderPatternInfo &info);
  // The same symbol sampled as a grid of `dimension` modules instead of the
  // estimated one, or nullptr.
  std::unique_ptr<TDetectorResult> detectWithDimension(const TFinderPatternInfo &info,
                                                       std::int32_t dimension);
  // The legal dimensions next to an estimate, nearest first: the two either
  // side of an estimate that lies between two (3 mod 4), else those a
  // version below and above.
  static std::vector<std::int32_t> dimensionsNear(std::int32_t estimate);
  // The map from module coordinates to the image of the grid last sampled
  // (by detect, detectFromFinders or detectWithDimension), nullptr when the
  // last sampling gave nothing. Module (x, y) has its centre at
  // (x + 0.5, y + 0.5).
  const Common::TPerspectiveTransform *lastTransform() const { return FLastTransform.get(); }

  // Modules across the symbol: the centre distances in modules (nearest,
  // halves to even), averaged, plus 7, moved to 1 mod 4 when it is even.
  static std::int32_t dimensionFromFinders(const IResultPoint &topLeft,
                                           const IResultPoint &topRight,
                                           const IResultPoint &bottomLeft, float moduleSize);

  // Maps the module grid of a dimension x dimension symbol onto the image:
  // finder centres at (3.5, 3.5), (dimension - 3.5, 3.5), (3.5, dimension -
  // 3.5), and the alignment pattern 3 modules further in than the fourth
  // finder position would be (or that position itself when there is none).
  static std::unique_ptr<Common::TPerspectiveTransform>
  buildTransform(const IResultPoint &topLeft, const IResultPoint &topRight,
                 const IResultPoint &bottomLeft, const IAlignmentPattern *alignment,
                 std::int32_t dimension);

protected:
  // Length of the black-white-black run through (fromX, fromY) towards
  // (toX, toY) and away from it, the shared start pixel counted once.
  float runLengthBothWays(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                          std::int32_t toY) const;
  // Length of one black-white-black run walked from (fromX, fromY) towards
  // (toX, toY); NaN when the walk ends before the third run does.
  float runLength(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY) const;
  // The alignment pattern within allowanceFactor module sizes of the
  // estimate, or nullptr.
  std::shared_ptr<IAlignmentPattern> alignmentInRegion(float moduleSize, std::int32_t estimatedX,
                                                       std::int32_t estimatedY,
                                                       float allowanceFactor);
  // The same, expecting the pattern's runs rowModuleSize pixels long along a
  // row and columnModuleSize down a column (a symbol seen at a slant).
  std::shared_ptr<IAlignmentPattern> alignmentInRegion(float moduleSize, std::int32_t estimatedX,
                                                       std::int32_t estimatedY,
                                                       float allowanceFactor, float rowModuleSize,
                                                       float columnModuleSize);

private:
  // Every finder candidate of the image (TFinderPatternFinder::
  // findAllCandidates), from the scan detect() made when that scan went
  // over every row, from a scan of its own otherwise.
  TFinderPatternArray everyCandidate(const TDecodeHints *hints) const;
  std::unique_ptr<TDetectorResult> sampleFromFinders(const TFinderPatternInfo &info,
                                                     float moduleSize, std::int32_t dimension);
  TFinderPatternArray FFirstTriple;
  // detect()'s scan's candidates when they are every candidate, and whether
  // it tried harder.
  std::optional<TFinderPatternArray> FEveryCandidate;
  bool FEveryCandidateTryHarder = false;
  std::unique_ptr<Common::TPerspectiveTransform> FLastTransform;
  // The dimension the version-information blocks state, when they are
  // readable and near the estimate; otherwise the estimate unchanged.
  std::int32_t confirmDimension(const IResultPoint &topLeft, const IResultPoint &topRight,
                                const IResultPoint &bottomLeft, std::int32_t dimension) const;
  // Decodes the two version-information blocks as placed by a grid of that
  // dimension (nullptr for a block that decodes to no version).
  void readVersionBlocks(const IResultPoint &topLeft, const IResultPoint &topRight,
                         const IResultPoint &bottomLeft, std::int32_t dimension,
                         const TVersion *(&read)[2]) const;
  // A transform anchored on the symbol's bottom-right corner traced from
  // the finder edges, or nullptr when the corner cannot be traced or lies
  // more than maxOffsetModules from the three finders' parallelogram corner.
  std::unique_ptr<Common::TPerspectiveTransform>
  cornerAnchoredTransform(const IResultPoint &topLeft, const IResultPoint &topRight,
                          const IResultPoint &bottomLeft, float moduleSize, std::int32_t dimension,
                          float maxOffsetModules) const;
  float moduleSizeAlong(const IResultPoint &pattern, const IResultPoint &other) const;

  const TBitMatrix *FImage;
  TResultPointCallback FResultPointCallback;
};

} // namespace ruvqr::QrCode::Internal
