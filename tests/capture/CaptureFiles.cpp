/*
 * Creates the capture tests' pictures, video and broken file in a fresh temporary folder and
 * registers them as file sources, so that they show up as devices. CreateAndRegisterFiles
 * initialises GStreamer first, since encoding the video needs it, then fills in the paths, writes
 * the files and registers them; a failed step throws. After that FindDevice looks a device up by
 * name, and RemoveFiles deletes the folder at the end.
 */
#include "CaptureFiles.h"

#include "ImageFile.h"
#include "capture/DeviceEnumerator.h"
#include "capture/FileSources.h"
#include "capture/GStreamerInit.h"
#include "capture/GstRef.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ruvqr::capture::test {

namespace {

// Encodes the test video with a fixed pipeline; only the output location is
// set, as a property.
void WriteVideo(const std::string &path) {
  GError *raw = nullptr;
  const auto pipeline = TGstRef<GstElement>::Adopt(gst_parse_launch(
      "videotestsrc num-buffers=10 pattern=ball ! "
      "video/x-raw,format=I420,width=320,height=240,framerate=10/1 ! jpegenc ! avimux ! "
      "filesink name=out",
      &raw));
  const TErrorPtr error(raw);
  // gst_parse_launch can return a pipeline and still set an error, so either sign counts as
  // failure.
  if (!pipeline || error)
    throw std::runtime_error("cannot build the video encoder");
  const auto out = TGstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
  g_object_set(out.get(), "location", path.c_str(), nullptr);
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  const auto bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.get()));
  // avimux completes the file's header and index at end of stream, so EOS has to arrive before the
  // pipeline is shut down. After 30 s without EOS or an error the message is null, which also
  // throws below.
  const TMessagePtr message(
      gst_bus_timed_pop_filtered(bus.get(), 30 * GST_SECOND,
                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  if (!message || GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_EOS)
    throw std::runtime_error("cannot encode the test video");
}

void WritePattern(const std::string &path, int width, int height) {
  TBitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, PatternColour(x, y));
  testsupport::WritePng(picture, path); // throws when it cannot write
}

} // namespace

std::vector<std::string> TCaptureFiles::Names() const {
  return {"pattern641.png", "small.png", "USB Video Capture.png", "loop.avi", "corrupt.png",
          "missing.png",    SecondName};
}

void CreateAndRegisterFiles(TCaptureFiles &files) {
  std::string error;
  if (!InitGStreamer(&error))
    throw std::runtime_error(error);
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvqr-capture-XXXXXX").string();
  if (g_mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  const std::filesystem::path folder(pattern);
  // Stored as soon as the folder exists, so RemoveFiles can find it even when a later step throws.
  files.Folder = folder.string();
  files.Pattern = (folder / "pattern641.png").string();
  files.Small = (folder / "small.png").string();
  files.Hidden = (folder / "USB Video Capture.png").string();
  files.Video = (folder / "loop.avi").string();
  files.Corrupt = (folder / "corrupt.png").string();
  files.Missing = (folder / "missing.png").string();
  files.Second = (folder / SecondName).string();

  // Past x = 255 the red byte repeats, and the x >> 8 term in PatternColour helps tell the columns
  // apart: (0, 0) has blue 0, while (256, 0) has blue (768 + 101) & 0xFF = 101.
  WritePattern(files.Pattern, 641, 481);
  WritePattern(files.Small, 64, 48);
  WritePattern(files.Hidden, 16, 16);
  WritePattern(files.Second, 32, 32);
  WriteVideo(files.Video);
  std::ofstream(files.Corrupt) << "this is not a picture\n";

  if (!RegisterFileSources(
          {files.Pattern, files.Small, files.Hidden, files.Video, files.Corrupt, files.Missing},
          &error) ||
      !RegisterFileSources({files.Second}, &error))
    throw std::runtime_error(error);
}

void RemoveFiles(const TCaptureFiles &files) {
  std::error_code ignored;
  if (!files.Folder.empty())
    std::filesystem::remove_all(files.Folder, ignored);
}

TVideoDevice FindDevice(const std::string &friendlyName) {
  TDeviceEnumerator devices;
  EXPECT_TRUE(devices.Refresh()) << devices.LastError();
  for (const TVideoDevice &device : devices.Devices())
    if (device.FriendlyName() == friendlyName)
      return device;
  // This failure does not end the calling test, which goes on with the empty device.
  ADD_FAILURE() << "no device named " << friendlyName;
  return {};
}

} // namespace ruvqr::capture::test
