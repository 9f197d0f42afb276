// The codeword-to-text parser on hand-made codeword streams.

#include "Datamatrix/Internal/DecodedBitStreamParser.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ruvqr::TBytes;
using ruvqr::Datamatrix::Internal::TDecodedBitStreamParser;

struct TParseCase {
  const char *name;
  TBytes codewords;
  std::string text; // expected UTF-8 text
};

std::string latin1(int code) {
  std::string s;
  s += static_cast<char>(0xC0 | (code >> 6));
  s += static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

// Base 256 codeword at 1-based position `position` carrying `value`.
std::uint8_t randomize255(int value, int position) {
  const int pseudoRandom = ((149 * position) % 255) + 1;
  const int temp = value + pseudoRandom;
  return static_cast<std::uint8_t>(temp <= 255 ? temp : temp - 256);
}

class DmParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(DmParse, Text) {
  const auto result = TDecodedBitStreamParser::decode(GetParam().codewords);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text, GetParam().text);
  EXPECT_EQ(result->RawBytes, GetParam().codewords);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmParse,
    ::testing::Values(
        TParseCase{"AsciiLetters", {66, 67, 68}, "ABC"},
        TParseCase{"DigitPairs", {142, 131}, "1201"},
        TParseCase{"UpperShift", {235, 66}, latin1(193)},
        TParseCase{"Fnc1First",
                   {232, 66},
                   "\x1D"
                   "A"},
        TParseCase{"Macro05",
                   {236, 66, 129},
                   "[)>\x1E"
                   "05\x1D"
                   "A\x1E\x04"},
        TParseCase{"Macro06",
                   {237, 66},
                   "[)>\x1E"
                   "06\x1D"
                   "A\x1E\x04"},
        TParseCase{"PadEndsData", {66, 129, 67, 68}, "A"},
        TParseCase{"StructuredAppendIgnored", {233, 66}, "A"},
        // Symbol 2 of 3 ((2 - 1) << 4 | (17 - 3) = 30), file 17 / 42: the
        // header is not text.
        TParseCase{"StructuredAppendHeaderSkipped", {233, 30, 17, 42, 66, 67}, "AB"},
        TParseCase{"StructuredAppendHeaderBeforeC40", {233, 30, 17, 42, 230, 91, 11, 254}, "AIM"},
        // v = 91 * 256 + 11 - 1 = 23306: values 14, 22, 26.
        TParseCase{"C40Triple", {230, 91, 11, 254, 66}, "AIMA"},
        TParseCase{"TextTriple", {239, 91, 11, 254}, "aim"},
        // Shift 2 then 30 (upper shift), then 14 ("A" + 128): 1*1600 + 30*40 + 14 + 1.
        TParseCase{"C40UpperShift", {230, 10, 255, 254}, latin1(193)},
        // Shift 2 then 27 (FNC1), then 14: 1*1600 + 27*40 + 14 + 1 = 2695.
        TParseCase{"C40Fnc1",
                   {230, 10, 135, 254},
                   "\x1D"
                   "A"},
        // C40 then one codeword left: it is read in ASCII.
        TParseCase{"C40LastCodewordAscii", {230, 91, 11, 67}, "AIMB"},
        // X12 values 0, 1, 2 then 3, 4, 14: v+1 = 0*1600+1*40+2+1 = 43; 3*1600+4*40+14+1 = 4975.
        TParseCase{"X12", {238, 0, 43, 19, 111, 254}, "\r*> 0A"},
        // EDIFACT "A" "B" "C" then unlatch 31: 000001 000010 000011 011111.
        TParseCase{"Edifact", {240, 0x04, 0x20, 0xDF, 67}, "ABCB"},
        TParseCase{"Base256",
                   {231, randomize255(3, 2), randomize255(0x00, 3), randomize255(0xFF, 4),
                    randomize255(0x41, 5)},
                   std::string(1, '\0') + latin1(255) + "A"},
        TParseCase{"Base256LengthZeroTakesTheRest",
                   {231, randomize255(0, 2), randomize255('x', 3), randomize255('y', 4)},
                   "xy"}),
    [](const ::testing::TestParamInfo<TParseCase> &info) { return std::string(info.param.name); });

TEST(DmParse, Base256ReportsItsBytesAsOneSegment) {
  const TBytes codewords{66, 231, randomize255(2, 3), randomize255(0x80, 4), randomize255(1, 5)};
  const auto result = TDecodedBitStreamParser::decode(codewords);
  ASSERT_NE(result, nullptr);
  ASSERT_NE(result->ByteSegments, nullptr);
  ASSERT_EQ(result->ByteSegments->Count(), 1);
  EXPECT_EQ(result->ByteSegments->Item(0), (TBytes{0x80, 0x01}));
  EXPECT_EQ(TDecodedBitStreamParser::decode(TBytes{66, 67})->ByteSegments, nullptr);
}

struct TInvalidCase {
  const char *name;
  TBytes codewords;
};

class DmParseInvalid : public ::testing::TestWithParam<TInvalidCase> {};

TEST_P(DmParseInvalid, GivesNoResult) {
  EXPECT_EQ(TDecodedBitStreamParser::decode(GetParam().codewords), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmParseInvalid,
    ::testing::Values(TInvalidCase{"Zero", {66, 0}}, TInvalidCase{"Eci", {241, 4, 66}},
                      TInvalidCase{"Reserved", {66, 250}},
                      TInvalidCase{"UnlatchBeforeData", {254, 66}},
                      // First value 40 is outside the C40 set: 40*1600 + 1 = 64001.
                      TInvalidCase{"C40ValueOutOfSet", {230, 250, 1}},
                      TInvalidCase{"X12ValueOutOfSet", {238, 250, 1}},
                      // Text shift 3 with value 32: 2*1600 + 32*40 + 1 = 4481.
                      TInvalidCase{"TextShift3OutOfSet", {239, 17, 129}},
                      TInvalidCase{"Base256CountPastData", {231, randomize255(5, 2), 1}}),
    [](const ::testing::TestParamInfo<TInvalidCase> &info) {
      return std::string(info.param.name);
    });

// A first length codeword of 250 or more announces a second one.
TEST(DmParse, Base256LengthMissingAtTheEndRaisesTheBitSourceError) {
  EXPECT_THROW(TDecodedBitStreamParser::decode(TBytes{66, 231, randomize255(250, 3)}),
               ruvqr::EArgumentException);
}

// Random streams: a result, no result, or the one error that may pass
// (a Base 256 length missing at the end), never anything else.
TEST(DmParse, RandomStreamsNeverFailOtherwise) {
  std::mt19937 rng(2024);
  int results = 0;
  for (int n = 0; n < 20000; ++n) {
    TBytes codewords(1 + rng() % 60);
    for (auto &c : codewords)
      c = static_cast<std::uint8_t>(rng());
    // Bias towards latches so that every segment decoder runs.
    if (n % 2 == 0)
      codewords[0] = static_cast<std::uint8_t>(230 + rng() % 11);
    try {
      if (TDecodedBitStreamParser::decode(codewords))
        ++results;
    } catch (const ruvqr::EArgumentException &) {
      // A Base 256 length codeword missing at the end of the data.
    }
  }
  EXPECT_GT(results, 0);
}

} // namespace
