#pragma once
// The three finder patterns of one QR symbol, named by their corner.

#include "QrCode/Internal/FinderPattern.h"

#include <memory>

namespace ruvqr::QrCode::Internal {

class TFinderPatternInfo {
public:
  // Takes patterns already ordered bottom-left, top-left, top-right.
  // Raises EArgumentException unless it gets three non-null patterns.
  explicit TFinderPatternInfo(const TFinderPatternArray &patternCenters);

  const std::shared_ptr<IFinderPattern> &bottomLeft() const { return FbottomLeft; }
  const std::shared_ptr<IFinderPattern> &topLeft() const { return FtopLeft; }
  const std::shared_ptr<IFinderPattern> &topRight() const { return FtopRight; }

private:
  std::shared_ptr<IFinderPattern> FbottomLeft;
  std::shared_ptr<IFinderPattern> FtopLeft;
  std::shared_ptr<IFinderPattern> FtopRight;
};

} // namespace ruvqr::QrCode::Internal
