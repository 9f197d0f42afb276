// The screen as a source on a Wayland desktop, end to end: ctest runs this
// program through scripts/wayland-session.sh (headless sway, PipeWire,
// xdg-desktop-portal with the wlr backend sharing the first output without a
// dialog). A window showing a code is read once "画面" is chosen: the window
// asks the ScreenCast portal, captures the shared stream with pipewiresrc and
// scans the whole frame.

#include "CameraFrame.h"
#include "WindowHarness.h"
#include "WindowTexts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTest>

namespace ruvqr::apptest {
namespace {

class WaylandScreenTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"))
        << "run on a Wayland desktop (ctest runs this program through wayland-session.sh)";
    const QImage frame = ToQImage(
        testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, "SHARED-BY-PORTAL", 5.0)
            .image);
    code.setPixmap(QPixmap::fromImage(frame.copy(170, 90, 300, 300)));
    code.setAlignment(Qt::AlignCenter);
    code.setStyleSheet(QStringLiteral("background: white"));
    code.resize(320, 320);
    code.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&code));
  }

  QLabel code;
};

TEST_F(WaylandScreenTest, ChosenScreenIsSharedThroughThePortalAndRead) {
  const QString screen = QString::fromUtf8(app::texts::kScreen);
  OpenWindow();
  ASSERT_TRUE(WaitFor([&] {
    return !window->lb_video->findItems(screen, Qt::MatchExactly).isEmpty();
  })) << WindowState();
  ChooseCamera(screen);
  ASSERT_TRUE(WaitForRows(1, 30000)) << WindowState();
  EXPECT_EQ(window->ResultList().front(), QStringLiteral("SHARED-BY-PORTAL"));

  // A second window asks again and reads again (the remembered screen).
  ASSERT_TRUE(window->close());
  window.reset();
  OpenWindow();
  ASSERT_TRUE(WaitForRows(1, 30000)) << WindowState();
  EXPECT_EQ(window->lb_video->currentItem()->text(), screen);
  EXPECT_EQ(window->ResultList().front(), QStringLiteral("SHARED-BY-PORTAL"));
}

} // namespace
} // namespace ruvqr::apptest
