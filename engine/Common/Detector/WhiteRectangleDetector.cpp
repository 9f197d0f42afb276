/*
 * Locates the four corner points of a black shape by growing a rectangle around it and then
 * probing inwards from the rectangle's corners. New checks the starting square and is the way to
 * get a detector; detect then works on local copies of the starting edges, so it changes no state
 * and can be called repeatedly. It tests whole sides with segmentHasBlack, probes corners with
 * firstBlackOnSegment and passes the four hits to centreCorners for the final shift. The image is
 * read through a borrowed pointer throughout.
 */
#include "Common/Detector/WhiteRectangleDetector.h"

#include "Common/Detector/MathUtils.h"

namespace ruvqr::Common::Detector {

namespace {

constexpr std::int32_t kInitSize = 10;
constexpr float kCorrection = 1.0f;

} // namespace

TWhiteRectangleDetector::TWhiteRectangleDetector(const TBitMatrix &image, std::int32_t initSize,
                                                 std::int32_t x, std::int32_t y)
    : height(image.height()), image(&image), width(image.width()) {
  // Integer division makes the square symmetric about the centre: initSize 10 gives 5, so x = 50
  // yields columns 45 to 55, and initSize 11 yields the same square.
  const std::int32_t halfSize = initSize / 2;
  leftInit = x - halfSize;
  rightInit = x + halfSize;
  upInit = y - halfSize;
  downInit = y + halfSize;
}

bool TWhiteRectangleDetector::insideImage() const {
  // The edges are inclusive pixel coordinates, hence the strict comparison with height and width.
  return upInit >= 0 && leftInit >= 0 && downInit < height && rightInit < width;
}

std::unique_ptr<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix *image) {
  // The image's dimensions are read in the call below, so null has to be handled before it and not
  // left to the overload.
  if (image == nullptr) {
    return nullptr;
  }
  return New(image, kInitSize, image->width() / 2, image->height() / 2);
}

std::unique_ptr<TWhiteRectangleDetector> TWhiteRectangleDetector::New(const TBitMatrix *image,
                                                                      std::int32_t initSize,
                                                                      std::int32_t x,
                                                                      std::int32_t y) {
  // A null image, or a square whose edges would not fit in 32 bits, gives
  // no detector rather than undefined arithmetic.
  const std::int64_t half = initSize / 2;
  // half is 64 bits wide, so these sums cannot overflow while being tested; the constructor then
  // repeats them in 32 bits.
  if (image == nullptr || x - half < INT32_MIN || x + half > INT32_MAX || y - half < INT32_MIN ||
      y + half > INT32_MAX) {
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<TWhiteRectangleDetector> detector(
      new TWhiteRectangleDetector(*image, initSize, x, y));
  if (!detector->insideImage()) {
    return nullptr;
  }
  return detector;
}

bool TWhiteRectangleDetector::segmentHasBlack(std::int32_t a, std::int32_t b, std::int32_t fixed,
                                              bool horizontal) const {
  for (std::int32_t i = a; i <= b; ++i) {
    if (horizontal ? image->getBit(i, fixed) : image->getBit(fixed, i)) {
      return true;
    }
  }
  return false;
}

TResultPointArray TWhiteRectangleDetector::detect() const {
  std::int32_t left = leftInit;
  std::int32_t right = rightInit;
  std::int32_t up = upInit;
  std::int32_t down = downInit;
  bool sizeExceeded = false;
  bool aBlackPointFoundOnBorder = true;
  bool atLeastOneBlackPointFoundOnBorder = false;
  bool atLeastOneBlackPointFoundOnRight = false;
  bool atLeastOneBlackPointFoundOnBottom = false;
  bool atLeastOneBlackPointFoundOnLeft = false;
  bool atLeastOneBlackPointFoundOnTop = false;

  // Moves one side outwards: past white lines until it has met black, then
  // only while its line still holds black.
  const auto grow = [&](std::int32_t &side, std::int32_t step, bool &foundOnSide,
                        const auto &hasBlack, const auto &withinImage) {
    // Starting at true forces at least one scan per round, even for a side that met black earlier,
    // because its line may have lengthened since. With the right side at 55 and black in columns
    // 57 to 60, it steps over 55 and 56, continues through 60 and stops on the white column 61.
    bool notWhite = true;
    // The image check comes before each scan, so a side can end one step outside the image, which
    // the caller then tests for.
    while ((notWhite || !foundOnSide) && withinImage()) {
      notWhite = hasBlack();
      if (notWhite) {
        side += step;
        aBlackPointFoundOnBorder = true;
        foundOnSide = true;
      } else if (!foundOnSide) {
        side += step;
      }
    }
  };

  while (aBlackPointFoundOnBorder) {
    // Moving one side lengthens the lines of its neighbours, which may then touch new black.
    // Rounds therefore repeat until one passes in which no side meets any.
    aBlackPointFoundOnBorder = false;

    grow(
        right, 1, atLeastOneBlackPointFoundOnRight,
        [&] { return segmentHasBlack(up, down, right, false); }, [&] { return right < width; });
    // Reaching the image edge means no white line closes the shape on this side, so the search is
    // given up. The other three sides are treated alike.
    if (right >= width) {
      sizeExceeded = true;
      break;
    }
    grow(
        down, 1, atLeastOneBlackPointFoundOnBottom,
        [&] { return segmentHasBlack(left, right, down, true); }, [&] { return down < height; });
    if (down >= height) {
      sizeExceeded = true;
      break;
    }
    grow(
        left, -1, atLeastOneBlackPointFoundOnLeft,
        [&] { return segmentHasBlack(up, down, left, false); }, [&] { return left >= 0; });
    if (left < 0) {
      sizeExceeded = true;
      break;
    }
    grow(
        up, -1, atLeastOneBlackPointFoundOnTop,
        [&] { return segmentHasBlack(left, right, up, true); }, [&] { return up >= 0; });
    if (up < 0) {
      sizeExceeded = true;
      break;
    }
    // The round flag is false again when the loop ends normally, so black met in an earlier round
    // has to be remembered separately.
    if (aBlackPointFoundOnBorder) {
      atLeastOneBlackPointFoundOnBorder = true;
    }
  }

  if (sizeExceeded || !atLeastOneBlackPointFoundOnBorder) {
    return {};
  }

  // The horizontal extent limits the probing at all four corners: left 40 and right 60 allow i
  // from 1 to 19.
  const std::int32_t maxSize = right - left;
  const auto fl = [](std::int32_t v) { return static_cast<float>(v); };
  // Tries ever longer diagonals across one corner, each cutting deeper into the rectangle, and
  // keeps the first black pixel. A null result makes detect return an empty array.
  const auto searchCorner = [&](auto segmentFor) -> std::shared_ptr<IResultPoint> {
    for (std::int32_t i = 1; i < maxSize; ++i) {
      if (std::shared_ptr<IResultPoint> point = segmentFor(i)) {
        return point;
      }
    }
    return nullptr;
  };

  // With left 40, down 60 and i = 3 the segment runs from (40, 57) to (43, 60).
  const std::shared_ptr<IResultPoint> z = searchCorner([&](std::int32_t i) { // bottom-left
    return firstBlackOnSegment(fl(left), fl(down - i), fl(left + i), fl(down));
  });
  if (!z) {
    return {};
  }
  const std::shared_ptr<IResultPoint> t = searchCorner([&](std::int32_t i) { // top-left
    return firstBlackOnSegment(fl(left), fl(up + i), fl(left + i), fl(up));
  });
  if (!t) {
    return {};
  }
  const std::shared_ptr<IResultPoint> x = searchCorner([&](std::int32_t i) { // top-right
    return firstBlackOnSegment(fl(right), fl(up + i), fl(right - i), fl(up));
  });
  if (!x) {
    return {};
  }
  const std::shared_ptr<IResultPoint> y = searchCorner([&](std::int32_t i) { // bottom-right
    return firstBlackOnSegment(fl(right), fl(down - i), fl(right - i), fl(down));
  });
  if (!y) {
    return {};
  }
  return centreCorners(*y, *z, *x, *t);
}

std::shared_ptr<IResultPoint>
TWhiteRectangleDetector::firstBlackOnSegment(float aX, float aY, float bX, float bY) const {
  // The rounded length is the number of samples, spaced about one pixel apart. From (40, 57) to
  // (43, 60) the distance 4.24 gives 4 samples at steps of 0.75: (40, 57), (41, 58), (42, 59) and
  // (42, 59). The end point itself is not sampled. Coinciding points give 0, so the loop does not
  // run and the result is null.
  const std::int32_t dist = MathUtils::round(MathUtils::distance(aX, aY, bX, bY));
  const float xStep = (bX - aX) / static_cast<float>(dist);
  const float yStep = (bY - aY) / static_cast<float>(dist);
  for (std::int32_t i = 0; i < dist; ++i) {
    const float sx = aX + static_cast<float>(i) * xStep;
    const float sy = aY + static_cast<float>(i) * yStep;
    const std::int32_t px = MathUtils::round(sx);
    const std::int32_t py = MathUtils::round(sy);
    if (image->getBit(px, py)) {
      return TResultPointHelpers::CreateResultPoint(static_cast<float>(px), static_cast<float>(py));
    }
  }
  return nullptr;
}

TResultPointArray TWhiteRectangleDetector::centreCorners(const IResultPoint &y,
                                                         const IResultPoint &z,
                                                         const IResultPoint &x,
                                                         const IResultPoint &t) const {
  const float yi = y.x();
  const float yj = y.y();
  const float zi = z.x();
  const float zj = z.y();
  const float xi = x.x();
  const float xj = x.y();
  const float ti = t.x();
  const float tj = t.y();
  using TResultPointHelpers::CreateResultPoint;
  // The position of y relative to the image's middle column tells which way the shape is turned,
  // and so which direction is inwards for each point. Here t moves left and down and y moves right
  // and up. The order of the returned points, t, z, x, y, is the same in both branches.
  if (yi < static_cast<float>(width / 2)) {
    return {CreateResultPoint(ti - kCorrection, tj + kCorrection),
            CreateResultPoint(zi + kCorrection, zj + kCorrection),
            CreateResultPoint(xi - kCorrection, xj - kCorrection),
            CreateResultPoint(yi + kCorrection, yj - kCorrection)};
  }
  // Here t lies at the upper left and y at the lower right, so t at (45, 30) becomes (46, 31).
  return {CreateResultPoint(ti + kCorrection, tj + kCorrection),
          CreateResultPoint(zi + kCorrection, zj - kCorrection),
          CreateResultPoint(xi - kCorrection, xj + kCorrection),
          CreateResultPoint(yi - kCorrection, yj - kCorrection)};
}

} // namespace ruvqr::Common::Detector
