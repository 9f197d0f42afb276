// The screen as a source, under a real X server (Xvfb; ctest runs this
// program through xvfb-run with the xcb platform): a window showing a code
// away from the screen's centre is read once "画面" is chosen.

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

class ScreenTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "run under an X server (ctest runs this program through xvfb-run)";
    // The code in a window of its own at the screen's right edge, beside the
    // main window (at the top left).
    const QImage frame = ToQImage(
        testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, "ON-THE-SCREEN", 5.0).image);
    code.setPixmap(QPixmap::fromImage(frame.copy(170, 90, 300, 300)));
    code.setWindowFlags(Qt::FramelessWindowHint);
    code.setGeometry(QGuiApplication::primaryScreen()->geometry().width() - 320, 60, 300, 300);
    code.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&code));
  }

  QLabel code;
};

TEST_F(ScreenTest, ScreenIsOfferedAndReadWholeWhenChosenAndRemembered) {
  const QString screen = QString::fromUtf8(app::texts::kScreen);
  OpenWindow();
  window->move(0, 0);
  ASSERT_TRUE(WaitFor([&] {
    return !window->lb_video->findItems(screen, Qt::MatchExactly).isEmpty();
  })) << WindowState();
  // Not captured until chosen.
  Pump(1000);
  EXPECT_EQ(window->lb_video->currentRow(), -1);
  EXPECT_TRUE(window->ResultList().isEmpty());

  ChooseCamera(screen);
  ASSERT_TRUE(WaitForRows(1, 30000));
  EXPECT_EQ(window->ResultList().front(), QStringLiteral("ON-THE-SCREEN"));
  EXPECT_EQ(window->CaptureWidth(), QGuiApplication::primaryScreen()->geometry().width());

  // Remembered: the next window captures the screen by itself.
  ASSERT_TRUE(window->close());
  window.reset();
  OpenWindow();
  window->move(0, 0);
  ASSERT_TRUE(WaitForRows(1, 30000));
  EXPECT_EQ(window->lb_video->currentItem()->text(), screen);
}

} // namespace
} // namespace ruvqr::apptest
