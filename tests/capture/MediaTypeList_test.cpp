// Media types: device caps expanded into fixed entries with one-line,
// repeatable descriptions.

#include "CaptureFiles.h"
#include "capture/GstRef.h"
#include "capture/MediaTypeList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ruvqr::capture::test {
namespace {

// The texts come out in list order, so comparing them with an expected vector checks the order of
// the types as well as their content.
std::vector<std::string> Descriptions(const TMediaTypeList &types) {
  std::vector<std::string> texts;
  for (int i = 0; i < types.Count(); ++i)
    texts.push_back(types.Description(i));
  return texts;
}

// One row of the expansion table. Name becomes part of the gtest test name, so it must be unique
// and hold only letters, digits and underscores.
struct TCapsCase {
  const char *Name;
  const char *Caps;
  std::vector<std::string> Expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TCapsCase. A
// failing case then prints its caps string.
void PrintTo(const TCapsCase &c, std::ostream *os) {
  *os << c.Caps;
}

class MediaTypeExpansion : public ::testing::TestWithParam<TCapsCase> {};

TEST_P(MediaTypeExpansion, ListsEachFixedTypeOnce) {
  const TCapsCase &c = GetParam();
  const TCapsPtr caps(gst_caps_from_string(c.Caps));
  // gst_caps_from_string gives null for text it cannot parse, so a typo in the table stops the
  // case here.
  ASSERT_TRUE(caps) << c.Caps;
  TMediaTypeList types;
  types.FillFromCaps(caps.get());
  EXPECT_EQ(Descriptions(types), c.Expected);
  // Every entry is fixed and asks for exactly what the device offered.
  for (const TMediaType &type : types.Items()) {
    const TCapsPtr asked = type.Caps();
    EXPECT_TRUE(gst_caps_is_fixed(asked.get())) << type.Description();
    // Intersecting with the original caps catches a size or rate picked outside the offered
    // ranges, which a matching description alone would not show.
    EXPECT_TRUE(gst_caps_can_intersect(asked.get(), caps.get())) << type.Description();
  }
}

// Expected follows the caps order: structures first, then formats, with the frame rate changing
// fastest. A range gives one value, the one nearest 640, 480 or 30: width [1,100] ends below 640
// and gives 100, height [1000,2000] starts above 480 and gives 1000. With steps, width
// [100,1000,100] gives 600, as 640 is 40 away from it but 60 from 700, and height [5,20,5] gives
// its top, 20. Rates show at most two decimals: 30000/1001 becomes 29.97, 15/2 becomes 7.5. An
// empty Expected means that no structure survives.
const TCapsCase CapsCases[] = {
    {"RawLists",
     "video/x-raw,format={YUY2,NV12},width=640,height=480,framerate={30/1,15/1}",
     {"640 x 480  YUY2  30 fps", "640 x 480  YUY2  15 fps", "640 x 480  NV12  30 fps",
      "640 x 480  NV12  15 fps"}},
    {"JpegAndRawKeepCapsOrder",
     "image/jpeg,width=1280,height=720,framerate=30/1;"
     "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1",
     {"1280 x 720  MJPG  30 fps", "1280 x 720  YUY2  10 fps"}},
    {"EncodedAndUnknownDropped",
     "video/x-h264,width=1920,height=1080,framerate=30/1;"
     "video/x-raw,format=NOTAFORMAT,width=640,height=480,framerate=30/1;"
     "video/x-bayer,format=rggb,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=GRAY8,width=160,height=120,framerate=5/1",
     {"160 x 120  GRAY8  5 fps"}},
    {"FractionalRates",
     "video/x-raw,format=YUY2,width=320,height=240,framerate={30000/1001,15/2,25/3}",
     {"320 x 240  YUY2  29.97 fps", "320 x 240  YUY2  7.5 fps", "320 x 240  YUY2  8.33 fps"}},
    {"RangesTakeTheValueNearest640x480at30",
     "video/x-raw,format=YUY2,width=[16,4096,16],height=[16,2160,16],framerate=[1/1,60/1];"
     "video/x-raw,format=UYVY,width=[1,100],height=[1000,2000],framerate=[1/1,10/1]",
     {"640 x 480  YUY2  30 fps", "100 x 1000  UYVY  10 fps"}},
    {"StepsRoundToTheNearestAllowedSize",
     "video/x-raw,format=RGB,width=[100,1000,100],height=[5,20,5],framerate=30/1",
     {"600 x 20  RGB  30 fps"}},
    {"MissingFrameRate", "video/x-raw,format=RGB,width=8,height=8", {"8 x 8  RGB"}},
    {"DuplicatesDropped",
     "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
     "video/x-raw,format={YUY2,YUY2},width=640,height=480,framerate=30/1",
     {"640 x 480  YUY2  30 fps"}},
    {"OtherMemoryDropped",
     "video/x-raw(memory:DMABuf),format=NV12,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=NV12,width=320,height=240,framerate=30/1",
     {"320 x 240  NV12  30 fps"}},
    {"BrokenSizesDropped",
     "video/x-raw,format=YUY2,width=0,height=480,framerate=30/1;"
     "video/x-raw,format=YUY2,height=480,framerate=30/1",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Caps, MediaTypeExpansion, ::testing::ValuesIn(CapsCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// Null caps, ANY caps and a default-constructed device each leave the list empty. Reading outside
// the list is allowed: Description gives an empty text and Item a type of width 0.
TEST(MediaTypeList, NoOrAnyCapsGiveNoTypes) {
  TMediaTypeList types;
  types.FillFromCaps(nullptr);
  EXPECT_EQ(types.Count(), 0);
  const TCapsPtr any(gst_caps_new_any());
  types.FillFromCaps(any.get());
  EXPECT_EQ(types.Count(), 0);
  types.Fill(TVideoDevice());
  EXPECT_EQ(types.Count(), 0);
  EXPECT_EQ(types.Description(0), "");
  EXPECT_EQ(types.Item(-1).Width, 0);
}

TEST(MediaTypeList, IndexOfDescriptionFindsTheFirstEqualText) {
  const TCapsPtr caps(
      gst_caps_from_string("video/x-raw,format=YUY2,width=640,height=480,framerate={30/1,15/1}"));
  TMediaTypeList types;
  types.FillFromCaps(caps.get());
  // The rates keep their caps order, so 15/1, second in the list, is at index 1. The match is
  // exact: one trailing space is enough to give -1, and so is an empty text.
  EXPECT_EQ(types.IndexOfDescription("640 x 480  YUY2  15 fps"), 1);
  EXPECT_EQ(types.IndexOfDescription("640 x 480  YUY2  15 fps "), -1);
  EXPECT_EQ(types.IndexOfDescription(""), -1);
}

struct TFileTypeCase {
  const char *Device;
  std::vector<std::string> Expected;
};

void PrintTo(const TFileTypeCase &c, std::ostream *os) {
  *os << c.Device;
}

class FileSourceMediaTypes : public ::testing::TestWithParam<TFileTypeCase> {};

// The descriptions are what the settings file remembers: the same device must
// give the same text on every enumeration.
TEST_P(FileSourceMediaTypes, AreTheSameOnEveryEnumeration) {
  const TFileTypeCase &c = GetParam();
  TMediaTypeList first;
  first.Fill(FindDevice(c.Device));
  EXPECT_EQ(Descriptions(first), c.Expected);
  TMediaTypeList second;
  // The device is looked up again rather than reused, so the comparison covers a repeated lookup
  // as well as a repeated Fill.
  second.Fill(FindDevice(c.Device));
  EXPECT_EQ(Descriptions(second), Descriptions(first));
}

INSTANTIATE_TEST_SUITE_P(
    FileSources, FileSourceMediaTypes,
    ::testing::Values(TFileTypeCase{"pattern641.png", {"641 x 481  RGB  30 fps"}},
                      TFileTypeCase{"loop.avi", {"320 x 240  I420  10 fps"}},
                      // Unreadable files still offer one type, so that choosing
                      // them shows why they fail.
                      TFileTypeCase{"missing.png", {"640 x 480  BGR  30 fps"}},
                      TFileTypeCase{"corrupt.png", {"640 x 480  BGR  30 fps"}}),
    [](const auto &info) {
      // gtest does not accept a dot in a parameter name, so "loop.avi" becomes "loop". Two devices
      // that differ only in their extension would get the same test name.
      std::string name = info.param.Device;
      return name.substr(0, name.find('.'));
    });

} // namespace
} // namespace ruvqr::capture::test
