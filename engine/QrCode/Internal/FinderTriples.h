#pragma once
// Choosing three finder patterns out of many: when a picture holds several
// QR symbols the finder search sees all their patterns, and the three it
// picks by module size alone may belong to different symbols. Three
// patterns of one symbol have about the same module size, span two sides of
// roughly equal length at roughly a right angle, and lie at least a version
// 1 symbol's centre distance apart.

#include "QrCode/Internal/FinderPattern.h"

#include <cstddef>
#include <vector>

namespace ruvqr::QrCode::Internal {

// Whether three patterns ordered bottom-left, top-left, top-right can be the
// finder patterns of one symbol.
bool isPlausibleFinderTriple(const TFinderPatternArray &ordered);

// Triples of `candidates` that can be the finder patterns of one symbol,
// each ordered bottom-left, top-left, top-right, the most square first; at
// most `maxTriples`. Triples whose three centres all lie within a module of
// the centres of `exclude` (already tried; may be empty) are left out. Only
// the `maxCandidates` most often seen candidates take part.
std::vector<TFinderPatternArray> plausibleFinderTriples(const TFinderPatternArray &candidates,
                                                        const TFinderPatternArray &exclude,
                                                        std::size_t maxTriples,
                                                        std::size_t maxCandidates = 16);

} // namespace ruvqr::QrCode::Internal
