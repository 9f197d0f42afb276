// The scan's second binarization: thresholds at a margin below the local
// mean, so flat areas stay white and pale symbols keep their edges.

#include "BinaryBitmap.h"
#include "HybridBinarizer.h"
#include "LocalAverageBinarizer.h"
#include "RGBLuminanceSource.h"

#include <gtest/gtest.h>

namespace ruvqr {
namespace {

std::shared_ptr<TLuminanceSource> grey(int width, int height, const TBytes &levels) {
  return std::make_shared<TRGBLuminanceSource>(levels, width, height, TBitmapFormat::Gray8);
}

int blackCount(const TBitMatrix &matrix) {
  int count = 0;
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x)
      count += matrix.getBit(x, y) ? 1 : 0;
  return count;
}

TEST(LocalAverageBinarizer, TooSmallGivesNoMatrixAndTheMatrixIsKept) {
  TLocalAverageBinarizer small(grey(39, 100, TBytes(3900, 128)));
  EXPECT_EQ(small.BlackMatrix(), nullptr);
  TLocalAverageBinarizer binarizer(grey(40, 40, TBytes(1600, 128)));
  const TBitMatrix *first = binarizer.BlackMatrix();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(binarizer.BlackMatrix(), first);
}

TEST(LocalAverageBinarizer, FlatNoisyAreasStayWhite) {
  // Grey 128 with +-4 levels of noise: within the margin.
  TBytes levels(100 * 60);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = static_cast<std::uint8_t>(124 + (i * 7919) % 9);
  TLocalAverageBinarizer binarizer(grey(100, 60, levels));
  ASSERT_NE(binarizer.BlackMatrix(), nullptr);
  EXPECT_EQ(blackCount(*binarizer.BlackMatrix()), 0);
}

TEST(LocalAverageBinarizer, PaleSquareOnClippedWhiteKeepsItsEdges) {
  // A 24 x 24 square of grey 215 on white 255, 8 pixels from a block edge:
  // the hybrid binarizer takes the white blocks around it at half their
  // level and loses the square's border; here all of it is black.
  const int size = 96;
  TBytes levels(static_cast<std::size_t>(size) * size, 255);
  for (int y = 36; y < 60; ++y)
    for (int x = 36; x < 60; ++x)
      levels[static_cast<std::size_t>(y) * size + x] = 215;
  TLocalAverageBinarizer average(grey(size, size, levels));
  const TBitMatrix *matrix = average.BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(blackCount(*matrix), 24 * 24);
  EXPECT_TRUE(matrix->getBit(36, 36));
  EXPECT_FALSE(matrix->getBit(35, 36));

  THybridBinarizer hybrid(grey(size, size, levels));
  ASSERT_NE(hybrid.BlackMatrix(), nullptr);
  EXPECT_LT(blackCount(*hybrid.BlackMatrix()), 24 * 24);
}

TEST(LocalAverageBinarizer, CreateBinarizerKeepsTheSettings) {
  const TLocalAverageBinarizer binarizer(grey(40, 40, TBytes(1600, 0)), 4, 9);
  const auto other = binarizer.createBinarizer(grey(48, 48, TBytes(48 * 48, 255)));
  ASSERT_NE(std::dynamic_pointer_cast<TLocalAverageBinarizer>(other), nullptr);
  EXPECT_EQ(other->Width(), 48);
}

} // namespace
} // namespace ruvqr
