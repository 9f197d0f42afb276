// Result records: points and their helpers, byte segments, metadata, hints,
// formats, read, decoder and detector results.
#include "BarcodeFormat.h"
#include "ByteSegments.h"
#include "Common/DetectorResult.h"
#include "DecodeHintType.h"
#include "DecoderResult.h"
#include "Exceptions.h"
#include "ReadResult.h"
#include "ResultPoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ruvqr {
namespace {

using ::testing::ElementsAre;
using TResultPointHelpers::CreateResultPoint;

// Flattens the points into plain pairs, so that a failed EXPECT_EQ compares and prints numbers.
// TResultPointArray holds pointers, and comparing two arrays directly would compare which objects
// they hold. Each entry is dereferenced, so the array must not contain null.
std::vector<std::pair<float, float>> coordinates(const TResultPointArray &points) {
  std::vector<std::pair<float, float>> out;
  for (const auto &p : points)
    out.emplace_back(p->x(), p->y());
  return out;
}

TEST(ResultPoint, EqualsComparesCoordinatesExactly) {
  const auto p = CreateResultPoint(1.5f, 2.0f);
  EXPECT_TRUE(p->Equals(CreateResultPoint(1.5f, 2.0f)));
  // No tolerance is applied: a difference of 0.0001 is enough to make two points unequal.
  EXPECT_FALSE(p->Equals(CreateResultPoint(1.5f, 2.0001f)));
  EXPECT_FALSE(p->Equals(nullptr));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto q = CreateResultPoint(nan, 0.0f);
  // NaN is not equal to itself, so a point holding one is not even equal to itself. This rules out
  // a shortcut in Equals that returns true when both sides are the same object.
  EXPECT_FALSE(q->Equals(q));
}

TEST(ResultPoint, HashReversesTheBytesOfEachCoordinate) {
  // 1.0f is 0x3F800000; its bytes reversed give 0x0000803F. 2.0f: 0x00000040.
  const auto p = CreateResultPoint(1.0f, 2.0f);
  // The first coordinate is weighted by 31 and the second is added: 31 * 32831 + 64 = 1017825. The
  // cast to unsigned compares bit patterns without regard to sign.
  EXPECT_EQ(static_cast<std::uint32_t>(p->GetHashCode()), 31U * 0x0000803FU + 0x00000040U);
  // Wrapping arithmetic: a large pattern overflows without trouble.
  const auto q = CreateResultPoint(-1.0f, -2.0f); // 0xBF800000, 0xC0000000
  // The sign bit sits in the top byte, so after the reversal it lands in the lowest one:
  // 0xBF800000 becomes 0x000080BF.
  EXPECT_EQ(static_cast<std::uint32_t>(q->GetHashCode()), 31U * 0x000080BFU + 0x000000C0U);
}

TEST(ResultPoint, TextUsesGeneralFormatAndFollowsChanges) {
  const auto p = CreateResultPoint(3.0f, 0.25f);
  EXPECT_EQ(p->ToString(), "(3),(0.25)");
  // The text has already been read once, so a string cached at that point would show up as stale
  // in the next check. 1e7 is also large enough for general format to switch to an exponent.
  p->setX(1e7f);
  EXPECT_EQ(p->ToString(), "(1e+07),(0.25)");
  EXPECT_EQ(CreateResultPoint()->ToString(), "(0),(0)");
}

TEST(ResultPoint, DistanceIsEuclidean) {
  // A 3-4-5 triangle: the differences are 3 and 4, and the root of 9 + 16 is 5.
  EXPECT_FLOAT_EQ(TResultPointHelpers::distance(CreateResultPoint(1, 1), CreateResultPoint(4, 5)),
                  5.0f);
  EXPECT_THROW(TResultPointHelpers::distance(nullptr, CreateResultPoint()), EArgumentException);
}

// One ordering case: the points as handed in, and the same points in the order A, B, C expected at
// indexes 0, 1 and 2.
struct OrderCase {
  const char *name;
  std::vector<std::pair<float, float>> in;
  std::vector<std::pair<float, float>> out;
};

class OrderBestPatterns : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderBestPatterns, NamesTheCorners) {
  TResultPointArray points;
  for (const auto &[x, y] : GetParam().in)
    points.push_back(CreateResultPoint(x, y));
  // Copies the pointers and not the points, so the search at the end checks object identity. A
  // version of orderBestPatterns that built new points with equal coordinates would fail there.
  const auto originals = points;
  TResultPointHelpers::orderBestPatterns(points);
  EXPECT_EQ(coordinates(points), GetParam().out);
  // The same point objects, only reordered.
  for (const auto &p : points)
    EXPECT_NE(std::find(originals.begin(), originals.end(), p), originals.end());
}

// B is the point opposite the longest side. In RightAngleFirst the sides are 10, 10 and about
// 14.14, the last one between (10,0) and (0,10), so B is (0,0). The three right-angle cases hold
// the same points in different orders and must give the same answer, which shows that the input
// order does not matter there. In IsoscelesTie two sides are equal at about 10.05 and the short
// one is 2, so the result depends on which comparison comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderBestPatterns,
    ::testing::Values(
        // Right angle at (0,0): B is that corner; the turn decides A and C.
        OrderCase{"RightAngleFirst", {{0, 0}, {10, 0}, {0, 10}}, {{0, 10}, {0, 0}, {10, 0}}},
        OrderCase{"RightAngleMiddle", {{10, 0}, {0, 0}, {0, 10}}, {{0, 10}, {0, 0}, {10, 0}}},
        OrderCase{"RightAngleLast", {{10, 0}, {0, 10}, {0, 0}}, {{0, 10}, {0, 0}, {10, 0}}},
        // Isosceles with the apex at p1: d12 ties with d01, the first rule
        // wins and B = p0.
        OrderCase{"IsoscelesTie", {{10, 1}, {0, 0}, {10, -1}}, {{10, -1}, {10, 1}, {0, 0}}},
        // Collinear: the turn is 0 and A, C stay as chosen.
        OrderCase{"Collinear", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {5, 0}, {10, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Exactly three points are required, and none may be null. The second array has the right size, so
// its exception can come only from the null entry.
TEST(ResultPoint, OrderBestPatternsRejectsOtherCounts) {
  TResultPointArray two{CreateResultPoint(), CreateResultPoint(1, 1)};
  EXPECT_THROW(TResultPointHelpers::orderBestPatterns(two), EArgumentException);
  TResultPointArray withNull{CreateResultPoint(), nullptr, CreateResultPoint(1, 1)};
  EXPECT_THROW(TResultPointHelpers::orderBestPatterns(withNull), EArgumentException);
}

TEST(ByteSegments, ListOperations) {
  auto segments = CreateByteSegments();
  EXPECT_EQ(segments->Count(), 0);
  // Add returns the index of the new entry, which equals the count before the call. An empty
  // segment is stored like the others and takes index 2.
  EXPECT_EQ(segments->Add({1, 2}), 0);
  EXPECT_EQ(segments->Add({3}), 1);
  EXPECT_EQ(segments->Add({}), 2);
  EXPECT_THAT(segments->Item(1), ElementsAre(3));
  // With three entries the valid indexes are 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(segments->Item(3), EArgumentException);

  // Raising the capacity only reserves room; the three entries stay and Count does not follow.
  segments->SetCapacity(10);
  EXPECT_EQ(segments->Capacity(), 10);
  EXPECT_EQ(segments->Count(), 3);
  // Lowering the capacity below the count drops entries from the end: of three only the first, {1,
  // 2}, remains.
  segments->SetCapacity(1);
  EXPECT_EQ(segments->Count(), 1);
  EXPECT_THAT(segments->Item(0), ElementsAre(1, 2));
  segments->Add({4});
  segments->Add({5});
  // The list holds three entries again here, so a capacity of 0 has something to discard.
  segments->SetCapacity(0);
  EXPECT_EQ(segments->Count(), 0);
  EXPECT_EQ(segments->Capacity(), 0);

  // An entry is added first so that Clear has both a count and a capacity to bring back to zero.
  // Clear gives up the reserved room too.
  segments->Add({9});
  segments->Clear();
  EXPECT_EQ(segments->Count(), 0);
  EXPECT_EQ(segments->Capacity(), 0);
}

// The factories return a common base type, and the kind is found by casting to the interface
// wanted. A cast to the wrong kind gives null, so callers must test the pointer before they read
// Value.
TEST(Metadata, KindsAreToldApartByCheckedCast) {
  const auto text = TResultMetaData::CreateStringMetadata("L");
  const auto number = TResultMetaData::CreateIntegerMetadata(270);
  const auto bytes = TResultMetaData::CreateByteSegmentsMetadata(CreateByteSegments());
  ASSERT_NE(std::dynamic_pointer_cast<IStringMetadata>(text), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<IStringMetadata>(text)->Value(), "L");
  EXPECT_EQ(std::dynamic_pointer_cast<IIntegerMetadata>(text), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<IIntegerMetadata>(number)->Value(), 270);
  EXPECT_EQ(std::dynamic_pointer_cast<IByteSegmentsMetadata>(number), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<IByteSegmentsMetadata>(bytes)->Value(), nullptr);
}

TEST(ReadResult, RequiresTextOrBytes) {
  // The exception is caught by hand because EXPECT_THROW would check only its type, and the
  // message matters here too. FAIL is reached only when the constructor does not throw.
  try {
    TReadResult("", {}, {}, TBarcodeFormat::QR_CODE);
    FAIL() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Text and bytes are null.");
  }
  // Either part is enough by itself: one byte without text, or text without bytes.
  EXPECT_NO_THROW(TReadResult("", {1}, {}, TBarcodeFormat::QR_CODE));
  EXPECT_NO_THROW(TReadResult("x", {}, {}, TBarcodeFormat::QR_CODE));
}

TEST(ReadResult, TextForm) {
  EXPECT_EQ(TReadResult("hello", {1, 2}, {}, TBarcodeFormat::QR_CODE).ToString(), "hello");
  // Without text the result describes itself by the number of raw bytes, not by their content.
  EXPECT_EQ(TReadResult("", TBytes(12, 0), {}, TBarcodeFormat::QR_CODE).ToString(), "[12 bytes]");
}

TEST(ReadResult, FieldsAndTimeStamp) {
  // A fixed moment far in the past cannot be confused with the time of construction, so a
  // constructor that ignored the argument would be noticed.
  const auto stamp = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
  const TReadResult withStamp("t", {7}, {CreateResultPoint(1, 2)}, TBarcodeFormat::EAN_13, stamp);
  EXPECT_EQ(withStamp.timeStamp(), stamp);
  EXPECT_EQ(withStamp.BarcodeFormat(), TBarcodeFormat::EAN_13);
  EXPECT_THAT(withStamp.rawBytes(), ElementsAre(7));
  // No metadata dictionary exists until something is put in; readers of this value must expect
  // null.
  EXPECT_EQ(withStamp.ResultMetaData(), nullptr);

  // Without a stamp argument the constructor takes the current time. The clock is read before and
  // after, because the exact value cannot be known.
  const auto before = std::chrono::system_clock::now();
  const TReadResult now("t", {}, {}, TBarcodeFormat::QR_CODE);
  EXPECT_GE(now.timeStamp(), before);
  EXPECT_LE(now.timeStamp(), std::chrono::system_clock::now());
}

TEST(ReadResult, PutMetadataReplacesTheValueOfAKey) {
  TReadResult result("t", {}, {}, TBarcodeFormat::QR_CODE);
  result.putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                     TResultMetaData::CreateStringMetadata("L"));
  result.putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                     TResultMetaData::CreateStringMetadata("H"));
  ASSERT_NE(result.ResultMetaData(), nullptr);
  // The second put uses the same key, so the count stays at 1 and the later value "H" wins over
  // "L".
  EXPECT_EQ(result.ResultMetaData()->Count(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<IStringMetadata>(
                result.ResultMetaData()->Get(TResultMetadataType::ERROR_CORRECTION_LEVEL))
                ->Value(),
            "H");
}

TEST(ReadResult, PutAllMetaDataCopiesPairs) {
  TReadResult result("t", {}, {}, TBarcodeFormat::QR_CODE);
  // A null source is accepted and does nothing; it does not even create the dictionary.
  result.putAllMetaData(nullptr);
  EXPECT_EQ(result.ResultMetaData(), nullptr);

  TResultMetaData other;
  other.Put(TResultMetadataType::ORIENTATION, TResultMetaData::CreateIntegerMetadata(90));
  other.Put(TResultMetadataType::POSSIBLE_COUNTRY, TResultMetaData::CreateStringMetadata("JP"));
  // ORIENTATION is set to 0 beforehand so that the copy meets an existing key. It must overwrite 0
  // with 90 and add POSSIBLE_COUNTRY, which makes two entries and not three.
  result.putMetadata(TResultMetadataType::ORIENTATION, TResultMetaData::CreateIntegerMetadata(0));
  result.putAllMetaData(&other);
  // The source keeps both of its pairs: they are copied, not moved out.
  EXPECT_EQ(other.Count(), 2);
  const TResultMetaData &mine = *result.ResultMetaData();
  EXPECT_EQ(mine.Count(), 2);
  EXPECT_EQ(std::dynamic_pointer_cast<IIntegerMetadata>(mine.Get(TResultMetadataType::ORIENTATION))
                ->Value(),
            90);
  EXPECT_TRUE(mine.ContainsKey(TResultMetadataType::POSSIBLE_COUNTRY));
  EXPECT_FALSE(mine.ContainsKey(TResultMetadataType::OTHER));
  // Get answers a missing key with null and does not throw, so its result needs a check when the
  // key may be absent.
  EXPECT_EQ(mine.Get(TResultMetadataType::OTHER), nullptr);

  result.setResultMetaData(nullptr);
  EXPECT_EQ(result.ResultMetaData(), nullptr);
}

TEST(ReadResult, AddResultPoints) {
  const TResultPointArray first{CreateResultPoint(1, 1), CreateResultPoint(2, 2)};
  const TResultPointArray second{CreateResultPoint(3, 3), CreateResultPoint(4, 4)};
  TReadResult result("t", {}, {}, TBarcodeFormat::QR_CODE);
  result.addResultPoints(first);
  // This compares pointers: the result refers to the same point objects and makes no copies of
  // them.
  EXPECT_EQ(result.resultPoints(), first);
  // Adding an empty array is harmless, and the next call appends behind the existing points,
  // keeping the order 1, 2, 3, 4.
  result.addResultPoints({});
  EXPECT_EQ(result.resultPoints().size(), 2U);
  result.addResultPoints(second);
  EXPECT_EQ(coordinates(result.resultPoints()),
            (std::vector<std::pair<float, float>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

TEST(DecoderResult, ConstructionAndStructuredAppend) {
  try {
    TDecoderResult({}, "", nullptr, "L");
    FAIL() << "no exception";
  } catch (const EArgumentException &e) {
    EXPECT_STREQ(e.what(), "Text or rawbytes cannot be nil or empty");
  }
  const TDecoderResult plain({1}, "", nullptr, "");
  // -1 stands for a value that was not given; 0 cannot serve because it is a valid sequence
  // number, as the case below shows.
  EXPECT_EQ(plain.StructuredAppendSequenceNumber, -1);
  EXPECT_EQ(plain.StructuredAppendParity, -1);
  EXPECT_FALSE(plain.StructuredAppend());
  EXPECT_EQ(plain.Erasures, 0);
  EXPECT_EQ(plain.ErrorsCorrected, 0);
  EXPECT_EQ(plain.Other, nullptr);

  const auto segments = CreateByteSegments();
  // Held by pointer so that the result can be destroyed in mid-test while the segments live on.
  auto appended = std::make_unique<TDecoderResult>(TBytes{}, "t", segments, "M", 0, 17);
  EXPECT_EQ(appended->StructuredAppendSequenceNumber, 0);
  EXPECT_EQ(appended->StructuredAppendParity, 17);
  EXPECT_TRUE(appended->StructuredAppend());
  // Both numbers must be present. Sequence 3 with parity -1 does not count as structured append,
  // while sequence 0 with parity 17 does.
  EXPECT_FALSE(TDecoderResult({}, "t", nullptr, "", 3, -1).StructuredAppend());
  // The segments stay intact for other holders when the result goes.
  segments->Add({1});
  appended.reset();
  EXPECT_EQ(segments->Count(), 1);
}

TEST(DetectorResult, OwnsItsMatrix) {
  auto bits = std::make_unique<TBitMatrix>(21);
  bits->setBit(3, 4, true);
  // The matrix is moved in, so the local pointer is empty afterwards and the bits can be reached
  // only through the result.
  const TDetectorResult result(std::move(bits), {CreateResultPoint(1, 2)});
  EXPECT_EQ(result.bits().width(), 21);
  EXPECT_TRUE(result.bits().getBit(3, 4));
  EXPECT_EQ(result.points().size(), 1U);
  EXPECT_THROW(TDetectorResult(nullptr, {}), EArgumentException);
}

TEST(DecodeHints, PresenceAndValues) {
  TDecodeHints hints;
  // A hint that is only a switch carries no value; its key being present is what turns it on.
  hints[TDecodeHintType::TRY_HARDER] = std::monostate{};
  hints[TDecodeHintType::CHARACTER_SET] = std::string("Shift_JIS");
  hints[TDecodeHintType::ALLOWED_LENGTHS] = std::vector<std::int32_t>{6, 14};
  hints[TDecodeHintType::POSSIBLE_FORMATS] = std::vector<TBarcodeFormat>{TBarcodeFormat::QR_CODE};

  EXPECT_TRUE(HasHint(&hints, TDecodeHintType::TRY_HARDER));
  EXPECT_FALSE(HasHint(&hints, TDecodeHintType::PURE_BARCODE));
  EXPECT_FALSE(HasHint(nullptr, TDecodeHintType::TRY_HARDER));
  ASSERT_NE(HintString(&hints, TDecodeHintType::CHARACTER_SET), nullptr);
  EXPECT_EQ(*HintString(&hints, TDecodeHintType::CHARACTER_SET), "Shift_JIS");
  // Asking for a string where a list of integers is stored gives null, just like a missing key,
  // and does not throw.
  EXPECT_EQ(HintString(&hints, TDecodeHintType::ALLOWED_LENGTHS), nullptr);
  EXPECT_THAT(*HintInts(&hints, TDecodeHintType::ALLOWED_LENGTHS), ElementsAre(6, 14));
  EXPECT_THAT(*HintFormats(&hints), ElementsAre(TBarcodeFormat::QR_CODE));
  EXPECT_EQ(HintFormats(nullptr), nullptr);
  EXPECT_FALSE(HintCallback(&hints));
}

// Three values under the same key: no event object, an event object around an empty function, and
// one around a real function. Only the last yields a callback, so a caller can test what
// HintCallback returns and then call it without knowing the stored kind.
TEST(DecodeHints, CallbackOnlyFromASetEventObject) {
  TDecodeHints hints;
  hints[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] = std::monostate{};
  EXPECT_FALSE(HintCallback(&hints));
  hints[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] =
      std::make_shared<TResultPointEventObject>(TResultPointCallback{});
  EXPECT_FALSE(HintCallback(&hints));
  int calls = 0;
  hints[TDecodeHintType::NEED_RESULT_POINT_CALLBACK] = std::make_shared<TResultPointEventObject>(
      [&calls](const std::shared_ptr<IResultPoint> &) { ++calls; });
  const auto callback = HintCallback(&hints);
  ASSERT_TRUE(callback);
  callback(CreateResultPoint());
  EXPECT_EQ(calls, 1);
}

TEST(BarcodeFormat, NamesRoundTrip) {
  for (const auto format :
       {TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93, TBarcodeFormat::CODE_128,
        TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::EAN_8, TBarcodeFormat::EAN_13,
        TBarcodeFormat::ITF, TBarcodeFormat::QR_CODE, TBarcodeFormat::UPC_A, TBarcodeFormat::UPC_E,
        TBarcodeFormat::UPC_EAN_EXTENSION})
    EXPECT_EQ(BarcodeFormatFromName(BarcodeFormatName(format)), format)
        << BarcodeFormatName(format);
  EXPECT_EQ(BarcodeFormatName(TBarcodeFormat::QR_CODE), "QR_CODE");
  // The number itself is fixed here (2048 is 1 shifted left by 11), so reordering the enumeration
  // would be noticed.
  EXPECT_EQ(static_cast<std::uint32_t>(TBarcodeFormat::QR_CODE), 2048U);
  // Name lookup ignores case and takes a hyphen for an underscore. Names it does not know, the
  // empty one included, give NONE.
  EXPECT_EQ(BarcodeFormatFromName("qr-code"), TBarcodeFormat::QR_CODE);
  EXPECT_EQ(BarcodeFormatFromName("PDF_417"), TBarcodeFormat::NONE);
  EXPECT_EQ(BarcodeFormatFromName(""), TBarcodeFormat::NONE);
  // A value without a name of its own is reported as "NONE", so name and value do not round-trip
  // for it.
  EXPECT_EQ(BarcodeFormatName(static_cast<TBarcodeFormat>(2)), "NONE");
}

} // namespace
} // namespace ruvqr
