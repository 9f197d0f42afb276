#pragma once
// A second way of finding ECC 200 symbols, for pictures in which the white
// rectangle grown from the image centre does not frame one: symbols away
// from the centre, several symbols in one picture, symbols turned near 45
// degrees, noisy edges.
//
// A symbol's dark modules form one connected dark area, whose smallest
// enclosing rectangle is the symbol's outline. Of its four sides, the two
// next to each other that are dark all along are the solid L. The size is
// the one of the standard's sizes whose clock tracks and L, sampled through
// that outline, match best. When the area has run into something dark beside
// the symbol (text, a shadow), no side is dark all along; the L is then
// traced arm by arm (TracedL.h) in a later look.

#include "Common/BitMatrix.h"
#include "Common/DetectorResult.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

struct TLabelledAreas;

// What the caller of TComponentDetector::visit made of a candidate grid.
enum class TCandidateAnswer {
  NextGrid, // not read: offer the next grid (this area's next one first)
  AreaRead, // read, or a symbol known already: go on with the next area
  Stop,     // nothing more is wanted
};
using TCandidateVisitor =
    std::function<TCandidateAnswer(std::unique_ptr<TDetectorResult> candidate)>;

class TComponentDetector {
public:
  // The image is borrowed and must outlive the detector. With lightOnDark
  // the search looks for light symbols on a dark ground (the sampled grids
  // are turned back into dark-module grids).
  // With growDark the areas are found on the dark pixels grown by one pixel
  // each way (small symbols whose modules noise and blur have broken apart
  // still form one area); the outlines are moved back by that pixel, and
  // the L, the clock tracks and the modules are read from the image itself.
  // `opposite` (borrowed, may be null) is a detector of the other polarity
  // on the same image: when it has found its areas first, a plain search
  // takes its runs from the gaps between the opposite one's.
  explicit TComponentDetector(const TBitMatrix &image, bool lightOnDark = false,
                              bool growDark = false, const TComponentDetector *opposite = nullptr);
  ~TComponentDetector();
  TComponentDetector(const TComponentDetector &) = delete;
  TComponentDetector &operator=(const TComponentDetector &) = delete;

  // Areas looked at in detail unless the caller asks for another number:
  // the nearest to the image centre.
  static constexpr std::size_t DEFAULT_AREAS = 64;

  // Up to maxCount sampled grids, the most likely first: dark areas nearer
  // the image centre first (at most maxAreas of them), and for each area
  // its best-matching sizes. Points are top-left, bottom-left, bottom-right
  // and top-right.
  std::vector<std::unique_ptr<TDetectorResult>> detect(std::size_t maxCount,
                                                       std::size_t maxAreas = DEFAULT_AREAS) const;

  // The same grids in the same order, handed to `visitor` one at a time as
  // they are made; an area's later grids (other sizes, refined outlines,
  // the costly part) are made only while the visitor answers NextGrid.
  // Then, up to maxTraced more grids for the areas not read: symbols run
  // into something dark beside them, found by tracing the L's arms (see
  // TracedL.h). Answers how many grids were offered (at most maxCount +
  // maxTraced).
  std::size_t visit(std::size_t maxCount, std::size_t maxAreas, const TCandidateVisitor &visitor,
                    std::size_t maxTraced = 0) const;

  // Areas whose box is centred where `skip` says (a symbol read already)
  // are passed over without a look.
  void skipAreasCentredWhere(std::function<bool(double x, double y)> skip) {
    FskipArea = std::move(skip);
  }

private:
  const TBitMatrix *Fimage;
  bool FlightOnDark;
  bool FgrowDark;
  const TComponentDetector *Fopposite;
  // The picture's dark areas, found at the first visit and kept for later
  // ones.
  mutable std::unique_ptr<TLabelledAreas> Fareas;
  std::function<bool(double x, double y)> FskipArea;
};

} // namespace ruvqr::Datamatrix::Internal
