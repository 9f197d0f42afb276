// The window with a real PipeWire camera: run inside a private PipeWire
// session (scripts/pipewire-session.sh run, as ctest does), cameras published
// from picture files with pipewiresink. Outside such a session every test
// fails: passing without PipeWire would prove nothing.

#include "DeviceListerPath.h"
#include "SettingsFile.h"
#include "WindowHarness.h"
#include "WindowTexts.h"
#include "capture/DeviceLister.h"

#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStatusBar>

#include <memory>

namespace ruvqr::apptest {
namespace {

const QString kSessionScript = QStringLiteral(RUVQR_PIPEWIRE_SESSION_SCRIPT);
const QString kCamera = QStringLiteral("RuvVirtualCam");

class PipeWireWindowTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("RUVQR_PIPEWIRE_SESSION"))
        << "run these tests through scripts/pipewire-session.sh run (ctest does)";
  }
  void TearDown() override {
    WindowTest::TearDown();
    Unpublish();
  }

  // Offers `image` as the PipeWire camera kCamera and waits until the
  // device lister sees it (PipeWire announces a new node within a second or
  // two).
  void Publish(const QString &image) {
    publisher = std::make_unique<QProcess>();
    publisher->setProcessChannelMode(QProcess::ForwardedChannels);
    publisher->start(QStringLiteral("bash"),
                     {kSessionScript, QStringLiteral("publish"), kCamera, image});
    ASSERT_TRUE(publisher->waitForStarted(5000));
    const std::string lister = app::DeviceListerPath();
    ASSERT_FALSE(lister.empty());
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const capture::TListedDevice &camera : capture::ListCameras(lister).Cameras)
            if (camera.Name == kCamera.toStdString())
              return true;
          return false;
        },
        20000))
        << "the virtual camera was not published";
  }
  void Unpublish() {
    if (!publisher)
      return;
    publisher->terminate();
    if (!publisher->waitForFinished(5000)) {
      publisher->kill();
      publisher->waitForFinished(5000);
    }
    publisher.reset();
  }
  bool CameraListed() const {
    return !window->lb_video->findItems(kCamera, Qt::MatchExactly).isEmpty();
  }

  std::unique_ptr<QProcess> publisher;
};

// Listed, read, unplugged with the notice, plugged in again: the capture
// starts by itself and reads the new picture.
TEST_F(PipeWireWindowTest, CameraIsListedReadUnpluggedAndRestarted) {
  Publish(WriteQrImage(QStringLiteral("first"), "PIPEWIRE-FIRST"));
  OpenWindow();
  ASSERT_TRUE(WaitFor([&] { return CameraListed(); }, 20000)) << WindowState();
  ASSERT_TRUE(WaitForRows(1, 30000));
  EXPECT_EQ(window->ResultList().front(), QStringLiteral("PIPEWIRE-FIRST"));
  EXPECT_EQ(window->lb_media->currentItem()->text(), QStringLiteral("640 x 480  YUY2  30 fps"));

  Unpublish();
  const QString unplugged = QString::fromUtf8(app::texts::kCameraUnplugged).arg(kCamera);
  ASSERT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage() == unplugged; }, 20000))
      << WindowState();
  EXPECT_FALSE(CameraListed());
  // The notice stays while the camera is away, also past the 2 s a passing
  // notice lasts: nothing (a scan under way as the camera went, say) took
  // its place.
  Pump(2500);
  EXPECT_EQ(window->StatusBar1->currentMessage().toStdString(), unplugged.toStdString())
      << WindowState();

  Publish(WriteQrImage(QStringLiteral("second"), "PIPEWIRE-SECOND"));
  ASSERT_TRUE(WaitForRows(2, 30000));
  EXPECT_EQ(window->ResultList().back(), QStringLiteral("PIPEWIRE-SECOND"));
  EXPECT_EQ(window->lb_video->currentItem()->text(), kCamera);
}

// Open, read, close, several times with the camera published all along: a
// crash at close ends this program, and the test with it.
TEST_F(PipeWireWindowTest, WindowClosesCleanlyAgainAndAgain) {
  Publish(WriteQrImage(QStringLiteral("cycle"), "PIPEWIRE-CYCLE"));
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    OpenWindow();
    ASSERT_TRUE(WaitForRows(1, 30000));
    EXPECT_EQ(window->ResultList().front(), QStringLiteral("PIPEWIRE-CYCLE"));
    EXPECT_TRUE(window->close());
    window.reset();
  }
}

// The program itself, with both the V4L2 and the PipeWire device providers
// installed: it finds the camera, remembers it and ends with status 0 on
// SIGTERM, every time.
TEST_F(PipeWireWindowTest, ProgramExitsCleanlyAgainAndAgain) {
  Publish(WriteQrImage(QStringLiteral("program"), "PIPEWIRE-PROGRAM"));
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    QFile::remove(app::SettingsFileName());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(RUVWEBCAMQR_EXE), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    Pump(6000);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray settings = SettingsBytes();
    EXPECT_TRUE(settings.contains("cam=" + kCamera.toUtf8())) << settings.toStdString();
    EXPECT_TRUE(settings.contains("media=640 x 480  YUY2  30 fps")) << settings.toStdString();
  }
}

} // namespace
} // namespace ruvqr::apptest
