#include "QrCode/Internal/FinderEdgeCorner.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace ruvqr::QrCode::Internal {

namespace {

struct TLine {
  double x; // a point on the line
  double y;
  double dx; // unit direction
  double dy;
};

// Edge crossings closer than this to the fitted line (in pixels) are kept
// for the second fit.
constexpr double kOutlierPixels = 1.0;
// Crossings per edge needed for a usable line.
constexpr std::size_t kMinimumCrossings = 10;

bool blackAt(const TBitMatrix &image, double x, double y) {
  if (!(x >= 0.0 && y >= 0.0 && x < image.width() && y < image.height())) {
    return false;
  }
  return image.getBit(static_cast<int>(x), static_cast<int>(y));
}

// Least-squares line through the points (principal axis of their scatter).
std::optional<TLine> fitLine(const std::vector<TImagePoint> &points) {
  if (points.size() < 2) {
    return std::nullopt;
  }
  double meanX = 0.0;
  double meanY = 0.0;
  for (const auto &p : points) {
    meanX += p.x;
    meanY += p.y;
  }
  meanX /= static_cast<double>(points.size());
  meanY /= static_cast<double>(points.size());
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  for (const auto &p : points) {
    sxx += (p.x - meanX) * (p.x - meanX);
    syy += (p.y - meanY) * (p.y - meanY);
    sxy += (p.x - meanX) * (p.y - meanY);
  }
  const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
  return TLine{meanX, meanY, std::cos(angle), std::sin(angle)};
}

double distanceToLine(const TLine &line, const TImagePoint &p) {
  return std::fabs((p.x - line.x) * line.dy - (p.y - line.y) * line.dx);
}

// Distance from the centre of a finder pattern to its outer edge along
// `direction`: past the centre stone, the white ring and the black ring to
// the first white pixel beyond. Zero when the walk does not see that.
double edgeDistanceThroughCentre(const TBitMatrix &image, const IResultPoint &centre,
                                 double directionX, double directionY, double limit) {
  constexpr double step = 0.25;
  int state = 0; // 0 centre stone, 1 white ring, 2 black ring
  for (double s = 0.0; s <= limit; s += step) {
    const bool black = blackAt(image, centre.x() + s * directionX, centre.y() + s * directionY);
    if (state == 0 && !black) {
      state = 1;
    } else if (state == 1 && black) {
      state = 2;
    } else if (state == 2 && !black) {
      return s - step / 2.0;
    }
  }
  return 0.0;
}

// Traces the outer edge of the finder pattern at `centre` on the side that
// `outward` points to: on lines parallel to `outward`, spread across the
// pattern along `across`, the walk starts inside the outer black ring and
// goes out to the first white pixel.
std::optional<TLine> traceOuterEdge(const TBitMatrix &image, const IResultPoint &centre,
                                    double outwardX, double outwardY, double acrossX,
                                    double acrossY, double moduleSize) {
  const double centreEdge =
      edgeDistanceThroughCentre(image, centre, outwardX, outwardY, 8.0 * moduleSize);
  if (!(centreEdge > 2.0)) {
    return std::nullopt;
  }
  // The pattern's own module size on this side (perspective makes it differ
  // from the symbol's average).
  const double localModule = centreEdge / 3.5;
  constexpr double step = 0.25;
  std::vector<TImagePoint> crossings;
  for (double t = -3.25; t <= 3.25 + 1e-9; t += 0.25) {
    const double baseX = centre.x() + t * localModule * acrossX;
    const double baseY = centre.y() + t * localModule * acrossY;
    // From the white ring or the outer ring (2.6 modules out), past the
    // outer ring, to the first white pixel.
    bool seenBlack = false;
    for (double s = 2.6 * localModule; s <= 4.5 * localModule; s += step) {
      const bool black = blackAt(image, baseX + s * outwardX, baseY + s * outwardY);
      if (black) {
        seenBlack = true;
      } else if (seenBlack) {
        const double edge = s - step / 2.0;
        crossings.push_back({static_cast<float>(baseX + edge * outwardX),
                             static_cast<float>(baseY + edge * outwardY)});
        break;
      }
    }
  }
  if (crossings.size() < kMinimumCrossings) {
    return std::nullopt;
  }
  auto line = fitLine(crossings);
  if (!line) {
    return std::nullopt;
  }
  std::vector<TImagePoint> inliers;
  for (const auto &p : crossings) {
    if (distanceToLine(*line, p) <= kOutlierPixels) {
      inliers.push_back(p);
    }
  }
  if (inliers.size() < kMinimumCrossings) {
    return std::nullopt;
  }
  return fitLine(inliers);
}

} // namespace

std::optional<TImagePoint> symbolCornerFromFinderEdges(const TBitMatrix &image,
                                                       const IResultPoint &topLeft,
                                                       const IResultPoint &topRight,
                                                       const IResultPoint &bottomLeft,
                                                       float moduleSize) {
  if (!(moduleSize >= 1.0f)) {
    return std::nullopt;
  }
  // Unit vectors along the symbol's top edge (x) and left edge (y).
  double xAxisX = topRight.x() - topLeft.x();
  double xAxisY = topRight.y() - topLeft.y();
  double yAxisX = bottomLeft.x() - topLeft.x();
  double yAxisY = bottomLeft.y() - topLeft.y();
  const double xLength = std::hypot(xAxisX, xAxisY);
  const double yLength = std::hypot(yAxisX, yAxisY);
  if (!(xLength > 0.0) || !(yLength > 0.0)) {
    return std::nullopt;
  }
  xAxisX /= xLength;
  xAxisY /= xLength;
  yAxisX /= yLength;
  yAxisY /= yLength;

  const auto rightEdge =
      traceOuterEdge(image, topRight, xAxisX, xAxisY, yAxisX, yAxisY, moduleSize);
  if (!rightEdge) {
    return std::nullopt;
  }
  const auto bottomEdge =
      traceOuterEdge(image, bottomLeft, yAxisX, yAxisY, xAxisX, xAxisY, moduleSize);
  if (!bottomEdge) {
    return std::nullopt;
  }

  // rightEdge.p + a * rightEdge.d = bottomEdge.p + b * bottomEdge.d
  const double determinant = rightEdge->dx * (-bottomEdge->dy) - rightEdge->dy * (-bottomEdge->dx);
  // Lines less than about 30 degrees apart meet too unreliably.
  if (!(std::fabs(determinant) >= 0.5)) {
    return std::nullopt;
  }
  const double offsetX = bottomEdge->x - rightEdge->x;
  const double offsetY = bottomEdge->y - rightEdge->y;
  const double a = (offsetX * (-bottomEdge->dy) - offsetY * (-bottomEdge->dx)) / determinant;
  const double cornerX = rightEdge->x + a * rightEdge->dx;
  const double cornerY = rightEdge->y + a * rightEdge->dy;
  if (!std::isfinite(cornerX) || !std::isfinite(cornerY)) {
    return std::nullopt;
  }
  return TImagePoint{static_cast<float>(cornerX), static_cast<float>(cornerY)};
}

} // namespace ruvqr::QrCode::Internal
