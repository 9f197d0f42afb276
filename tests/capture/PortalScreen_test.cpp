// The Wayland screen's capture path without a desktop: a PipeWire node
// published here (scripts/pipewire-session.sh publish, a code picture) stands
// in for the stream the ScreenCast portal shares. The portal screen device
// (NewPortalScreenDevice) captures it through pipewiresrc into the device's
// BGR frames at the screen's size, and the code is read from them. ctest
// runs this program inside a private PipeWire session.

#include "CameraFrame.h"
#include "ImageFile.h"
#include "ScanManager.h"
#include "capture/CaptureGraph.h"
#include "capture/GStreamerInit.h"
#include "capture/MediaTypeList.h"
#include "capture/ScreenSource.h"
#include "capture/VideoDevice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace ruvqr::capture::test {
namespace {

using namespace std::chrono_literals;

constexpr auto Patience = 15s;

// Output of a shell command with a time limit of its own.
std::string Output(const std::string &command) {
  std::string out;
  const std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    out.append(buffer, n);
  return out;
}

// The id of the node named `nodeName` in the PipeWire session, once listed.
std::optional<unsigned> NodeId(const std::string &nodeName) {
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  // "\tid N, type PipeWire:Interface:Node/3", then its properties, each on a
  // line of its own starting " \t\t".
  const std::regex entry(R"(id (\d+), type PipeWire:Interface:Node[^\n]*\n((?: ?\t\t[^\n]*\n)*))");
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string list = Output("timeout 3 pw-cli ls Node");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry);
         it != std::sregex_iterator(); ++it) {
      if ((*it)[2].str().find("node.name = \"" + nodeName + "\"") != std::string::npos)
        return static_cast<unsigned>(std::stoul((*it)[1].str()));
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// A published picture while the test runs.
class TPublishedPicture {
public:
  TPublishedPicture(const std::string &name, const std::string &picture) {
    FPid = fork();
    if (FPid == 0) {
      execlp("bash", "bash", RUVQR_PIPEWIRE_SESSION_SCRIPT, "publish", name.c_str(),
             picture.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~TPublishedPicture() {
    if (FPid <= 0)
      return;
    kill(FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(FPid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(100ms);
    if (waitpid(FPid, &status, WNOHANG) == 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &status, 0);
    }
  }
  TPublishedPicture(const TPublishedPicture &) = delete;
  TPublishedPicture &operator=(const TPublishedPicture &) = delete;

private:
  pid_t FPid = -1;
};

std::string ReadFrom(TCaptureGraph &graph) {
  auto hints = std::make_unique<TDecodeHints>();
  (*hints)[TDecodeHintType::TRY_HARDER] = std::monostate{};
  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < deadline &&
         graph.State() == TGraphState::gsPlaying) {
    TBitmap frame;
    if (graph.Grab(frame, 100ms)) {
      EXPECT_EQ(frame.Width(), 800);
      EXPECT_EQ(frame.Height(), 600);
      if (const auto result = manager.Scan(frame))
        return result->text();
    }
  }
  return {};
}

TEST(PortalScreen, SharedNodeIsCapturedAtTheScreenSizeAndRead) {
  ASSERT_NE(std::getenv("RUVQR_PIPEWIRE_SESSION"), nullptr)
      << "run inside scripts/pipewire-session.sh run";
  std::string error;
  ASSERT_TRUE(InitGStreamer(&error)) << error;
  char folder[] = "/tmp/ruvqr-portal-screen.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string picture = std::string(folder) + "/screen.png";
  testsupport::WritePng(
      testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, "SCREEN-OVER-PIPEWIRE").image,
      picture);
  {
    const TPublishedPicture published("SharedScreen", picture);
    const std::optional<unsigned> node = NodeId("ruvqr-virtual-camera");
    ASSERT_TRUE(node.has_value()) << "the published node did not appear";

    // A screen of another size than the stream: the device scales.
    TScreenSource screen{TScreenKind::Wayland, "画面", 800, 600};
    GstDevice *made = NewPortalScreenDevice(screen, -1, *node);
    ASSERT_NE(made, nullptr);
    gst_object_ref_sink(made);
    const TVideoDevice device(made);
    gst_object_unref(made);
    EXPECT_TRUE(device.IsScreen());

    TMediaTypeList types;
    types.Fill(device);
    ASSERT_GT(types.Count(), 0);
    TCaptureGraph graph;
    ASSERT_TRUE(graph.Start(device, types.Item(0))) << graph.LastError();
    EXPECT_EQ(ReadFrom(graph), "SCREEN-OVER-PIPEWIRE") << graph.LastError();
    graph.Clear();

  }
  std::remove(picture.c_str());
  rmdir(folder);
}

} // namespace
} // namespace ruvqr::capture::test
