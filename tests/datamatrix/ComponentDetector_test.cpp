// The connected-area search hands its grids to a caller one at a time: the
// same grids as the whole list, in the same order, and an area's later
// grids (other sizes, refined outlines) are made only while the caller has
// not read the area. A look at a picture whose symbols an earlier look read
// passes over their areas and still reads the others.

#include "BinaryBitmap.h"
#include "Datamatrix/DataMatrixReader.h"
#include "Datamatrix/Internal/ComponentDetector.h"
#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"
#include "ImageEffects.h"
#include "SymbolOutline.h"
#include "SymbolRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::testsupport;
using ruvqr::Datamatrix::Internal::TCandidateAnswer;
using ruvqr::Datamatrix::Internal::TComponentDetector;

// Two small turned symbols (modules under four pixels, whose outlines are
// refined) away from the centre, as on a rack.
TBitmap TwoSmallSymbols() {
  TRenderOptions options;
  options.frameWidth = 480;
  options.frameHeight = 240;
  options.moduleSize = 2.5;
  options.rotation = 30.0;
  options.antiAlias = true;
  options.centre = TPointF{120.0, 120.0};
  TBitmap bitmap = RenderSymbol(TSymbology::DataMatrix, "RACK-A1", options).image;
  options.centre = TPointF{360.0, 120.0};
  options.rotation = 60.0;
  const TBitmap second = RenderSymbol(TSymbology::DataMatrix, "RACK-A2", options).image;
  // The right half from the second picture (both have the same size).
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = bitmap.Width() / 2; x < bitmap.Width(); ++x)
      bitmap.SetPixel(x, y, second.GetPixel(x, y));
  return bitmap;
}

struct TFrame {
  explicit TFrame(TBitmap &bitmap)
      : source(TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height())),
        image(std::make_shared<THybridBinarizer>(source)) {}
  std::shared_ptr<TLuminanceSource> source;
  TBinaryBitmap image;
};

std::vector<std::pair<float, float>>
FirstCorners(const std::vector<std::unique_ptr<TDetectorResult>> &grids) {
  std::vector<std::pair<float, float>> corners;
  for (const auto &grid : grids)
    corners.emplace_back(grid->points()[0]->x(), grid->points()[0]->y());
  return corners;
}

TEST(DmComponentVisit, OffersTheListsGridsInOrderAndStopsWhereTheCallerSays) {
  TBitmap bitmap = TwoSmallSymbols();
  TFrame frame(bitmap);
  const TBitMatrix *matrix = frame.image.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  const TComponentDetector detector(*matrix);
  const auto listed = detector.detect(24);
  ASSERT_GE(listed.size(), 2U);

  std::vector<std::unique_ptr<TDetectorResult>> visited;
  const auto keep = [&](TCandidateAnswer answer) {
    return [&visited, answer](std::unique_ptr<TDetectorResult> grid) {
      visited.push_back(std::move(grid));
      return answer;
    };
  };
  EXPECT_EQ(detector.visit(24, TComponentDetector::DEFAULT_AREAS, keep(TCandidateAnswer::NextGrid)),
            listed.size());
  EXPECT_EQ(FirstCorners(visited), FirstCorners(listed));
  for (std::size_t i = 0; i < visited.size() && i < listed.size(); ++i)
    EXPECT_TRUE(visited[i]->bits() == listed[i]->bits()) << "grid " << i;

  // A count cap holds for the grids offered.
  visited.clear();
  EXPECT_EQ(detector.visit(1, TComponentDetector::DEFAULT_AREAS, keep(TCandidateAnswer::NextGrid)),
            1U);

  visited.clear();
  EXPECT_EQ(detector.visit(24, TComponentDetector::DEFAULT_AREAS, keep(TCandidateAnswer::Stop)),
            1U);

  // Each area read at its first grid: one grid per area, each the first of
  // its area in the full list, and both symbols' areas among them.
  visited.clear();
  const std::size_t perArea =
      detector.visit(24, TComponentDetector::DEFAULT_AREAS, keep(TCandidateAnswer::AreaRead));
  EXPECT_GE(perArea, 2U);
  EXPECT_LT(perArea, listed.size());
  bool left = false;
  bool right = false;
  for (const auto &grid : visited) {
    const float x = grid->points()[0]->x();
    left = left || x < 240.0f;
    right = right || x >= 240.0f;
  }
  EXPECT_TRUE(left && right);
}

TEST(DmKnownOutlines, AreasOfSymbolsReadBeforeArePassedOver) {
  TBitmap bitmap = TwoSmallSymbols();
  const TDecodeHints hints;
  Datamatrix::TDataMatrixReader reader;

  TFrame first(bitmap);
  const auto both = reader.decodeMultiple(first.image, &hints);
  ASSERT_EQ(both.size(), 2U);
  const auto left = std::find_if(both.begin(), both.end(),
                                 [](const auto &result) { return result->text() == "RACK-A1"; });
  ASSERT_NE(left, both.end());

  // The same picture again, the left symbol read already.
  TFrame second(bitmap);
  second.image.SetKnownOutlines({(*left)->resultPoints()});
  const auto rest = reader.decodeMultiple(second.image, &hints);
  ASSERT_EQ(rest.size(), 1U);
  EXPECT_EQ(rest[0]->text(), "RACK-A2");
}

// A grid that does not decode is noted on the picture, where it lies; a
// symbol that decodes leaves no note outside itself.
TEST(DmUnreadOutlines, GridsThatDoNotDecodeAreNotedWhereTheyLie) {
  TRenderOptions options;
  options.frameWidth = 240;
  options.frameHeight = 240;
  options.moduleSize = 4.0;
  options.centre = TPointF{120.0, 120.0};
  TBitmap intact =
      RenderSymbol(TSymbology::DataMatrix, "UNREAD-OUTLINE-0123456789", options).image;
  const TDecodeHints hints;
  Datamatrix::TDataMatrixReader reader;

  TFrame whole(intact);
  const auto read = reader.decodeMultiple(whole.image, &hints);
  ASSERT_EQ(read.size(), 1U);
  for (const TResultPointArray &outline : whole.image.UnreadOutlines()) {
    const TOutlineBox box = OutlineBox(outline);
    EXPECT_TRUE(OutlineContains(read[0]->resultPoints(), box.CentreX(), box.CentreY()));
  }

  // The same symbol with a square of its data wiped out (its L and clock
  // tracks kept): found, not read, and noted around the symbol's centre.
  TBitmap wiped = intact;
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 140; ++x)
      wiped.SetPixel(x, y, Grey(255));
  TFrame damaged(wiped);
  EXPECT_TRUE(reader.decodeMultiple(damaged.image, &hints).empty());
  const auto &unread = damaged.image.UnreadOutlines();
  EXPECT_TRUE(std::any_of(unread.begin(), unread.end(), [](const TResultPointArray &outline) {
    const TOutlineBox box = OutlineBox(outline);
    return std::abs(box.CentreX() - 120.0f) < 8.0f && std::abs(box.CentreY() - 120.0f) < 8.0f;
  }));
}

} // namespace
