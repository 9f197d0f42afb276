// The capture graph end to end: file sources and test devices through the
// real pipeline into TBitmap.

#include "CaptureFiles.h"
#include "TestDevice.h"
#include "capture/CaptureGraph.h"
#include "capture/MediaTypeList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ruvqr::capture::test {
namespace {

using namespace std::chrono_literals;

// Generous bound for a frame or an error to show up; never a speed target.
constexpr auto Patience = 10s;

TMediaType FirstMediaType(const TVideoDevice &device) {
  TMediaTypeList types;
  types.Fill(device);
  EXPECT_GT(types.Count(), 0) << device.FriendlyName();
  return types.Item(0);
}

// Grabs until a frame arrives (or Patience runs out).
bool WaitForFrame(TCaptureGraph &graph, TBitmap &frame) {
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (graph.Grab(frame, 50ms))
      return true;
    if (graph.State() != TGraphState::gsPlaying)
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Polls until the graph stops by itself (or Patience runs out).
bool WaitForStop(TCaptureGraph &graph) {
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (graph.State() == TGraphState::gsStopped)
      return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

void ExpectPattern(const TBitmap &frame, int width, int height) {
  ASSERT_EQ(frame.Width(), width);
  ASSERT_EQ(frame.Height(), height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (frame.GetPixel(x, y) != PatternColour(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << frame.GetPixel(x, y)
                      << " instead of " << PatternColour(x, y);
  EXPECT_EQ(wrong, 0);
}

struct TPictureCase {
  const char *Name;
  int Width;
  int Height;
};

class PictureCapture : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(PictureCapture, FrameHoldsThePictureExactly) {
  const TPictureCase &c = GetParam();
  const TVideoDevice device = FindDevice(c.Name);
  const TMediaType type = FirstMediaType(device);
  EXPECT_EQ(type.Width, c.Width);
  EXPECT_EQ(type.Height, c.Height);

  TCaptureGraph graph;
  ASSERT_TRUE(graph.Start(device, type)) << graph.LastError();
  EXPECT_EQ(graph.Width(), c.Width);
  EXPECT_EQ(graph.Height(), c.Height);
  TBitmap frame;
  ASSERT_TRUE(WaitForFrame(graph, frame)) << graph.LastError();
  ExpectPattern(frame, c.Width, c.Height);
  // A frozen picture keeps delivering the same picture.
  std::this_thread::sleep_for(100ms);
  TBitmap later;
  ASSERT_TRUE(graph.Grab(later));
  ExpectPattern(later, c.Width, c.Height);
  EXPECT_GE(graph.Grabber().FramesTaken(), 2U);
  EXPECT_EQ(graph.LastError(), "");
}

// 641 px wide BGR rows are padded to 1924 bytes: the stride differs from 3 * width.
INSTANTIATE_TEST_SUITE_P(FileSources, PictureCapture,
                         ::testing::Values(TPictureCase{"pattern641.png", 641, 481},
                                           TPictureCase{"small.png", 64, 48},
                                           TPictureCase{SecondName, 32, 32}),
                         [](const auto &info) { return std::to_string(info.param.Width); });

TEST(CaptureGraph, NothingToGrabBeforeStartOrAfterClear) {
  TCaptureGraph graph;
  TBitmap frame(4, 4);
  EXPECT_EQ(graph.State(), TGraphState::gsStopped);
  EXPECT_FALSE(graph.Grab(frame));
  EXPECT_TRUE(frame.Empty());
  graph.Clear();
  EXPECT_FALSE(graph.Poll());
  EXPECT_EQ(graph.LastError(), "");
}

// The window rebuilds the graph on every camera or media-type click.
TEST(CaptureGraph, RebuildsAnyNumberOfTimesAcrossDevices) {
  const TVideoDevice pattern = FindDevice("pattern641.png");
  const TVideoDevice small = FindDevice("small.png");
  const TVideoDevice video = FindDevice("loop.avi");
  const TVideoDevice *order[] = {&pattern, &video, &small, &pattern, &pattern, &video, &small};
  TCaptureGraph graph;
  int errors = 0;
  graph.SetOnError([&](const std::string &) { ++errors; });
  for (const TVideoDevice *device : order) {
    const TMediaType type = FirstMediaType(*device);
    ASSERT_TRUE(graph.Start(*device, type)) << graph.LastError();
    EXPECT_EQ(graph.State(), TGraphState::gsPlaying);
    TBitmap frame;
    ASSERT_TRUE(WaitForFrame(graph, frame)) << device->FriendlyName() << ": " << graph.LastError();
    EXPECT_EQ(frame.Width(), type.Width);
    EXPECT_EQ(frame.Height(), type.Height);
    if (device == &small)
      ExpectPattern(frame, 64, 48);
    graph.Clear();
    EXPECT_EQ(graph.State(), TGraphState::gsStopped);
    EXPECT_FALSE(graph.Grab(frame));
    EXPECT_TRUE(frame.Empty());
  }
  EXPECT_EQ(errors, 0);
}

// Starting over a running graph replaces it (no Clear needed in between).
TEST(CaptureGraph, StartReplacesARunningGraph) {
  const TVideoDevice pattern = FindDevice("pattern641.png");
  const TVideoDevice small = FindDevice("small.png");
  TCaptureGraph graph;
  ASSERT_TRUE(graph.Start(pattern, FirstMediaType(pattern)));
  TBitmap frame;
  ASSERT_TRUE(WaitForFrame(graph, frame));
  ASSERT_TRUE(graph.Start(small, FirstMediaType(small)));
  ASSERT_TRUE(WaitForFrame(graph, frame));
  ExpectPattern(frame, 64, 48);
}

// Work begun on a frame tells by Run() whether the graph that frame came
// from has gone since: every start, clear and stop by an error gives a new
// run, while a playing graph keeps its own however many frames it delivers.
TEST(CaptureGraph, RunChangesWheneverAGraphStartsOrStops) {
  const TVideoDevice pattern = FindDevice("pattern641.png");
  const TVideoDevice small = FindDevice("small.png");
  const TVideoDevice failing =
      MakeTestDevice("Failing Webcam",
                     "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=64,height=48 ! "
                     "identity error-after=20",
                     "video/x-raw,format=I420,width=64,height=48,framerate=30/1");
  TCaptureGraph graph;
  std::set<std::uint64_t> runs{graph.Run()};
  const auto expectNewRun = [&](const char *step) {
    EXPECT_TRUE(runs.insert(graph.Run()).second) << step << " kept run " << graph.Run();
  };

  ASSERT_TRUE(graph.Start(pattern, FirstMediaType(pattern))) << graph.LastError();
  expectNewRun("start");
  const std::uint64_t playing = graph.Run();
  TBitmap frame;
  ASSERT_TRUE(WaitForFrame(graph, frame)) << graph.LastError();
  ASSERT_TRUE(WaitForFrame(graph, frame)) << graph.LastError();
  EXPECT_EQ(graph.Run(), playing);

  ASSERT_TRUE(graph.Start(small, FirstMediaType(small))) << graph.LastError();
  expectNewRun("start over a playing graph");
  graph.Clear();
  expectNewRun("clear");
  const std::uint64_t cleared = graph.Run();
  graph.Clear();
  EXPECT_EQ(graph.Run(), cleared) << "clearing a stopped graph ends no run";

  ASSERT_TRUE(graph.Start(failing, FirstMediaType(failing))) << graph.LastError();
  expectNewRun("start");
  ASSERT_TRUE(WaitForStop(graph)) << "the failing camera kept playing";
  expectNewRun("stop by an error");
}

// A camera that delivers Motion-JPEG goes through jpegdec.
TEST(CaptureGraph, DecodesMotionJpeg) {
  const TVideoDevice camera = MakeTestDevice(
      "MJPEG Webcam",
      "videotestsrc is-live=true pattern=solid-color foreground-color=0xff2060c0 ! "
      "video/x-raw,format=I420,width=322,height=242,framerate=15/1 ! jpegenc quality=100",
      "image/jpeg,width=322,height=242,framerate=15/1");
  TMediaTypeList types;
  types.Fill(camera);
  ASSERT_EQ(types.Count(), 1);
  EXPECT_EQ(types.Description(0), "322 x 242  MJPG  15 fps");
  TCaptureGraph graph;
  ASSERT_TRUE(graph.Start(camera, types.Item(0))) << graph.LastError();
  TBitmap frame;
  ASSERT_TRUE(WaitForFrame(graph, frame)) << graph.LastError();
  ASSERT_EQ(frame.Width(), 322);
  ASSERT_EQ(frame.Height(), 242);
  // JPEG (4:2:0) and the YUV round trips shift colours by about ten levels;
  // swapped channels or a wrong plane would be off by a hundred.
  for (const auto &[x, y] : {std::pair(0, 0), std::pair(161, 120), std::pair(321, 241)}) {
    const std::uint32_t rgb = frame.GetPixel(x, y);
    EXPECT_NEAR(static_cast<int>(rgb >> 16 & 0xFF), 0x20, 16) << x << "," << y;
    EXPECT_NEAR(static_cast<int>(rgb >> 8 & 0xFF), 0x60, 16) << x << "," << y;
    EXPECT_NEAR(static_cast<int>(rgb & 0xFF), 0xC0, 16) << x << "," << y;
  }
}

// A video file plays past its end: it starts over instead of stopping.
TEST(CaptureGraph, VideoFileLoopsPastItsEnd) {
  const TVideoDevice video = FindDevice("loop.avi");
  TCaptureGraph graph;
  ASSERT_TRUE(graph.Start(video, FirstMediaType(video))) << graph.LastError();
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  int restarts = 0;
  std::chrono::nanoseconds previous{-1};
  TBitmap frame;
  // Wait for two starts over, i.e. more frames than the file holds twice.
  while (restarts < 2 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(graph.State(), TGraphState::gsPlaying) << graph.LastError();
    if (graph.Grab(frame, 50ms)) {
      ASSERT_EQ(frame.Width(), 320);
      const auto timestamp = graph.Grabber().LastTimestamp();
      ASSERT_TRUE(timestamp.has_value());
      if (*timestamp < previous)
        ++restarts;
      previous = *timestamp;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(restarts, 2);
  EXPECT_GT(graph.Grabber().FramesTaken(), static_cast<std::uint64_t>(VideoFrames));
  EXPECT_EQ(graph.LastError(), "");
}

struct TFailureCase {
  const char *Name;
  bool FileSource;            // a registered file, else a test device
  const char *Description;    // test device element
  const char *ReasonFragment; // part of the reason (English, for the log)
  TCaptureErrorKind Kind;     // what the window tells the user to do
};

void PrintTo(const TFailureCase &c, std::ostream *os) {
  *os << c.Name;
}

class CaptureFailure : public ::testing::TestWithParam<TFailureCase> {};

// Whatever goes wrong, the graph stops, the reason (with the device name)
// reaches the callback once and LastError(), nothing is grabbed, and the same
// graph captures again afterwards.
TEST_P(CaptureFailure, StopsAndReportsTheReason) {
  const TFailureCase &c = GetParam();
  const TVideoDevice device =
      c.FileSource ? FindDevice(c.Name)
                   : MakeTestDevice(c.Name, c.Description,
                                    "video/x-raw,format=I420,width=64,height=48,framerate=30/1");
  ASSERT_TRUE(device.Valid());
  TCaptureGraph graph;
  std::vector<std::string> reported;
  graph.SetOnError([&](const std::string &reason) { reported.push_back(reason); });

  graph.Start(device, FirstMediaType(device));
  ASSERT_TRUE(WaitForStop(graph)) << "the graph kept playing";
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_EQ(reported[0], graph.LastError());
  const std::string prefix = device.FriendlyName() + ": ";
  EXPECT_EQ(graph.LastError().rfind(prefix, 0), 0U) << graph.LastError();
  EXPECT_NE(graph.LastError().find(c.ReasonFragment), std::string::npos) << graph.LastError();
  EXPECT_EQ(graph.LastFailure().Kind, c.Kind) << graph.LastError();
  EXPECT_EQ(graph.LastFailure().Device, device.FriendlyName());
  TBitmap frame(8, 8);
  EXPECT_FALSE(graph.Grab(frame));
  EXPECT_TRUE(frame.Empty());
  EXPECT_FALSE(graph.Poll());

  const TVideoDevice good = FindDevice("small.png");
  ASSERT_TRUE(graph.Start(good, FirstMediaType(good))) << graph.LastError();
  EXPECT_EQ(graph.LastError(), "");
  EXPECT_EQ(graph.LastFailure().Kind, TCaptureErrorKind::None);
  ASSERT_TRUE(WaitForFrame(graph, frame)) << graph.LastError();
  ExpectPattern(frame, 64, 48);
  EXPECT_EQ(reported.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureFailure,
    ::testing::Values(
        TFailureCase{"missing.png", true, "", "missing.png", TCaptureErrorKind::DeviceFailed},
        TFailureCase{"corrupt.png", true, "", "type", TCaptureErrorKind::DeviceFailed},
        // The camera fails while playing (unplugged, driver error).
        TFailureCase{"Failing Webcam", false,
                     "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=64,height=48 ! "
                     "identity error-after=5",
                     "Failed after", TCaptureErrorKind::DeviceFailed},
        // The camera stops delivering frames.
        TFailureCase{"Vanishing Webcam", false,
                     "videotestsrc is-live=true num-buffers=5 ! "
                     "capsfilter caps=video/x-raw,width=64,height=48",
                     "stopped delivering frames", TCaptureErrorKind::StreamEnded},
        // The camera cannot deliver the media type it claims.
        TFailureCase{"Lying Webcam", false,
                     "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=32,height=32",
                     "cannot deliver the media type", TCaptureErrorKind::MediaTypeRefused}),
    [](const auto &info) {
      std::string name = info.param.Name;
      return name.substr(0, name.find_first_of(". "));
    });

// Asking a device for a type it does not have fails the same way.
TEST(CaptureGraph, UnofferedMediaTypeIsReported) {
  const TVideoDevice device = FindDevice("small.png");
  TMediaType type = FirstMediaType(device);
  type.Width = 100;
  TCaptureGraph graph;
  graph.Start(device, type);
  ASSERT_TRUE(WaitForStop(graph));
  EXPECT_NE(graph.LastError(), "");
  EXPECT_EQ(graph.LastFailure().Kind, TCaptureErrorKind::MediaTypeRefused) << graph.LastError();
}

TEST(CaptureGraph, EmptySelectionIsReported) {
  TCaptureGraph graph;
  EXPECT_FALSE(graph.Start(TVideoDevice(), TMediaType()));
  EXPECT_EQ(graph.State(), TGraphState::gsStopped);
  EXPECT_NE(graph.LastError(), "");
  EXPECT_EQ(graph.LastFailure().Kind, TCaptureErrorKind::NothingSelected);
  graph.ClearError();
  EXPECT_EQ(graph.LastError(), "");
  EXPECT_EQ(graph.LastFailure().Kind, TCaptureErrorKind::None);
}

// A missing element is named together with the package that installs it.
TEST(CaptureGraph, ElementsMapToTheirPackages) {
  EXPECT_EQ(PackageOfElement("jpegdec"), "gstreamer1.0-plugins-good");
  EXPECT_EQ(PackageOfElement("videoconvert"), "gstreamer1.0-plugins-base");
  EXPECT_EQ(PackageOfElement("appsink"), "gstreamer1.0-plugins-base");
  EXPECT_EQ(PackageOfElement("no-such-element"), "");
}

} // namespace
} // namespace ruvqr::capture::test
