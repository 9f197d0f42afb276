// The worker's scan: the engine call on the centre square of camera-like
// frames (the crop itself is the engine's CropCentreSquare).

#include "ScanWorker.h"

#include "CameraFrame.h"

#include <gtest/gtest.h>

namespace {

using ruvqr::TBitmap;
using ruvqr::app::ScanCentreSquare;

TEST(ScanWorker, ScansOnlyTheCentreSquare) {
  using ruvqr::testsupport::MakeCameraFrame;
  using ruvqr::testsupport::TSymbology;
  const auto centred = MakeCameraFrame(TSymbology::QrCode, "centre", 4.0);
  EXPECT_EQ(ScanCentreSquare(centred.image), "centre");
  // The same symbol beside the scan area is not read.
  const auto aside =
      MakeCameraFrame(TSymbology::QrCode, "aside", 3.0, ruvqr::testsupport::TPointF{80, 80});
  EXPECT_EQ(ScanCentreSquare(aside.image), "");
  EXPECT_EQ(ScanCentreSquare(TBitmap()), "");
}

} // namespace
