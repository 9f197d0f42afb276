// Rows of random runs, and real symbols with runs damaged at random, must
// never crash a reader, never leave the row changed, and give only results
// that carry text and points on the row.

#include "OneD/Code128Reader.h"
#include "OneD/Code39Reader.h"
#include "OneD/Code93Reader.h"
#include "OneD/ITFReader.h"

#include "linear_scan_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ruvqr::onedtest {
namespace {

// The random-run test uses only make; symbology and text serve the damaged-symbol test, which
// renders them into the row it then spoils.
struct TReaderCase {
  std::string name;
  std::function<std::unique_ptr<OneD::TOneDReader>()> make;
  TSymbology symbology;
  std::string text;
};

void PrintTo(const TReaderCase &c, std::ostream *os) {
  *os << c.name;
}

class OneDReaderRandomRow : public ::testing::TestWithParam<TReaderCase> {};

// Takes the row by value, so a reader that altered it would spoil only this copy, and the
// comparison with original would show it. Null is an accepted outcome, since most damaged or
// random rows need not decode. The ASSERT on a null point leaves this function only; the caller's
// loop goes on to its next row.
void CheckRow(OneD::TOneDReader &reader, IBitArray row, int rowNumber) {
  const IBitArray original = row;
  const auto result = reader.decodeRow(rowNumber, row, nullptr);
  EXPECT_EQ(row.Bits(), original.Bits());
  if (!result)
    return;
  for (const auto &point : result->resultPoints()) {
    ASSERT_NE(point, nullptr);
    EXPECT_GE(point->x(), 0.0f);
    // The upper bound is inclusive: a point may sit on the row's far edge, one past the last pixel
    // index.
    EXPECT_LE(point->x(), static_cast<float>(row.Size()));
    EXPECT_EQ(point->y(), static_cast<float>(rowNumber));
  }
}

TEST_P(OneDReaderRandomRow, RandomRunsNeverCrash) {
  const auto reader = GetParam().make();
  // A fixed seed gives the same rows on every run, so the row number n in a failure identifies its
  // row. One reader decodes them all, so state kept from one row to the next is exercised too.
  std::mt19937 random(12345);
  for (int n = 0; n < 3000; ++n) {
    const int size = 1 + static_cast<int>(random() % 700);
    const int maxRun = 1 + static_cast<int>(random() % 12);
    IBitArray row(size);
    bool black = random() % 2 == 0;
    // The inner loop advances x and stops at the row's end, cutting the last run short. A run is
    // at least 1, so the outer loop always ends.
    for (int x = 0; x < size;) {
      const int run = 1 + static_cast<int>(random() % static_cast<unsigned>(maxRun));
      for (int i = 0; i < run && x < size; ++i, ++x)
        row.SetBit(x, black);
      black = !black;
    }
    CheckRow(*reader, row, n);
  }
}

TEST_P(OneDReaderRandomRow, DamagedSymbolsNeverCrash) {
  const auto &c = GetParam();
  const auto reader = c.make();
  TRenderOptions options = CleanRender(2.0);
  const TBitmap bitmap = testsupport::RenderToBitmap(c.symbology, c.text, options);
  IBitArray clean(bitmap.Width());
  const int y = bitmap.Height() / 2;
  for (int x = 0; x < bitmap.Width(); ++x)
    clean.SetBit(x, (bitmap.GetPixel(x, y) & 0xFF) < 128);
  std::mt19937 random(777);
  for (int n = 0; n < 2000; ++n) {
    IBitArray row(clean.Size());
    const int flips = 1 + static_cast<int>(random() % 6);
    std::vector<int> flipAt;
    for (int f = 0; f < flips; ++f)
      flipAt.push_back(static_cast<int>(random() % static_cast<unsigned>(clean.Size())));
    for (int x = 0; x < clean.Size(); ++x) {
      bool bit = clean.GetBit(x);
      // Each position inverts one to three pixels: at = 10 gives 10 % 3 = 1, so pixels 10 and 11
      // flip. Where two ranges overlap, the second flip restores the bit, and a range past the
      // row's end is cut off.
      for (const int at : flipAt)
        if (x >= at && x < at + 1 + (at % 3))
          bit = !bit;
      row.SetBit(x, bit);
    }
    CheckRow(*reader, row, n);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, OneDReaderRandomRow,
    ::testing::Values(
        TReaderCase{"Code128", [] { return std::make_unique<OneD::TCode128Reader>(); },
                    TSymbology::Code128, "Random 128"},
        TReaderCase{"Code39", [] { return std::make_unique<OneD::TCode39Reader>(false, false); },
                    TSymbology::Code39, "RANDOM 39"},
        TReaderCase{"Code39CheckExtended",
                    [] { return std::make_unique<OneD::TCode39Reader>(true, true); },
                    TSymbology::Code39, "RAN+DOM%"},
        TReaderCase{"Code93", [] { return std::make_unique<OneD::TCode93Reader>(); },
                    TSymbology::Code93, "Random 93"},
        TReaderCase{"Itf", [] { return std::make_unique<OneD::TITFReader>(); }, TSymbology::Itf,
                    "12345678901234"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace ruvqr::onedtest
