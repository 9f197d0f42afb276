// The real program, started as a process with a --source camera: SIGINT and
// SIGTERM close it like its close button (settings written, exit status 0).

#include "WindowHarness.h"

#include "SignalCloser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace ruvqr::apptest {
namespace {

class SignalCloseTest : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(SignalCloseTest, SignalClosesTheWindowWritesSettingsAndExitsWithZero) {
  QImage image(320, 240, QImage::Format_BGR888);
  image.fill(Qt::darkGray);
  const QString source = WriteImage("signal", image);
  WriteSettings(QString(), QString(), 77, true);

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", config.path());
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(RUVWEBCAMQR_EXE, {"--source", source});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Let it come up, list the camera and start capturing.
  ASSERT_FALSE(program.waitForFinished(2500));
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  const QByteArray settings = SettingsBytes();
  EXPECT_TRUE(settings.contains(("\r\ncam=" + prefix + "signal.png\r\n").toUtf8()))
      << settings.toStdString();
  EXPECT_TRUE(settings.contains("\r\nmedia=320 x 240")) << settings.toStdString();
  EXPECT_TRUE(settings.contains("\r\npre=77\r\nreverse=1\r\n")) << settings.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCloseTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// In-process: the signal arrives while the save dialog runs its own loop. The
// dialog ends, the window closes and writes its settings.
TEST_F(WindowTest, SignalDuringTheSaveDialogEndsTheDialogAndClosesTheWindow) {
  AddSources({WriteQrImage("A", "signal during dialog")});
  WriteSettings(prefix + "A.png");
  OpenWindow();
  ASSERT_TRUE(WaitForRows(1));

  app::TSignalCloser closer;
  ASSERT_TRUE(closer.Installed());
  QObject::connect(&closer, &app::TSignalCloser::Requested, window.get(),
                   &app::TF_WebCamPhoto::CloseRequested);
  bool dialogSeen = false;
  QTimer::singleShot(200, [&] {
    dialogSeen = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr;
    std::raise(SIGTERM);
  });
  QTest::mouseClick(window->B_Save, Qt::LeftButton); // returns when the dialog has ended
  EXPECT_TRUE(dialogSeen);
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 5000));
  EXPECT_EQ(window->RunningScans(), 0u);
  EXPECT_TRUE(SettingsBytes().contains(("\r\ncam=" + prefix + "A.png\r\n").toUtf8()));
}

} // namespace
} // namespace ruvqr::apptest
