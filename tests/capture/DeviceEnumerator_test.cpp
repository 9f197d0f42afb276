// Device enumeration over the registered file sources.

#include "CaptureFiles.h"
#include "capture/DeviceEnumerator.h"
#include "capture/FileSources.h"

#include <glib/gstdio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ruvqr::capture::test {
namespace {

std::vector<std::string> FriendlyNames(const TDeviceEnumerator &devices) {
  std::vector<std::string> names;
  for (const TVideoDevice &device : devices.Devices())
    names.push_back(device.FriendlyName());
  return names;
}

// The file sources among all devices (a machine may also have real cameras).
std::vector<std::string> FileSourceNames(const TDeviceEnumerator &devices) {
  const std::vector<std::string> ours = Files().Names();
  std::vector<std::string> names;
  for (const std::string &name : FriendlyNames(devices))
    if (std::find(ours.begin(), ours.end(), name) != ours.end())
      names.push_back(name);
  return names;
}

TEST(DeviceEnumerator, ListsFileSourcesByBaseNameInRegistrationOrder) {
  TDeviceEnumerator devices;
  ASSERT_TRUE(devices.Refresh()) << devices.LastError();
  EXPECT_EQ(FileSourceNames(devices), Files().Names());
  for (int i = 0; i < devices.Count(); ++i) {
    EXPECT_TRUE(devices.Device(i).Valid());
    EXPECT_EQ(devices.FriendlyName(i), devices.Device(i).FriendlyName());
  }
  EXPECT_FALSE(devices.Device(devices.Count()).Valid());
  EXPECT_FALSE(devices.Device(-1).Valid());
  EXPECT_EQ(devices.FriendlyName(devices.Count()), "");
}

TEST(DeviceEnumerator, OrderIsTheSameOnEveryEnumeration) {
  TDeviceEnumerator first;
  TDeviceEnumerator second;
  ASSERT_TRUE(first.Refresh());
  ASSERT_TRUE(second.Refresh());
  EXPECT_EQ(FriendlyNames(first), FriendlyNames(second));
  // Refreshing replaces the list rather than adding to it.
  ASSERT_TRUE(first.Refresh());
  EXPECT_EQ(FriendlyNames(first), FriendlyNames(second));
}

TEST(DeviceEnumerator, CameraListSkipsNamesContainingCapture) {
  TDeviceEnumerator devices;
  ASSERT_TRUE(devices.Refresh());
  std::vector<std::string> listed;
  for (const int i : devices.ListedIndices())
    listed.push_back(devices.FriendlyName(i));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "USB Video Capture.png"), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "pattern641.png"), 1);
  // Every device not hidden is listed, in enumeration order.
  std::vector<std::string> expected;
  for (const std::string &name : FriendlyNames(devices))
    if (name != "USB Video Capture.png")
      expected.push_back(name);
  EXPECT_EQ(listed, expected);
}

bool Lists(const TDeviceEnumerator &devices, const std::string &name) {
  const std::vector<std::string> names = FriendlyNames(devices);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Waits up to 2 s for the monitor to report a change.
bool ChangeReported(TDeviceEnumerator &devices) {
  for (int i = 0; i < 200; ++i) {
    if (devices.PollChanges())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A watching enumerator hears of a file source plugged in and unplugged, and
// its next Refresh lists it or not.
TEST(DeviceEnumerator, WatchingReportsDevicesPluggedInAndOut) {
  const std::string path = Files().Folder + "/Plugged Webcam.png";
  {
    std::ifstream in(Files().Small, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
  }
  TDeviceEnumerator devices;
  ASSERT_TRUE(devices.StartWatching()) << devices.LastError();
  EXPECT_TRUE(devices.Watching());
  EXPECT_FALSE(devices.PollChanges()); // what was there at the start is no change
  ASSERT_TRUE(devices.Refresh());
  const int before = devices.Count();
  EXPECT_FALSE(Lists(devices, "Plugged Webcam.png"));

  ASSERT_TRUE(RegisterFileSources({path}));
  ASSERT_TRUE(ChangeReported(devices));
  ASSERT_TRUE(devices.Refresh());
  EXPECT_EQ(devices.Count(), before + 1);
  EXPECT_TRUE(Lists(devices, "Plugged Webcam.png"));

  RemoveFileSources({path});
  ASSERT_TRUE(ChangeReported(devices));
  ASSERT_TRUE(devices.Refresh());
  EXPECT_EQ(devices.Count(), before);
  EXPECT_FALSE(Lists(devices, "Plugged Webcam.png"));

  devices.StopWatching();
  EXPECT_FALSE(devices.Watching());
  EXPECT_FALSE(devices.PollChanges());
  // Without a running monitor the list is probed afresh: the file stays gone.
  ASSERT_TRUE(devices.Refresh());
  EXPECT_FALSE(Lists(devices, "Plugged Webcam.png"));
  EXPECT_EQ(FileSourceNames(devices), Files().Names());
  g_remove(path.c_str());
}

TEST(DeviceEnumerator, HiddenNameRule) {
  const struct {
    const char *Name;
    bool Hidden;
  } cases[] = {
      {"USB Video Capture", true},
      {"HD Webcam", false},
      {"capture", true},
      {"Screen CaPtUrE 2", true},
      {"Cap ture", false},
      {"", false},
      {"Capture Carte Vidéo", true},
      {"Kamera für capture", true},
      // Upper-casing does not strip accents: "CAPTURÉ" does not contain "CAPTURE".
      {"Capturé", false},
      // Bytes that are not UTF-8 are still upper-cased as ASCII.
      {"\xff\xfe capture", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TDeviceEnumerator::IsHiddenDeviceName(c.Name), c.Hidden) << c.Name;
}

} // namespace
} // namespace ruvqr::capture::test
