// The worker's scan: the engine call on the centre square of camera-like
// frames (the crop itself is the engine's CropCentreSquare).

#include "ScanWorker.h"

#include "CameraFrame.h"
#include "SeveralCodesFrame.h"

#include <gtest/gtest.h>

namespace {

using ruvqr::TBitmap;
using ruvqr::app::ScanCentreSquare;
using ruvqr::app::ScanCentreSquareSymbols;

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

// Every symbol of the square when asked for several, each outlined where it
// lies in the frame (the crop's offset added); the first symbol only otherwise.
TEST(ScanWorker, ReadsEverySymbolOfTheSquareWhenAskedForSeveral) {
  const auto frame = ruvqr::apptest::ThreeCodesFrame();
  const auto several = ScanCentreSquareSymbols(frame.image, true);
  ASSERT_EQ(several.size(), frame.codes.size());
  for (std::size_t i = 0; i < several.size(); ++i) {
    SCOPED_TRACE(frame.codes[i].text);
    EXPECT_EQ(several[i].text.toStdString(), frame.codes[i].text);
    const QRectF bounds = frame.codes[i].Bounds();
    const QRectF outlined = several[i].outline.boundingRect();
    // The outline lies on the symbol, give or take a module or two.
    EXPECT_TRUE(bounds.adjusted(-8, -8, 8, 8).contains(outlined))
        << "outline " << outlined.x() << "," << outlined.y() << " " << outlined.width() << "x"
        << outlined.height();
    EXPECT_TRUE(outlined.intersects(bounds));
  }
  const auto one = ScanCentreSquareSymbols(frame.image, false);
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one.front().text.toStdString(), ScanCentreSquare(frame.image));
  EXPECT_TRUE(ScanCentreSquareSymbols(TBitmap(), true).empty());
}

} // namespace
