#include "QrCode/Internal/Detector.h"

#include "Common/Detector/MathUtils.h"
#include "Common/GridSampler.h"
#include "Common/PerspectiveTransform.h"
#include "QrCode/Internal/AlignmentPatternFinder.h"
#include "QrCode/Internal/FinderEdgeCorner.h"
#include "QrCode/Internal/FinderPatternFinder.h"
#include "QrCode/Internal/FinderTriples.h"
#include "QrCode/Internal/Version.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ruvqr::QrCode::Internal {

namespace {

namespace MathUtils = Common::Detector::MathUtils;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct TChordModuleSizes {
  float row;
  float column;
};

// How long one module of a square pattern is along a row and down a column
// through its centre, where `grid` maps module (u, v) into the picture. Near
// that point the grid is affine, one module step right going to image vector
// a and one step down to b; a square of modules meets a line through its
// centre where the line leaves the square in module space, which along image
// direction d is after 1 / max(|M^-1 d|) pixels per module (M = [a b]).
// Upright that is the module size both ways; turned 45 degrees sqrt(2)
// times it; foreshortened along one axis and turned, the row and the column
// differ. Nothing when the grid is degenerate there.
std::optional<TChordModuleSizes> chordModuleSizes(const Common::TPerspectiveTransform &grid,
                                                  float u, float v) {
  std::vector<float> points = {u - 0.5f, v, u + 0.5f, v, u, v - 0.5f, u, v + 0.5f};
  grid.transformPoints(points);
  const double ax = static_cast<double>(points[2]) - points[0];
  const double ay = static_cast<double>(points[3]) - points[1];
  const double bx = static_cast<double>(points[6]) - points[4];
  const double by = static_cast<double>(points[7]) - points[5];
  const double area = std::fabs(ax * by - ay * bx);
  const double rowDenominator = std::max(std::fabs(ay), std::fabs(by));
  const double columnDenominator = std::max(std::fabs(ax), std::fabs(bx));
  // A module narrower than a tenth of its longer side is no usable grid.
  const double side = std::max(std::hypot(ax, ay), std::hypot(bx, by));
  if (!(area >= 0.1 * side * side) || !(rowDenominator > 0.0) || !(columnDenominator > 0.0)) {
    return std::nullopt;
  }
  const double row = area / rowDenominator;
  const double column = area / columnDenominator;
  if (!(row >= 1.0 && row < 1.0e4 && column >= 1.0 && column < 1.0e4)) {
    return std::nullopt;
  }
  return TChordModuleSizes{static_cast<float>(row), static_cast<float>(column)};
}

} // namespace

TDetector::TDetector(const TBitMatrix &image) : FImage(&image) {}

TDetector::~TDetector() = default;

std::unique_ptr<TDetectorResult> TDetector::detect() {
  return detect(nullptr);
}

std::unique_ptr<TDetectorResult> TDetector::detect(const TDecodeHints *hints) {
  if (!HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
    FResultPointCallback = nullptr;
  } else {
    const THintValue &value = hints->at(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    if (const auto *event = std::get_if<std::shared_ptr<TResultPointEventObject>>(&value);
        event != nullptr && *event) {
      FResultPointCallback = (*event)->Event();
    }
  }

  TFinderPatternFinder finder(*FImage, FResultPointCallback);
  const std::unique_ptr<TFinderPatternInfo> info = finder.find(hints);
  FEveryCandidate = finder.everyCandidate();
  FEveryCandidateTryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  FFirstTriple.clear();
  if (!info) {
    return nullptr;
  }
  FFirstTriple = {info->bottomLeft(), info->topLeft(), info->topRight()};
  return detectFromFinders(*info);
}

TFinderPatternArray TDetector::everyCandidate(const TDecodeHints *hints) const {
  if (FEveryCandidate && FEveryCandidateTryHarder == HasHint(hints, TDecodeHintType::TRY_HARDER))
    return *FEveryCandidate;
  TFinderPatternFinder finder(*FImage);
  return finder.findAllCandidates(hints);
}

std::unique_ptr<TDetectorResult>
TDetector::detectOthers(const TDecodeHints *hints,
                        const std::function<bool(TDetectorResult &)> &accept) {
  // Only a picture with more candidates than the three already tried.
  const TFinderPatternArray candidates = everyCandidate(hints);
  if (candidates.size() < (FFirstTriple.empty() ? 3U : 4U)) {
    return nullptr;
  }
  for (const auto &triple : plausibleFinderTriples(candidates, FFirstTriple, maxOtherTriples)) {
    auto result = detectFromFinders(TFinderPatternInfo(triple));
    if (result && accept(*result)) {
      return result;
    }
  }
  return nullptr;
}

TFinderPatternArray TDetector::detectEach(const TDecodeHints *hints, TFinderPatternArray used,
                                          std::size_t maxTriples,
                                          const std::function<bool(TDetectorResult &)> &accept,
                                          const std::function<bool(float x, float y)> &known) {
  const TFinderPatternArray candidates = everyCandidate(hints);
  if (candidates.size() < 3) {
    return used;
  }
  // Every candidate may take part: a sheet of symbols has three per symbol.
  const auto isUsed = [&used](const IFinderPattern &pattern) {
    return std::any_of(used.begin(), used.end(), [&](const auto &taken) {
      const float reach = std::max(pattern.estimatedModuleSize(), taken->estimatedModuleSize());
      return std::fabs(pattern.x() - taken->x()) <= reach &&
             std::fabs(pattern.y() - taken->y()) <= reach;
    });
  };
  TFinderPatternArray free;
  for (const auto &candidate : candidates) {
    if (candidate && !isUsed(*candidate) && !(known && known(candidate->x(), candidate->y()))) {
      free.push_back(candidate);
    }
  }
  if (free.size() < 3) {
    return used;
  }
  for (const auto &triple : plausibleFinderTriples(free, {}, maxTriples, maxCandidatesEach)) {
    if (std::any_of(triple.begin(), triple.end(),
                    [&](const auto &pattern) { return isUsed(*pattern); })) {
      continue;
    }
    auto result = detectFromFinders(TFinderPatternInfo(triple));
    if (result && accept(*result)) {
      used.insert(used.end(), triple.begin(), triple.end());
    }
  }
  return used;
}

std::unique_ptr<TDetectorResult> TDetector::detectFromFinders(const TFinderPatternInfo &info) {
  const IFinderPattern &topLeft = *info.topLeft();
  const IFinderPattern &topRight = *info.topRight();
  const IFinderPattern &bottomLeft = *info.bottomLeft();

  const float moduleSize = estimateModuleSize(topLeft, topRight, bottomLeft);
  if (!(moduleSize >= 1.0f)) {
    return nullptr;
  }
  std::int32_t dimension = dimensionFromFinders(topLeft, topRight, bottomLeft, moduleSize);
  dimension = confirmDimension(topLeft, topRight, bottomLeft, dimension);
  return sampleFromFinders(info, moduleSize, dimension);
}

std::int32_t TDetector::estimatedDimension(const TFinderPatternInfo &info) {
  const IFinderPattern &topLeft = *info.topLeft();
  const IFinderPattern &topRight = *info.topRight();
  const IFinderPattern &bottomLeft = *info.bottomLeft();
  const float moduleSize = estimateModuleSize(topLeft, topRight, bottomLeft);
  if (!(moduleSize >= 1.0f)) {
    return 0;
  }
  return confirmDimension(topLeft, topRight, bottomLeft,
                          dimensionFromFinders(topLeft, topRight, bottomLeft, moduleSize));
}

std::unique_ptr<TDetectorResult> TDetector::detectWithDimension(const TFinderPatternInfo &info,
                                                                std::int32_t dimension) {
  const float moduleSize =
      estimateModuleSize(*info.topLeft(), *info.topRight(), *info.bottomLeft());
  if (!(moduleSize >= 1.0f)) {
    return nullptr;
  }
  return sampleFromFinders(info, moduleSize, dimension);
}

std::vector<std::int32_t> TDetector::dimensionsNear(std::int32_t estimate) {
  // An estimate of 3 mod 4 lies between two legal dimensions; otherwise the
  // legal ones a version below and above.
  const std::int32_t step = (estimate & 3) == 3 ? 2 : 4;
  std::vector<std::int32_t> near;
  for (const std::int32_t candidate : {estimate - step, estimate + step}) {
    if (candidate >= 21 && candidate <= 177 && (candidate & 3) == 1) {
      near.push_back(candidate);
    }
  }
  return near;
}

std::unique_ptr<TDetectorResult> TDetector::sampleFromFinders(const TFinderPatternInfo &info,
                                                              float moduleSize,
                                                              std::int32_t dimension) {
  const IFinderPattern &topLeft = *info.topLeft();
  const IFinderPattern &topRight = *info.topRight();
  const IFinderPattern &bottomLeft = *info.bottomLeft();
  FLastTransform.reset();
  const TVersion *provisionalVersion = TVersion::getProvisionalVersionForDimension(dimension);
  if (provisionalVersion == nullptr) {
    return nullptr;
  }
  const std::int32_t modulesBetweenFPCenters = provisionalVersion->DimensionForVersion() - 7;

  // Three finder centres fix only an affine map of the grid. The corner
  // traced from the outer finder edges adds the perspective. Perspective
  // moves the corner by a few modules; up to 5 from the parallelogram's
  // corner it is trusted (nullptr when it cannot be traced or lies further).
  auto anchored =
      cornerAnchoredTransform(topLeft, topRight, bottomLeft, moduleSize, dimension, 5.0f);

  std::shared_ptr<IAlignmentPattern> alignment;
  if (!provisionalVersion->alignmentPatternCenters().empty()) {
    const float alignmentModule = static_cast<float>(dimension) - 6.5f;
    // Where the grid puts the pattern and how far off a found one may lie:
    // the edge lines are extrapolated across the whole symbol, so allow
    // more on larger symbols.
    const float tolerance = (3.0f + static_cast<float>(dimension) / 25.0f) * moduleSize;
    const auto alignmentNear =
        [&](const Common::TPerspectiveTransform &grid,
            std::initializer_list<float> allowances) -> std::shared_ptr<IAlignmentPattern> {
      std::vector<float> at = {alignmentModule, alignmentModule};
      grid.transformPoints(at);
      if (!(at[0] >= 0.0f && at[1] >= 0.0f && at[0] < static_cast<float>(FImage->width()) &&
            at[1] < static_cast<float>(FImage->height()))) {
        return nullptr;
      }
      const auto chords = chordModuleSizes(grid, alignmentModule, alignmentModule);
      if (!chords) {
        return nullptr;
      }
      for (const float allowance : allowances) {
        auto found = alignmentInRegion(moduleSize, MathUtils::floor(at[0]), MathUtils::floor(at[1]),
                                       allowance, chords->row, chords->column);
        if (found) {
          return MathUtils::distance(found->x(), found->y(), at[0], at[1]) <= tolerance ? found
                                                                                        : nullptr;
        }
      }
      return nullptr;
    };

    if (anchored) {
      // The perspective grid puts the pattern where it is; the
      // parallelogram's estimate can be modules off.
      alignment = alignmentNear(*anchored, {4.0f, 8.0f, 16.0f});
    } else {
      // A corner further off is either a steep slant or edges that were not
      // the symbol's: an alignment pattern found where that grid puts it
      // tells the first.
      const auto slanted = cornerAnchoredTransform(topLeft, topRight, bottomLeft, moduleSize,
                                                   dimension, static_cast<float>(dimension) / 4.0f);
      if (slanted) {
        alignment = alignmentNear(*slanted, {4.0f});
      }
    }
    if (!alignment && !anchored) {
      // The bottom-right alignment pattern sits 3 modules in from where a
      // fourth finder centre would be.
      const float bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
      const float bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
      const auto correctionToTopLeft =
          static_cast<float>(1.0 - 3.0 / static_cast<double>(modulesBetweenFPCenters));
      const std::int32_t estAlignmentX = MathUtils::floor(
          static_cast<double>(topLeft.x()) + static_cast<double>(correctionToTopLeft) *
                                                 (static_cast<double>(bottomRightX) - topLeft.x()));
      const std::int32_t estAlignmentY = MathUtils::floor(
          static_cast<double>(topLeft.y()) + static_cast<double>(correctionToTopLeft) *
                                                 (static_cast<double>(bottomRightY) - topLeft.y()));
      // The pattern's runs are as long as the grid's modules along a row
      // and down a column.
      const auto affine = buildTransform(topLeft, topRight, bottomLeft, nullptr, dimension);
      const auto chords = chordModuleSizes(*affine, alignmentModule, alignmentModule);
      // Look in squares of 4, 8, then 16 modules either side of the
      // estimate: the small square first, so a pattern-like spot further
      // off cannot win over the real one; the larger ones for stronger
      // perspective, where the estimate is further off.
      for (const float allowance : {4.0f, 8.0f, 16.0f}) {
        alignment = chords ? alignmentInRegion(moduleSize, estAlignmentX, estAlignmentY, allowance,
                                               chords->row, chords->column)
                           : alignmentInRegion(moduleSize, estAlignmentX, estAlignmentY, allowance);
        if (alignment) {
          break;
        }
      }
    }
  }

  std::unique_ptr<TBitMatrix> bits;
  std::unique_ptr<Common::TPerspectiveTransform> transform;
  if (alignment) {
    transform = buildTransform(topLeft, topRight, bottomLeft, alignment.get(), dimension);
    bits = Common::sampleGrid(*FImage, dimension, dimension, *transform);
    if (!bits) {
      // Something else was taken for the alignment pattern and pulled the
      // grid out of the picture: sample as if none had been found.
      alignment.reset();
    }
  }
  if (!alignment) {
    transform = anchored ? std::move(anchored)
                         : buildTransform(topLeft, topRight, bottomLeft, nullptr, dimension);
    bits = Common::sampleGrid(*FImage, dimension, dimension, *transform);
  }
  if (!bits) {
    return nullptr;
  }
  FLastTransform = std::move(transform);
  TResultPointArray points = {info.bottomLeft(), info.topLeft(), info.topRight()};
  if (alignment) {
    points.push_back(alignment);
  }
  return std::make_unique<TDetectorResult>(std::move(bits), std::move(points));
}

std::unique_ptr<Common::TPerspectiveTransform>
TDetector::buildTransform(const IResultPoint &topLeft, const IResultPoint &topRight,
                          const IResultPoint &bottomLeft, const IAlignmentPattern *alignment,
                          std::int32_t dimension) {
  const float dimMinusThree = static_cast<float>(dimension) - 3.5f;
  float bottomRightX;
  float bottomRightY;
  float sourceBottomRightX;
  float sourceBottomRightY;
  if (alignment != nullptr) {
    bottomRightX = alignment->x();
    bottomRightY = alignment->y();
    sourceBottomRightX = dimMinusThree - 3.0f;
    sourceBottomRightY = sourceBottomRightX;
  } else {
    bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    sourceBottomRightX = dimMinusThree;
    sourceBottomRightY = dimMinusThree;
  }
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, dimMinusThree, 3.5f, sourceBottomRightX, sourceBottomRightY, 3.5f, dimMinusThree,
      topLeft.x(), topLeft.y(), topRight.x(), topRight.y(), bottomRightX, bottomRightY,
      bottomLeft.x(), bottomLeft.y());
}

std::unique_ptr<Common::TPerspectiveTransform>
TDetector::cornerAnchoredTransform(const IResultPoint &topLeft, const IResultPoint &topRight,
                                   const IResultPoint &bottomLeft, float moduleSize,
                                   std::int32_t dimension, float maxOffsetModules) const {
  // Three finder centres fix only an affine map; a picture taken at a slant
  // then misplaces the far corner of the grid by a module or more. The
  // corner where the outer finder edges meet restores the perspective.
  const auto corner =
      symbolCornerFromFinderEdges(*FImage, topLeft, topRight, bottomLeft, moduleSize);
  if (!corner) {
    return nullptr;
  }
  const auto dimensionF = static_cast<float>(dimension);
  // Trust it only near where the affine map puts the corner.
  const auto affine = buildTransform(topLeft, topRight, bottomLeft, nullptr, dimension);
  std::vector<float> affineCorner = {dimensionF, dimensionF};
  affine->transformPoints(affineCorner);
  const float offset =
      Common::Detector::MathUtils::distance(corner->x, corner->y, affineCorner[0], affineCorner[1]);
  if (!(offset <= maxOffsetModules * moduleSize)) {
    return nullptr;
  }
  const float dimMinusThree = dimensionF - 3.5f;
  return Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, dimMinusThree, 3.5f, dimensionF, dimensionF, 3.5f, dimMinusThree, topLeft.x(),
      topLeft.y(), topRight.x(), topRight.y(), corner->x, corner->y, bottomLeft.x(),
      bottomLeft.y());
}

std::int32_t TDetector::confirmDimension(const IResultPoint &topLeft, const IResultPoint &topRight,
                                         const IResultPoint &bottomLeft,
                                         std::int32_t dimension) const {
  // Symbols of version 7 (45 modules) and up state their version twice, in
  // 6 x 3 blocks beside the top-right and bottom-left finders. A dimension
  // estimated from the centre distances can be a module or two off on large
  // symbols, and then the blocks are not where that dimension puts them
  // either. So each legal dimension near the estimate is tried, nearest
  // first, and taken when a block read with it states exactly it (and the
  // other block states nothing else).
  if (dimension < 41 || dimension > 177 + 8) {
    return dimension;
  }
  const std::int32_t nearest = (dimension & 3) == 3 ? dimension - 2 : dimension;
  const std::int32_t candidates[] = {nearest, nearest + 4, nearest - 4, nearest + 8, nearest - 8};
  for (const std::int32_t candidate : candidates) {
    if (candidate < 45 || candidate > 177) {
      continue;
    }
    const TVersion *read[2] = {nullptr, nullptr};
    readVersionBlocks(topLeft, topRight, bottomLeft, candidate, read);
    const bool statesCandidate =
        (read[0] != nullptr && read[0]->DimensionForVersion() == candidate) ||
        (read[1] != nullptr && read[1]->DimensionForVersion() == candidate);
    const bool statesOther = (read[0] != nullptr && read[0]->DimensionForVersion() != candidate) ||
                             (read[1] != nullptr && read[1]->DimensionForVersion() != candidate);
    if (statesCandidate && !statesOther) {
      return candidate;
    }
  }
  return dimension;
}

void TDetector::readVersionBlocks(const IResultPoint &topLeft, const IResultPoint &topRight,
                                  const IResultPoint &bottomLeft, std::int32_t dimension,
                                  const TVersion *(&read)[2]) const {
  const auto transform = buildTransform(topLeft, topRight, bottomLeft, nullptr, dimension);
  // The centres of the 18 modules of the top-right block, then those of the
  // bottom-left block, bit k at index k.
  std::vector<float> points;
  points.reserve(2 * 2 * 18);
  for (const bool bottomLeft : {false, true}) {
    for (std::int32_t k = 0; k < 18; ++k) {
      const TVersion::TModule m = TVersion::versionInformationModule(dimension, k, bottomLeft);
      points.push_back(static_cast<float>(m.x) + 0.5f);
      points.push_back(static_cast<float>(m.y) + 0.5f);
    }
  }
  transform->transformPoints(points);
  for (std::size_t block = 0; block < 2; ++block) {
    std::int32_t versionBits = 0;
    for (std::size_t k = 18; k-- > 0;) {
      const float x = points[(block * 18 + k) * 2];
      const float y = points[(block * 18 + k) * 2 + 1];
      const bool inside = x >= 0.0f && y >= 0.0f && x < static_cast<float>(FImage->width()) &&
                          y < static_cast<float>(FImage->height());
      const bool black =
          inside && FImage->getBit(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      versionBits = (versionBits << 1) | (black ? 1 : 0);
    }
    read[block] = TVersion::decodeVersionInformation(versionBits);
  }
}

std::int32_t TDetector::dimensionFromFinders(const IResultPoint &topLeft,
                                             const IResultPoint &topRight,
                                             const IResultPoint &bottomLeft, float moduleSize) {
  const float tltrModules = TResultPointHelpers::distance(topLeft, topRight) / moduleSize;
  const float tlblModules = TResultPointHelpers::distance(topLeft, bottomLeft) / moduleSize;
  // Far-off or undefined distances give no version further on. No symbol
  // spans a million modules (version 40 has 177), and below that bound the
  // rounding to int below stays defined.
  if (!(tltrModules < 1.0e6f) || !(tlblModules < 1.0e6f)) {
    return 0;
  }
  const auto tltrCentersDimension = static_cast<std::int32_t>(std::nearbyint(tltrModules));
  const auto tlblCentersDimension = static_cast<std::int32_t>(std::nearbyint(tlblModules));
  std::int32_t dimension = ((tltrCentersDimension + tlblCentersDimension) >> 1) + 7;
  switch (dimension & 0x03) {
  case 0:
    ++dimension;
    break;
  case 2:
    --dimension;
    break;
  default:
    break; // 1 is right; 3 cannot be decided and fails the version lookup
  }
  return dimension;
}

float TDetector::estimateModuleSize(const IResultPoint &topLeft, const IResultPoint &topRight,
                                    const IResultPoint &bottomLeft) {
  return (moduleSizeAlong(topLeft, topRight) + moduleSizeAlong(topLeft, bottomLeft)) / 2.0f;
}

float TDetector::moduleSizeAlong(const IResultPoint &pattern, const IResultPoint &other) const {
  const float moduleSizeEst1 =
      runLengthBothWays(MathUtils::floor(pattern.x()), MathUtils::floor(pattern.y()),
                        MathUtils::floor(other.x()), MathUtils::floor(other.y()));
  const float moduleSizeEst2 =
      runLengthBothWays(MathUtils::floor(other.x()), MathUtils::floor(other.y()),
                        MathUtils::floor(pattern.x()), MathUtils::floor(pattern.y()));
  if (std::isnan(moduleSizeEst1)) {
    return moduleSizeEst2 / 7.0f;
  }
  if (std::isnan(moduleSizeEst2)) {
    return moduleSizeEst1 / 7.0f;
  }
  // Each estimate spans the 7 modules of one finder pattern.
  return (moduleSizeEst1 + moduleSizeEst2) / 14.0f;
}

float TDetector::runLengthBothWays(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                   std::int32_t toY) const {
  float result = runLength(fromX, fromY, toX, toY);

  // Now the run the other way, towards the mirror image of the end point.
  // When that lies outside the picture the walk is shortened along the same
  // line so that it ends on the border (scale is the fraction kept).
  const std::int32_t width = FImage->width();
  const std::int32_t height = FImage->height();
  float scale = 1.0f;
  std::int32_t otherToX = fromX - (toX - fromX);
  if (otherToX < 0) {
    scale = static_cast<float>(fromX) / static_cast<float>(fromX - otherToX);
    otherToX = 0;
  } else if (otherToX >= width) {
    scale = static_cast<float>(width - 1 - fromX) / static_cast<float>(otherToX - fromX);
    otherToX = width - 1;
  }
  auto otherToY = static_cast<std::int32_t>(static_cast<float>(fromY) -
                                            static_cast<float>(toY - fromY) * scale);

  scale = 1.0f;
  if (otherToY < 0) {
    scale = static_cast<float>(fromY) / static_cast<float>(fromY - otherToY);
    otherToY = 0;
  } else if (otherToY >= height) {
    scale = static_cast<float>(height - 1 - fromY) / static_cast<float>(otherToY - fromY);
    otherToY = height - 1;
  }
  otherToX = static_cast<std::int32_t>(static_cast<float>(fromX) +
                                       static_cast<float>(otherToX - fromX) * scale);

  result += runLength(fromX, fromY, otherToX, otherToY);
  // The start pixel was counted by both walks.
  return result - 1.0f;
}

float TDetector::runLength(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                           std::int32_t toY) const {
  // A Bresenham walk along the major axis.
  const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
  if (steep) {
    std::swap(fromX, fromY);
    std::swap(toX, toY);
  }
  const std::int32_t dx = std::abs(toX - fromX);
  const std::int32_t dy = std::abs(toY - fromY);
  std::int32_t error = -dx >> 1;
  const std::int32_t xstep = fromX < toX ? 1 : -1;
  const std::int32_t ystep = fromY < toY ? 1 : -1;

  // States: 0 in the first black run, 1 in the white run, 2 in the second
  // black run; the run is complete at the white pixel after state 2.
  std::int32_t state = 0;
  const std::int32_t xLimit = toX + xstep;
  for (std::int32_t x = fromX, y = fromY; x != xLimit; x += xstep) {
    const std::int32_t realX = steep ? y : x;
    const std::int32_t realY = steep ? x : y;
    if ((state == 1) == FImage->getBit(realX, realY)) {
      if (state == 2) {
        return Common::Detector::MathUtils::distance(x, y, fromX, fromY);
      }
      ++state;
    }
    error += dy;
    if (error > 0) {
      if (y == toY) {
        break;
      }
      y += ystep;
      error -= dx;
    }
  }
  // Found black-white-black up to the end point: the pixel just past it
  // counts as white.
  if (state == 2) {
    return Common::Detector::MathUtils::distance(toX + xstep, toY, fromX, fromY);
  }
  return notANumber;
}

std::shared_ptr<IAlignmentPattern> TDetector::alignmentInRegion(float moduleSize,
                                                                std::int32_t estimatedX,
                                                                std::int32_t estimatedY,
                                                                float allowanceFactor) {
  return alignmentInRegion(moduleSize, estimatedX, estimatedY, allowanceFactor, moduleSize,
                           moduleSize);
}

std::shared_ptr<IAlignmentPattern>
TDetector::alignmentInRegion(float moduleSize, std::int32_t estimatedX, std::int32_t estimatedY,
                             float allowanceFactor, float rowModuleSize, float columnModuleSize) {
  const double allowanceValue =
      std::floor(static_cast<double>(allowanceFactor) * static_cast<double>(moduleSize));
  // A region a million pixels wide is far beyond any image (and NaN fails
  // too); the bound keeps the int conversion and the sums below defined.
  if (!(allowanceValue < 1.0e6)) {
    return nullptr;
  }
  const auto allowance = static_cast<std::int32_t>(allowanceValue);
  const std::int32_t alignmentAreaLeftX = std::max(0, estimatedX - allowance);
  const std::int32_t alignmentAreaRightX = std::min(FImage->width() - 1, estimatedX + allowance);
  if (!(static_cast<double>(alignmentAreaRightX - alignmentAreaLeftX) >=
        3.0 * static_cast<double>(moduleSize))) {
    return nullptr;
  }
  const std::int32_t alignmentAreaTopY = std::max(0, estimatedY - allowance);
  const std::int32_t alignmentAreaBottomY = std::min(FImage->height() - 1, estimatedY + allowance);
  if (alignmentAreaBottomY <= alignmentAreaTopY) {
    return nullptr;
  }

  TAlignmentPatternFinder alignmentFinder(*FImage, alignmentAreaLeftX, alignmentAreaTopY,
                                          alignmentAreaRightX - alignmentAreaLeftX,
                                          alignmentAreaBottomY - alignmentAreaTopY, rowModuleSize,
                                          columnModuleSize, FResultPointCallback);
  return alignmentFinder.find();
}

} // namespace ruvqr::QrCode::Internal
