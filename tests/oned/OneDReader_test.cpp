// The row-scanning frame shared by the linear readers: which rows it reads,
// the reversed and rotated attempts, and the two measuring tools.

#include "OneD/OneDReader.h"

#include "Bitmap.h"
#include "HybridBinarizer.h"
#include "RGBLuminanceSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ruvqr;
using ruvqr::OneD::TOneDReader;

namespace {

// A reader whose decodeRow records what it saw and answers as `answer` says.
class TProbeReader : public TOneDReader {
public:
  // One attempt on one row. Entries stay in call order, and the tests draw on that order to tell
  // forward from reversed attempts and the first pass from the second.
  struct TCall {
    int rowNumber;
    int rowSize;
    bool firstBitBlack;
    bool callbackPresent;
  };
  using TAnswer = std::function<std::unique_ptr<TReadResult>(int rowNumber, const IBitArray &row)>;

  // Without an answer function each row gives nullptr, so decode goes on through its whole list of
  // rows instead of stopping at a find.
  explicit TProbeReader(TAnswer answer = {}) : FAnswer(std::move(answer)) {}

  using TOneDReader::decodeRow;
  // The call is recorded before it is answered, so a row that yields a result appears in `calls`
  // as well.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const IBitArray &row, const TRowRuns &runs,
                                         const TDecodeHints *hints) override {
    // The runs handed over are those of the row, in its reading direction.
    const TRowRuns own(row);
    // A plain EXPECT lets the scan go on after a mismatch; the smaller of the two counts then
    // keeps the loop below within both run lists.
    EXPECT_EQ(runs.Count(), own.Count()) << rowNumber;
    for (int i = 0; i < std::min(runs.Count(), own.Count()); ++i)
      EXPECT_EQ(runs.Start(i), own.Start(i)) << rowNumber << " run " << i;
    // The binarizer leaves the row's end pixels white: bit 1 tells the side.
    calls.push_back({rowNumber, row.Size(), row.GetBit(1),
                     HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)});
    // Calling an empty std::function throws, hence the check before the call.
    return FAnswer ? FAnswer(rowNumber, row) : nullptr;
  }

  std::vector<TCall> calls;

private:
  TAnswer FAnswer;
};

// The order of the points matters: the reader treats the first two as the ends of the read line
// and mirrors those on a reversed row, while later points are left as they are.
std::unique_ptr<TReadResult> MakeResult(std::vector<std::pair<float, float>> points) {
  TResultPointArray array;
  for (const auto &[x, y] : points)
    array.push_back(TResultPointHelpers::CreateResultPoint(x, y));
  return std::make_unique<TReadResult>("probe", TBytes{}, std::move(array),
                                       TBarcodeFormat::CODE_128);
}

// A width x height image whose left `blackColumns` columns are black; with
// `quarters` the lower half is inverted, so that columns hold both colours too.
struct TStripeImage {
  // The two conditions are combined as an exclusive or. At 40 x 60 with 20 black columns and
  // `quarters`, pixel (0, 0) is black and (0, 30) white, while (20, 0) is white and (20, 30)
  // black. Without `quarters` a column has a single colour, and a turned row would show no edge.
  TStripeImage(int width, int height, int blackColumns, bool quarters = false)
      : bitmap(width, height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        bitmap.SetPixel(
            x, y, ((x < blackColumns) != (quarters && y >= height / 2)) ? 0x000000 : 0xFFFFFF);
    source = TRGBLuminanceSource::CreateFromBitmap(bitmap, width, height);
    image = std::make_unique<TBinaryBitmap>(std::make_shared<THybridBinarizer>(source));
  }
  // Members are destroyed in reverse order, so the binary image goes before the source, and the
  // source before the bitmap it was created from.
  TBitmap bitmap;
  std::shared_ptr<TLuminanceSource> source;
  std::unique_ptr<TBinaryBitmap> image;
};

// Bits per pixel of the rows binarized from their edges.
constexpr int kEdgeScale = TOneDReader::EDGE_ROW_SCALE;

// The rows read forwards by the pass whose rows are `rowSize` bits long:
// the binarizer's rows are one bit per pixel, the edge rows kEdgeScale.
std::vector<int> ForwardRows(const TProbeReader &reader, int rowSize) {
  // Taking every second call works only while each row is tried twice, forwards and then reversed.
  // A reader that finds nothing keeps to that; the row length then separates the two passes.
  std::vector<int> rows;
  for (std::size_t i = 0; i < reader.calls.size(); i += 2)
    if (reader.calls[i].rowSize == rowSize)
      rows.push_back(reader.calls[i].rowNumber);
  return rows;
}

// For 100 rows the order is 50, 45, 55, 40, 60 and so on to 5, 95, 0: twenty rows. The upper row
// of each step comes before the lower one.
TEST(OneDReaderScan, VisitsMiddleThenAlternatingStepsUntilARowFallsOutside) {
  TStripeImage stripes(20, 100, 5);
  TProbeReader reader;
  EXPECT_EQ(reader.decode(*stripes.image, nullptr), nullptr);
  std::vector<int> expected{50};
  // The last step, 50, still reaches row 0, but its other side would be row 100, just outside the
  // image, so it adds one row instead of two.
  for (int step = 5; step <= 50; step += 5) {
    expected.push_back(50 - step);
    if (50 + step < 100)
      expected.push_back(50 + step);
  }
  // First the binarizer's rows, then the same rows binarized from their edges.
  EXPECT_EQ(ForwardRows(reader, 20), expected);
  EXPECT_EQ(ForwardRows(reader, 20 * kEdgeScale), expected);
  // Twenty rows, two directions and two passes make 80 calls. This is an ASSERT because the lines
  // below index into the list.
  ASSERT_EQ(reader.calls.size(), expected.size() * 4);
  // Calls 39 and 40 are the border between the passes: no edge row is read until the binarizer's
  // rows have been tried in both directions.
  EXPECT_EQ(reader.calls[expected.size() * 2 - 1].rowSize, 20);
  EXPECT_EQ(reader.calls[expected.size() * 2].rowSize, 20 * kEdgeScale);
  // The black stripe covers x 0 to 4. Bit 1 is therefore black forwards; in a reversed 20-bit row
  // it is pixel 18, which is white.
  for (std::size_t i = 0; i < reader.calls.size(); i += 2) {
    EXPECT_TRUE(reader.calls[i].firstBitBlack) << "row " << reader.calls[i].rowNumber;
    EXPECT_FALSE(reader.calls[i + 1].firstBitBlack) << "second attempt reads the row reversed";
    EXPECT_EQ(reader.calls[i + 1].rowNumber, reader.calls[i].rowNumber);
  }
}

// The middle row is 1 / 2 = 0, and a step either way leaves the image at once. Both passes must
// still read that one row.
TEST(OneDReaderScan, ImageOfHeightOneScansRowZeroOnly) {
  TStripeImage stripes(20, 1, 5);
  TProbeReader reader;
  EXPECT_EQ(reader.decode(*stripes.image, nullptr), nullptr);
  EXPECT_EQ(ForwardRows(reader, 20), std::vector<int>{0});
  EXPECT_EQ(ForwardRows(reader, 20 * kEdgeScale), std::vector<int>{0});
}

// A reversed row's x becomes width - x - 1: 3 gives 40 - 3 - 1 = 36 and 10 gives 29. The third
// point keeps x 7, and no y changes. Row 15 is the middle of 30.
TEST(OneDReaderScan, ReversedFindMirrorsTheFirstTwoPointsOnly) {
  TStripeImage stripes(40, 30, 5);
  TProbeReader reader([](int rowNumber, const IBitArray &row) -> std::unique_ptr<TReadResult> {
    if (row.GetBit(1))
      return nullptr; // only the reversed row (black at its end) "holds" a symbol
    return MakeResult({{3.0f, float(rowNumber)}, {10.0f, float(rowNumber)}, {7.0f, 2.0f}});
  });
  auto result = reader.decode(*stripes.image, nullptr);
  ASSERT_NE(result, nullptr);
  const auto &points = result->resultPoints();
  ASSERT_EQ(points.size(), 3U);
  EXPECT_FLOAT_EQ(points[0]->x(), 36.0f);
  EXPECT_FLOAT_EQ(points[0]->y(), 15.0f);
  EXPECT_FLOAT_EQ(points[1]->x(), 29.0f);
  EXPECT_FLOAT_EQ(points[2]->x(), 7.0f);
  EXPECT_FLOAT_EQ(points[2]->y(), 2.0f);
}

// Nothing is found, so the check covers both passes. The caller's dictionary must still hold the
// callback afterwards, although the reversed attempts were not shown it.
TEST(OneDReaderScan, PointCallbackIsWithheldFromTheReversedAttemptOnly) {
  TStripeImage stripes(20, 10, 5);
  TDecodeHints hints;
  hints[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] =
      std::make_shared<TResultPointEventObject>([](const std::shared_ptr<IResultPoint> &) {});
  TProbeReader reader;
  EXPECT_EQ(reader.decode(*stripes.image, &hints), nullptr);
  // With no calls the loop below would pass without checking anything.
  ASSERT_FALSE(reader.calls.empty());
  for (std::size_t i = 0; i < reader.calls.size(); ++i)
    EXPECT_EQ(reader.calls[i].callbackPresent, i % 2 == 0) << "call " << i;
  EXPECT_TRUE(HasHint(&hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
}

// The first row answers forwards, which ends the scan: one call, with no reversed attempt, no
// further row and no edge pass.
TEST(OneDReaderScan, EdgeRowsAreReadOnlyWhenTheBinarizersRowsGiveNothing) {
  TStripeImage stripes(40, 30, 5);
  TProbeReader reader([](int rowNumber, const IBitArray &) {
    return MakeResult({{4.0f, float(rowNumber)}, {30.0f, float(rowNumber)}});
  });
  ASSERT_NE(reader.decode(*stripes.image, nullptr), nullptr);
  ASSERT_EQ(reader.calls.size(), 1U);
  EXPECT_EQ(reader.calls[0].rowSize, 40);
}

// The probe answers only on a forward edge row, so mirroring plays no part. Unlike mirroring, the
// scaling back applies to the third point too; y is a row number already and stays as it is.
TEST(OneDReaderScan, EdgeRowPointsComeBackInPixels) {
  TStripeImage stripes(40, 30, 5);
  TProbeReader reader([](int rowNumber, const IBitArray &row) -> std::unique_ptr<TReadResult> {
    if (row.Size() != 40 * kEdgeScale || !row.GetBit(1))
      return nullptr;
    return MakeResult({{4.0f * kEdgeScale, float(rowNumber)},
                       {30.0f * kEdgeScale, float(rowNumber)},
                       {10.0f * kEdgeScale, 3.0f}});
  });
  auto result = reader.decode(*stripes.image, nullptr);
  ASSERT_NE(result, nullptr);
  const auto &points = result->resultPoints();
  ASSERT_EQ(points.size(), 3U);
  EXPECT_FLOAT_EQ(points[0]->x(), 4.0f);
  EXPECT_FLOAT_EQ(points[1]->x(), 30.0f);
  EXPECT_FLOAT_EQ(points[2]->x(), 10.0f);
  EXPECT_FLOAT_EQ(points[2]->y(), 3.0f);
}

// A probe that finds its "symbol" only on rows 60 bits long, i.e. only on the
// 40 x 60 image turned on its side.
std::unique_ptr<TReadResult> FindOnLongRows(int rowNumber, const IBitArray &row) {
  // An upright row of the 40 x 60 image has 40 bits in the first pass, so a length of 60 shows
  // that the image was turned. The turned image's edge rows are refused as well.
  if (row.Size() != 60)
    return nullptr;
  return MakeResult({{4.0f, float(rowNumber)}, {50.0f, float(rowNumber)}});
}

// TRY_HARDER without TRY_HARDER_WITHOUT_ROTATION is what permits the turned attempt, which comes
// after the upright one has found nothing. The points must come back in the coordinates of the
// image as it was handed in.
TEST(OneDReaderRotation, TryHarderAloneRetriesTurnedAndReportsOrientation270) {
  TStripeImage stripes(40, 60, 20, true);
  TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  TProbeReader reader(FindOnLongRows);
  auto result = reader.decode(*stripes.image, &hints);
  ASSERT_NE(result, nullptr);
  ASSERT_NE(result->ResultMetaData(), nullptr);
  auto orientation = std::dynamic_pointer_cast<IIntegerMetadata>(
      result->ResultMetaData()->Get(TResultMetadataType::ORIENTATION));
  // The cast gives null both for a missing entry and for one that is not an integer, so this must
  // stop the test before the value is read.
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(orientation->Value(), 270);
  // The turned image is 60 x 40; its middle row is 20. (x, y) -> (40 - y - 1, x).
  const auto &points = result->resultPoints();
  ASSERT_EQ(points.size(), 2U);
  // The point (4, 20) of the turned image lands at x = 40 - 20 - 1 = 19 and y = 4; the second
  // point differs only in y.
  EXPECT_FLOAT_EQ(points[0]->x(), 19.0f);
  EXPECT_FLOAT_EQ(points[0]->y(), 4.0f);
  EXPECT_FLOAT_EQ(points[1]->x(), 19.0f);
  EXPECT_FLOAT_EQ(points[1]->y(), 50.0f);
}

// The angles add up modulo 360: 180 from the row reader plus 270 for the turned image is 450,
// reported as 90.
TEST(OneDReaderRotation, AddsToAnOrientationTheRowReaderReported) {
  TStripeImage stripes(40, 60, 20, true);
  TDecodeHints hints{{TDecodeHintType::TRY_HARDER, std::monostate{}}};
  TProbeReader reader([](int rowNumber, const IBitArray &row) {
    auto result = FindOnLongRows(rowNumber, row);
    if (result)
      result->putMetadata(TResultMetadataType::ORIENTATION,
                          TResultMetaData::CreateIntegerMetadata(180));
    return result;
  });
  auto result = reader.decode(*stripes.image, &hints);
  ASSERT_NE(result, nullptr);
  auto orientation = std::dynamic_pointer_cast<IIntegerMetadata>(
      result->ResultMetaData()->Get(TResultMetadataType::ORIENTATION));
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(orientation->Value(), 90);
}

// `nullHints` passes a null pointer instead of a dictionary, a case separate from an empty one;
// `hints` is then ignored.
struct TRotationHintCase {
  std::string name;
  TDecodeHints hints;
  bool nullHints;
};

class OneDReaderNoRotation : public ::testing::TestWithParam<TRotationHintCase> {};

// A null result alone would miss a turned attempt that read nothing, so the recorded row lengths
// are checked too.
TEST_P(OneDReaderNoRotation, DoesNotTurnTheImage) {
  TStripeImage stripes(40, 60, 20, true);
  TProbeReader reader(FindOnLongRows);
  const TDecodeHints *hints = GetParam().nullHints ? nullptr : &GetParam().hints;
  EXPECT_EQ(reader.decode(*stripes.image, hints), nullptr);
  for (const auto &call : reader.calls)
    EXPECT_TRUE(call.rowSize == 40 || call.rowSize == 40 * kEdgeScale) << call.rowSize;
}

// Turning needs TRY_HARDER present and TRY_HARDER_WITHOUT_ROTATION absent; each case breaks at
// least one of these conditions.
INSTANTIATE_TEST_SUITE_P(
    Hints, OneDReaderNoRotation,
    ::testing::Values(
        TRotationHintCase{"NoHints", {}, true}, TRotationHintCase{"EmptyHints", {}, false},
        TRotationHintCase{"TryHarderWithoutRotation",
                          {{TDecodeHintType::TRY_HARDER, std::monostate{}},
                           {TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION, std::monostate{}}},
                          false},
        TRotationHintCase{"WithoutRotationAlone",
                          {{TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION, std::monostate{}}},
                          false}),
    [](const auto &info) { return info.param.name; });

// ---- recordPattern --------------------------------------------------------

IBitArray RowFromString(const std::string &bits) {
  // The row is exactly as long as the string, so the last character is the row's last pixel and no
  // white padding follows it.
  IBitArray row(static_cast<int>(bits.size()));
  for (std::size_t i = 0; i < bits.size(); ++i)
    row.SetBit(static_cast<int>(i), bits[i] == '#');
  return row;
}

// `counters` is the expected content even where `found` is false: runs measured before the row
// ended keep their widths and the rest are 0.
struct TRecordCase {
  std::string name;
  std::string row;
  int start;
  int runs;
  bool found;
  std::vector<int> counters;
};

class RecordPattern : public ::testing::TestWithParam<TRecordCase> {};

TEST_P(RecordPattern, MeasuresRuns) {
  const auto &c = GetParam();
  const IBitArray row = RowFromString(c.row);
  // The vector's size tells recordPattern how many runs to measure. Starting from 99 shows that
  // counters it does not reach are set to 0 rather than left alone.
  std::vector<int> counters(static_cast<std::size_t>(c.runs), 99);
  EXPECT_EQ(TOneDReader::recordPattern(row, c.start, counters), c.found);
  EXPECT_EQ(counters, c.counters);
}

// The first run takes the colour found at `start`, black or white. The row's end closes the last
// wanted run, so "..##.###" from 2 gives 2, 1, 3 and succeeds, but asking for a fourth run fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordPattern,
    ::testing::Values(TRecordCase{"AllRunsComplete", "..##.###..#", 2, 3, true, {2, 1, 3}},
                      TRecordCase{"StartsOnWhite", "..##.###..#", 0, 2, true, {2, 2}},
                      TRecordCase{"LastRunTouchesRowEnd", "..##.###", 2, 3, true, {2, 1, 3}},
                      TRecordCase{"OneRunMissing", "..##.###", 2, 4, false, {2, 1, 3, 0}},
                      TRecordCase{"TwoRunsMissing", "..##.", 2, 4, false, {2, 1, 0, 0}},
                      TRecordCase{"StartAtRowEnd", "..##.", 5, 2, false, {0, 0}},
                      TRecordCase{"StartBeyondRowEnd", "..##.", 9, 2, false, {0, 0}}),
    [](const auto &info) { return info.param.name; });

// ---- patternVariance ------------------------------------------------------

struct TVarianceCase {
  std::string name;
  std::vector<int> counters;
  std::vector<int> pattern;
  int maxIndividual;
  int expected;
};

class PatternVariance : public ::testing::TestWithParam<TVarianceCase> {};

TEST_P(PatternVariance, ComparesOnThe256Scale) {
  const auto &c = GetParam();
  EXPECT_EQ(TOneDReader::patternVariance(c.counters, c.pattern, c.maxIndividual), c.expected);
}

// In MeanDeviation the sum 512 over 12 pixels is 42.67, cut to 42; its limit is 179 * 512 / 256 =
// 358, above the largest deviation of 256. {1, 1, 1} fails because 3 pixels cannot hold 6 modules.
// In the last case the first six elements sum to 11 on both sides; counting the seventh would make
// 13 modules in 11 pixels, which is no match.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternVariance,
    ::testing::Values(
        TVarianceCase{"ExactlyProportional", {4, 2, 6}, {2, 1, 3}, 179, 0},
        TVarianceCase{
            "NarrowerThanOnePixelPerModule", {1, 1, 1}, {2, 1, 3}, 179, TOneDReader::NO_MATCH},
        // unit = 12*256/6 = 512; deviations 0, 256, 256 over 12 pixels.
        TVarianceCase{"MeanDeviation", {4, 3, 5}, {2, 1, 3}, 179, 42},
        // the same runs with a single-element limit of a quarter module (128).
        TVarianceCase{"SingleElementTooFar", {4, 3, 5}, {2, 1, 3}, 64, TOneDReader::NO_MATCH},
        // a seven-element pattern compared on its first six elements.
        TVarianceCase{"LongerPatternUsesItsFirstElements",
                      {2, 3, 3, 1, 1, 1},
                      {2, 3, 3, 1, 1, 1, 2},
                      179,
                      0}),
    [](const auto &info) { return info.param.name; });

} // namespace
