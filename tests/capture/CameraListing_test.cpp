// The camera listing: the helper's text format, the merge to one entry per
// camera, the names a remembered camera is found by, and running the helper
// with a time limit.

#include "capture/CameraMerge.h"
#include "capture/ChildProcess.h"
#include "capture/GStreamerInit.h"
#include "capture/ListedCamera.h"
#include "capture/ListedDevice.h"
#include "capture/VideoDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ruvqr::capture::test {
namespace {

using namespace std::chrono_literals;

// Builds an entry as the PipeWire provider would list it, with its properties as one serialized
// GStreamer structure closed by a semicolon. Path "/dev/video0" gives
// api.v4l2.path=(string)/dev/video0 and object.path=(string)v4l2:/dev/video0. An empty path or
// card leaves its fields out, which is how a node without a V4L2 device is made.
TListedDevice PipeWire(const std::string &name, const std::string &serial,
                       const std::string &v4l2Path = {}, const std::string &card = {}) {
  std::string properties = "pipewire-proplist, object.serial=(string)" + serial;
  if (!v4l2Path.empty())
    properties += ", api.v4l2.path=(string)" + v4l2Path + ", object.path=(string)v4l2:" + v4l2Path;
  if (!card.empty())
    properties += ", api.v4l2.cap.card=(string)\"" + card + "\"";
  return {PipeWireProvider,
          name,
          "video/x-raw, format=(string)YUY2, width=(int)640, height=(int)480",
          properties + ";",
          {}};
}

// The V4L2 counterpart keeps the path under device.path instead of api.v4l2.path. The merge tests
// give both entries the same path when they stand for one camera.
TListedDevice V4l2(const std::string &name, const std::string &path, const std::string &card = {}) {
  std::string properties = "v4l2deviceprovider, device.path=(string)" + path;
  // The quotes let a card hold spaces, colons or a semicolon, as in "card; x". The text goes in
  // unescaped, so a card must not contain a double quote.
  if (!card.empty())
    properties += ", v4l2.device.card=(string)\"" + card + "\"";
  return {V4l2Provider,
          name,
          "video/x-raw, format=(string)YUY2, width=(int)640, height=(int)480",
          properties + ";",
          {}};
}

std::vector<std::string> Names(const std::vector<TListedDevice> &devices) {
  std::vector<std::string> names;
  for (const TListedDevice &d : devices)
    names.push_back(d.Name);
  return names;
}

class CameraListing : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(InitGStreamer(&error)) << error;
  }
};

TEST_F(CameraListing, ListingTextRoundTripsAndRejectsCutOffText) {
  // Comma, quotes, semicolon and newline could each be taken for syntax of the line-based text, so
  // this pair shows that they survive. The second name adds non-ASCII letters.
  std::vector<TListedDevice> devices{PipeWire("Cam, \"quoted\"\nnew line", "41", "/dev/video0"),
                                     V4l2("Ünïcode カメラ", "/dev/video2", "card; x")};
  const std::string text = WriteListing(devices);
  const auto back = ReadListing(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, devices);
  EXPECT_EQ(back->at(1).Property("v4l2.device.card"), "card; x");
  EXPECT_EQ(back->at(0).Property("object.serial"), "41");
  EXPECT_EQ(back->at(0).Property("missing"), "");

  // A lone closing line is a complete listing of zero cameras. Empty text gives no value at all,
  // so a helper that printed nothing is not mistaken for a machine without cameras.
  const auto empty = ReadListing("end\n");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  // A helper that died half-way: no "end" line, or a broken line.
  EXPECT_FALSE(ReadListing(text.substr(0, text.size() - 4)).has_value());
  EXPECT_FALSE(ReadListing("").has_value());
  // A proper closing line does not rescue a bad record before it: neither text that fails to parse
  // nor a well-formed structure under a different record name.
  EXPECT_FALSE(ReadListing("garbage, =(((\nend\n").has_value());
  EXPECT_FALSE(ReadListing("other-record, name=(string)x\nend\n").has_value());
}

// Where both providers appear, the V4L2 entries come first in the input, so finding PipeWire's in
// front shows that the merge reorders. With Front on /dev/video0, Back on /dev/video2 and
// PipeWire's Back also on /dev/video2, the shared path drops the V4L2 Back and leaves PipeWire's
// Back, then Front.
TEST_F(CameraListing, MergeKeepsOneEntryPerCameraPipeWireFirst) {
  const struct {
    const char *What;
    std::vector<TListedDevice> Listed;
    std::vector<std::string> Expected;
  } cases[] = {
      {"both list the camera: PipeWire's entry only",
       {V4l2("HD Webcam", "/dev/video0"), PipeWire("HD Webcam (V4L2)", "50", "/dev/video0")},
       {"HD Webcam (V4L2)"}},
      {"PipeWire absent: the V4L2 entry", {V4l2("HD Webcam", "/dev/video0")}, {"HD Webcam"}},
      {"PipeWire lists another node: both stay, PipeWire first",
       {V4l2("HD Webcam", "/dev/video0"), PipeWire("VirtualCam", "60")},
       {"VirtualCam", "HD Webcam"}},
      {"two cameras, PipeWire knows one",
       {V4l2("Front", "/dev/video0"), V4l2("Back", "/dev/video2"),
        PipeWire("Back (V4L2)", "70", "/dev/video2")},
       {"Back (V4L2)", "Front"}},
      {"providers the window cannot open are left out",
       {TListedDevice{"GstLibcameraDevice", "Mipi", "video/x-raw", "", {}},
        V4l2("Front", "/dev/video0")},
       {"Front"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Names(MergeCameras(c.Listed)), c.Expected) << c.What;
}

// A camera saved under one provider's name is found under the other's.
TEST_F(CameraListing, RememberedNameIsFoundWhicheverProviderListsIt) {
  const auto merged =
      MergeCameras({V4l2("HD Webcam", "/dev/video0", "HD Webcam: HD Webcam"),
                    PipeWire("HD Webcam (V4L2)", "50", "/dev/video0", "HD Webcam: HD Webcam")});
  ASSERT_EQ(merged.size(), 1U);
  // No card is passed and no V4L2 entry is merged in, so the plain name "HD Webcam" can only come
  // from "HD Webcam (V4L2)" itself. The V4L2-only entry must likewise answer to the name with the
  // suffix.
  const auto pipewireOnly = MergeCameras({PipeWire("HD Webcam (V4L2)", "50", "/dev/video0")});
  const auto v4l2Only = MergeCameras({V4l2("HD Webcam", "/dev/video0", "HD Webcam: HD Webcam")});
  const struct {
    const TListedDevice &Camera;
    const char *Saved;
    bool Found;
  } cases[] = {
      {merged[0], "HD Webcam (V4L2)", true},
      {merged[0], "HD Webcam", true},
      {merged[0], "HD Webcam: HD Webcam", true},
      {pipewireOnly[0], "HD Webcam", true},    // saved while V4L2 listed it
      {v4l2Only[0], "HD Webcam (V4L2)", true}, // saved while PipeWire listed it
      {v4l2Only[0], "Other Webcam", false},
      {v4l2Only[0], "", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CameraKnownAs(c.Camera.Name, c.Camera.Aliases, c.Saved), c.Found) << c.Saved;
}

// A listed camera becomes a device the capture graph can open, recognised
// by its address across listings and by its other names.
TEST_F(CameraListing, ListedCameraKeepsItsIdentityAndNames) {
  const auto merged = MergeCameras(
      {V4l2("HD Webcam", "/dev/video0"), PipeWire("HD Webcam (V4L2)", "50", "/dev/video0")});
  ASSERT_EQ(merged.size(), 1U);
  GstDevice *raw = NewListedCamera(merged[0]);
  ASSERT_NE(raw, nullptr);
  // A new GstObject carries a floating reference. Sinking it gives the test a real one, which the
  // unref gives back; the checks after that rely on the TVideoDevice holding its own.
  gst_object_ref_sink(raw);
  const TVideoDevice device(raw);
  gst_object_unref(raw);
  EXPECT_EQ(device.FriendlyName(), "HD Webcam (V4L2)");
  EXPECT_EQ(device.Identity(), "pipewire:50");
  EXPECT_TRUE(device.KnownAs("HD Webcam"));
  EXPECT_FALSE(device.IsScreen());
  EXPECT_TRUE(device.Caps());
  // Unknown providers give no device.
  EXPECT_EQ(NewListedCamera({"GstLibcameraDevice", "Mipi", "video/x-raw", "", {}}), nullptr);
}

TEST_F(CameraListing, HelperIsKilledAfterItsTimeLimitAndItsOutputKept) {
  // Finished means that the child ended by itself in time, not that it succeeded: exit status 3
  // still counts.
  const TChildResult quick = RunChild("/bin/sh", {"-c", "printf 'a b'; exit 3"}, 5s);
  EXPECT_TRUE(quick.Finished);
  EXPECT_EQ(quick.ExitStatus, 3);
  EXPECT_EQ(quick.Output, "a b");

  const auto start = std::chrono::steady_clock::now();
  // exec turns the shell into sleep, so the kill hits the process that holds the output pipe. A
  // separate sleep process could keep that pipe open for its 30 s, past the 5 s bound.
  const TChildResult hung = RunChild("/bin/sh", {"-c", "echo partial; exec sleep 30"}, 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(hung.Finished);
  EXPECT_EQ(hung.Output, "partial\n");
  EXPECT_EQ(hung.Error, "took too long");

  // $$ is the shell's own process id. A death by signal leaves no exit code, so the status is -1
  // and the error text tells why.
  const TChildResult crashed = RunChild("/bin/sh", {"-c", "kill -SEGV $$"}, 5s);
  EXPECT_TRUE(crashed.Finished);
  EXPECT_EQ(crashed.ExitStatus, -1);
  EXPECT_NE(crashed.Error.find("signal"), std::string::npos);

  const TChildResult missing = RunChild("/nonexistent/helper", {}, 5s);
  EXPECT_FALSE(missing.Finished);
  EXPECT_FALSE(missing.Error.empty());

  const TChildResult environment = RunChild("/bin/sh", {"-c", "printf %s \"$RUVQR_CHILD_TEST\""},
                                            5s, nullptr, {"RUVQR_CHILD_TEST=given"});
  EXPECT_EQ(environment.Output, "given");
}

} // namespace
} // namespace ruvqr::capture::test
