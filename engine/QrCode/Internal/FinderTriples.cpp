#include "QrCode/Internal/FinderTriples.h"

#include <algorithm>
#include <cmath>

namespace ruvqr::QrCode::Internal {

namespace {

// Limits for one symbol seen at a slant: module sizes of the three patterns
// within a factor of 1.5, the two sides within a factor of 1.6 and the angle
// between them 60 to 120 degrees.
constexpr float kMaxModuleSizeRatio = 1.5f;
constexpr float kMaxSideRatio = 1.6f;
constexpr float kMaxCosine = 0.5f;
// Centre distances in modules: 14 for version 1, 170 for version 40, with
// room for a slant.
constexpr float kMinSideModules = 11.0f;
constexpr float kMaxSideModules = 200.0f;

struct TScoredTriple {
  float score;
  TFinderPatternArray patterns;
};

bool sameCentre(const IFinderPattern &a, const IFinderPattern &b) {
  const float reach = std::max(a.estimatedModuleSize(), b.estimatedModuleSize());
  return std::fabs(a.x() - b.x()) <= reach && std::fabs(a.y() - b.y()) <= reach;
}

bool sameTriple(const TFinderPatternArray &triple, const TFinderPatternArray &other) {
  if (other.size() != 3)
    return false;
  return std::all_of(triple.begin(), triple.end(), [&](const auto &pattern) {
    return std::any_of(other.begin(), other.end(),
                       [&](const auto &tried) { return tried && sameCentre(*pattern, *tried); });
  });
}

// How far an ordered triple (bottom-left, top-left, top-right) is from the
// corners of a square symbol; negative when it cannot be one.
float squareness(const TFinderPatternArray &triple) {
  const IFinderPattern &bottomLeft = *triple[0];
  const IFinderPattern &topLeft = *triple[1];
  const IFinderPattern &topRight = *triple[2];
  const float sizes[] = {bottomLeft.estimatedModuleSize(), topLeft.estimatedModuleSize(),
                         topRight.estimatedModuleSize()};
  const float smallest = *std::min_element(std::begin(sizes), std::end(sizes));
  const float largest = *std::max_element(std::begin(sizes), std::end(sizes));
  if (!(smallest > 0.0f) || largest > kMaxModuleSizeRatio * smallest)
    return -1.0f;
  const float moduleSize = (sizes[0] + sizes[1] + sizes[2]) / 3.0f;
  const float ax = topRight.x() - topLeft.x();
  const float ay = topRight.y() - topLeft.y();
  const float bx = bottomLeft.x() - topLeft.x();
  const float by = bottomLeft.y() - topLeft.y();
  const float a = std::hypot(ax, ay);
  const float b = std::hypot(bx, by);
  const float shorter = std::min(a, b);
  const float longer = std::max(a, b);
  if (!(shorter >= kMinSideModules * moduleSize) || longer > kMaxSideModules * moduleSize ||
      longer > kMaxSideRatio * shorter)
    return -1.0f;
  const float cosine = std::fabs(ax * bx + ay * by) / (a * b);
  if (!(cosine <= kMaxCosine))
    return -1.0f;
  return std::log(longer / shorter) + cosine + std::log(largest / smallest);
}

} // namespace

bool isPlausibleFinderTriple(const TFinderPatternArray &ordered) {
  return ordered.size() == 3 && ordered[0] && ordered[1] && ordered[2] &&
         squareness(ordered) >= 0.0f;
}

std::vector<TFinderPatternArray> plausibleFinderTriples(const TFinderPatternArray &candidates,
                                                        const TFinderPatternArray &exclude,
                                                        std::size_t maxTriples,
                                                        std::size_t maxCandidates) {
  TFinderPatternArray pool;
  for (const auto &candidate : candidates)
    if (candidate)
      pool.push_back(candidate);
  // The most often seen first; a stable sort keeps the order of sighting.
  std::stable_sort(pool.begin(), pool.end(),
                   [](const auto &a, const auto &b) { return a->count() > b->count(); });
  if (pool.size() > maxCandidates)
    pool.resize(maxCandidates);

  std::vector<TScoredTriple> scored;
  for (std::size_t i = 0; i < pool.size(); ++i)
    for (std::size_t j = i + 1; j < pool.size(); ++j)
      for (std::size_t k = j + 1; k < pool.size(); ++k) {
        TFinderPatternArray triple = {pool[i], pool[j], pool[k]};
        TFinderPatternHelpers::orderBestPatterns(triple);
        const float score = squareness(triple);
        if (score < 0.0f || sameTriple(triple, exclude))
          continue;
        scored.push_back({score, std::move(triple)});
      }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto &a, const auto &b) { return a.score < b.score; });
  std::vector<TFinderPatternArray> triples;
  for (auto &entry : scored) {
    if (triples.size() >= maxTriples)
      break;
    triples.push_back(std::move(entry.patterns));
  }
  return triples;
}

} // namespace ruvqr::QrCode::Internal
