// The worker's scan: the crop it hands to the engine, and the engine call
// itself on camera-like frames.

#include "ScanWorker.h"

#include "CameraFrame.h"
#include "ReaderRegistry.h"

#include <gtest/gtest.h>

namespace {

using ruvqr::TBitmap;
using ruvqr::app::CropCentreSquare;
using ruvqr::app::ScanCentreSquare;

// Every pixel distinct enough to tell positions apart.
TBitmap Gradient(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, static_cast<std::uint32_t>((x << 12) ^ y));
  return b;
}

TEST(ScanWorker, CropIsTheCentreSquarePixelForPixel) {
  struct Case {
    int w, h, side, left, top;
  };
  const Case cases[] = {{640, 480, 288, 176, 96}, {1281, 721, 432, 424, 144}, {3, 2, 1, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const TBitmap frame = Gradient(c.w, c.h);
    const TBitmap crop = CropCentreSquare(frame);
    ASSERT_EQ(crop.Width(), c.side);
    ASSERT_EQ(crop.Height(), c.side);
    for (const auto &[x, y] : {std::pair{0, 0},
                               {c.side - 1, 0},
                               {0, c.side - 1},
                               {c.side - 1, c.side - 1},
                               {c.side / 2, c.side / 3}})
      EXPECT_EQ(crop.GetPixel(x, y), frame.GetPixel(c.left + x, c.top + y)) << x << "," << y;
  }
  EXPECT_TRUE(CropCentreSquare(TBitmap()).Empty());
  EXPECT_TRUE(CropCentreSquare(Gradient(1, 1)).Empty()); // side Trunc(0.6) = 0
}

TEST(ScanWorker, ScansOnlyTheCentreSquare) {
  if (ruvqr::CreateReader(ruvqr::TBarcodeFormat::QR_CODE, nullptr) == nullptr)
    GTEST_SKIP() << "the QR reader is not registered in the engine yet";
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
