/*
 * Drives the real window from a test on the test's own thread: waiting means processing Qt events
 * here until a condition holds or time runs out. SetUp points the settings at a temporary folder
 * before any window exists, and tests then write images, register them as cameras, write settings
 * and open the window. TearDown undoes this in reverse, window first and cameras after it.
 */
#include "WindowHarness.h"

#include "CameraFrame.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "capture/FileSources.h"
#include "capture/GStreamerInit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QThread>

namespace ruvqr::apptest {

bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    // At the deadline the condition is asked once more, so a change since the last look still
    // counts. The timeout is checked between rounds, so a slow event handler can make the wait
    // longer than timeoutMs.
    if (t.elapsed() > timeoutMs)
      return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns early when nothing is pending; the short sleep keeps the loop from
    // spinning.
    QThread::msleep(2);
  }
  return true;
}

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
}

void WindowTest::SetUp() {
  ASSERT_TRUE(files.isValid());
  ASSERT_TRUE(config.isValid());
  // Every test starts without a settings file.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
  // A parameterized test's name holds a slash, which would act as a folder separator in
  // WriteImage's path: "OutlinesAreDrawnWhereTheSymbolsAre/OneSymbol" becomes
  // "OutlinesAreDrawnWhereTheSymbolsAre_OneSymbol-".
  prefix = QString::fromLatin1(info->name()).replace(u'/', u'_') + u'-';
  std::string error;
  ASSERT_TRUE(capture::InitGStreamer(&error)) << error;
}

void WindowTest::TearDown() {
  // The window is null if the test never opened one or has already reset it.
  if (window)
    window->close();
  window.reset();
  // This test's cameras are unplugged, so the next test starts without them.
  const QStringList left = added; // RemoveSources edits `added`
  RemoveSources(left);
}

QString WindowTest::WriteImage(const QString &name, const QImage &image) {
  const QString path = files.filePath(prefix + name + QStringLiteral(".png"));
  EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
  return path;
}

QString WindowTest::WriteQrImage(const QString &name, const std::string &text) {
  const auto frame = testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, text, 5.0);
  return WriteImage(name, ToQImage(frame.image));
}

namespace {
std::vector<std::string> EncodedPaths(const QStringList &paths) {
  std::vector<std::string> list;
  for (const QString &p : paths)
    list.push_back(QFile::encodeName(p).toStdString());
  return list;
}
} // namespace

void WindowTest::AddSources(const QStringList &paths) {
  std::string error;
  // A failed assertion leaves only this helper, not the calling test, and the paths then stay out
  // of `added`.
  ASSERT_TRUE(capture::RegisterFileSources(EncodedPaths(paths), &error)) << error;
  added.append(paths);
}

void WindowTest::RemoveSources(const QStringList &paths) {
  capture::RemoveFileSources(EncodedPaths(paths));
  for (const QString &p : paths)
    added.removeAll(p);
}

void WindowTest::WriteSettings(const QString &cam, const QString &media, int pre, bool reverse,
                               bool multi) {
  QDir().mkpath(app::AppDataFolder());
  TIniFile ini(app::SettingsFileName());
  ini.WriteString("RuvWebcamQR", "cam", cam);
  ini.WriteString("RuvWebcamQR", "media", media);
  ini.WriteInteger("RuvWebcamQR", "pre", pre);
  ini.WriteBool("RuvWebcamQR", "reverse", reverse);
  ini.WriteBool("RuvWebcamQR", "multi", multi);
  ASSERT_EQ(ini.UpdateFile(), QString());
}

QByteArray WindowTest::SettingsBytes() const {
  QFile f(app::SettingsFileName());
  // A file that cannot be opened gives the same empty result as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WindowTest::OpenWindow() {
  // Returns right after show(), so callers wait for a frame or rows themselves. The new window is
  // built before the pointer lets go of an old one, which is why tests reset it first.
  window = std::make_unique<app::TF_WebCamPhoto>();
  window->show();
}

bool WindowTest::WaitForPreview(int timeoutMs) {
  return WaitFor([&] { return !window->Image1->FrameImage().isNull(); }, timeoutMs);
}

void WindowTest::ChooseCamera(const QString &name) {
  const QList<QListWidgetItem *> items = window->lb_video->findItems(name, Qt::MatchExactly);
  // This looks once without waiting, so the camera must already be listed; it also guards the
  // front() calls below.
  ASSERT_EQ(items.size(), 1) << name.toStdString();
  // A real mouse click on the row, as a user chooses a camera (a click on the
  // row already chosen restarts its capture).
  window->lb_video->scrollToItem(items.front());
  // Item rectangles are in viewport coordinates, so the click goes to the viewport, and only after
  // scrolling has brought the row into it.
  QTest::mouseClick(window->lb_video->viewport(), Qt::LeftButton, Qt::NoModifier,
                    window->lb_video->visualItemRect(items.front()).center());
}

testing::AssertionResult WindowTest::WaitForRows(int count, int timeoutMs) {
  // More rows than `count` also pass; a test that needs an exact number checks the list
  // afterwards.
  if (WaitFor([&] { return window->ResultList().size() >= count; }, timeoutMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "after " << timeoutMs << " ms the list has " << window->ResultList().size() << " of "
         << count << " rows; " << WindowState();
}

std::string WindowTest::WindowState() const {
  const QListWidgetItem *camera = window->lb_video->currentItem();
  return "camera \"" +
         (camera != nullptr ? camera->text() : QStringLiteral("(none)")).toStdString() + "\" of " +
         std::to_string(window->lb_video->count()) + ", preview " +
         (window->Image1->FrameImage().isNull() ? "empty" : "showing a frame") + ", " +
         std::to_string(window->RunningScans()) + " scans running, status bar \"" +
         window->StatusBar1->currentMessage().toStdString() + "\"";
}

} // namespace ruvqr::apptest
