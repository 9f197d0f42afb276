#pragma once
// Finds an ECC 200 symbol in a binarised image and samples its module grid.
// The white rectangle detector gives four points near the symbol's corners;
// the two sides with the fewest colour changes are the solid L of the
// finder pattern, the other two are clock tracks whose changes give the
// number of modules. The fourth corner, which has no solid edge, is moved
// out by one module before sampling.

#include "Common/BitMatrix.h"
#include "Common/Detector/WhiteRectangleDetector.h"
#include "Common/DetectorResult.h"
#include "ResultPoint.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::Datamatrix::Internal {

class TDataMatrixDetector {
public:
  // A side of the quadrilateral and the colour changes along it.
  class TResultPointsAndTransitions {
  public:
    TResultPointsAndTransitions(std::shared_ptr<IResultPoint> from,
                                std::shared_ptr<IResultPoint> to, std::int32_t transitions)
        : From(std::move(from)), To(std::move(to)), Transitions(transitions) {}
    // "<from>/<to>/<transitions>".
    std::string ToString() const;

    std::shared_ptr<IResultPoint> From;
    std::shared_ptr<IResultPoint> To;
    std::int32_t Transitions;
  };

  // Orders sides by ascending transitions.
  class TResultPointsAndTransitionsComparator {
  public:
    static std::int32_t Compare(const TResultPointsAndTransitions &o1,
                                const TResultPointsAndTransitions &o2) {
      return o1.Transitions - o2.Transitions;
    }
  };

  // The image is borrowed and must outlive the detector.
  explicit TDataMatrixDetector(const TBitMatrix &image);
  // The same, with the white rectangle search starting from a square of
  // the given size centred on (x, y) instead of the image centre.
  TDataMatrixDetector(const TBitMatrix &image, std::int32_t initSize, std::int32_t x,
                      std::int32_t y);

  // The sampled grid with the points top-left, bottom-left, bottom-right
  // and the corrected top-right corner; nullptr when no symbol is found.
  std::unique_ptr<TDetectorResult> detect() const;
  // Up to maxCount grids of the same corners: first the one detect()
  // gives, then those of the other top-right corner candidate and of the
  // uncorrected corner, for a caller whose first grid does not decode.
  std::vector<std::unique_ptr<TDetectorResult>> detectCandidates(std::size_t maxCount) const;

  // The colour changes along the segment from one point to another (the
  // end point itself is not looked at).
  TResultPointsAndTransitions transitionsBetween(const std::shared_ptr<IResultPoint> &Afrom,
                                                 const std::shared_ptr<IResultPoint> &Ato) const;
  // True for a point inside the image; the top row counts as outside.
  bool isValid(const IResultPoint &p) const;

private:
  std::shared_ptr<IResultPoint>
  correctTopRight(const std::shared_ptr<IResultPoint> &bottomLeft,
                  const std::shared_ptr<IResultPoint> &bottomRight,
                  const std::shared_ptr<IResultPoint> &topLeft,
                  const std::shared_ptr<IResultPoint> &topRight, std::int32_t dimension,
                  std::array<std::shared_ptr<IResultPoint>, 2> *alternatives = nullptr) const;
  std::shared_ptr<IResultPoint> correctTopRightRectangular(
      const std::shared_ptr<IResultPoint> &bottomLeft,
      const std::shared_ptr<IResultPoint> &bottomRight,
      const std::shared_ptr<IResultPoint> &topLeft, const std::shared_ptr<IResultPoint> &topRight,
      std::int32_t dimensionTop, std::int32_t dimensionRight,
      std::array<std::shared_ptr<IResultPoint>, 2> *alternatives = nullptr) const;
  // c1 or c2, whichever is inside the image and fits better (smaller
  // misfit; c1 on a tie); both valid ones go into `alternatives`.
  std::shared_ptr<IResultPoint>
  chooseTopRight(const std::shared_ptr<IResultPoint> &c1, const std::shared_ptr<IResultPoint> &c2,
                 std::array<std::shared_ptr<IResultPoint>, 2> *alternatives,
                 const std::function<int(const std::shared_ptr<IResultPoint> &)> &misfit) const;
  std::unique_ptr<TBitMatrix> sampleGrid(const IResultPoint &topLeft,
                                         const IResultPoint &bottomLeft,
                                         const IResultPoint &bottomRight,
                                         const IResultPoint &topRight, std::int32_t dimensionX,
                                         std::int32_t dimensionY) const;

  const TBitMatrix *Fimage;
  std::unique_ptr<Common::Detector::TWhiteRectangleDetector> FrectangleDetector;
};

} // namespace ruvqr::Datamatrix::Internal
