// End-to-end tests of the window: the real TF_WebCamPhoto with image files
// offered as cameras through the capture layer's file sources, frames running
// through the real GStreamer pipeline, scans through the real engine.

#include "WindowHarness.h"

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "ScanGeometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace ruvqr::apptest {
namespace {

using app::TF_WebCamPhoto;

QString ClipboardText() {
  return QGuiApplication::clipboard()->text();
}

class WindowScanTest : public WindowTest {};

TEST_F(WindowScanTest, NewCodeAddsRowCopiesItAndRepeatShowsAlreadyRead) {
  const QString a = WriteQrImage("A", "RuvWebCamQR test A");
  QImage blank(640, 480, QImage::Format_BGR888);
  blank.fill(Qt::white);
  AddSources({a, WriteImage("blank", blank)});
  WriteSettings(prefix + "A.png");
  QGuiApplication::clipboard()->setText("before");
  OpenWindow();

  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(window->ResultList(), QStringList{"RuvWebCamQR test A"});
  EXPECT_EQ(ClipboardText(), "RuvWebCamQR test A");
  EXPECT_EQ(window->StatusBar1->currentMessage(), TF_WebCamPhoto::kSavedToClipboard);
  const auto *label = window->findChild<QLabel *>("MyLabel0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "RuvWebCamQR test A");

  // The same code keeps being read: no new row, the notice instead.
  ASSERT_TRUE(WaitFor(
      [&] { return window->StatusBar1->currentMessage() == TF_WebCamPhoto::kAlreadyRead; }));
  Pump(1000);
  EXPECT_EQ(window->ResultList().size(), 1);
  EXPECT_EQ(window->findChild<QLabel *>("MyLabel1"), nullptr);

  // Once the code is gone, the notice disappears 2 s after the last repeat.
  ChooseCamera(prefix + "blank.png");
  QElapsedTimer sinceGone;
  sinceGone.start();
  ASSERT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage().isEmpty(); }, 6000));
  EXPECT_GE(sinceGone.elapsed(), 2000 - 333 - 100);
  EXPECT_EQ(window->ResultList().size(), 1);
}

TEST_F(WindowScanTest, CodesABAGiveThreeRowsWhoseButtonsCopyTheirTextsAndClearRestartsNaming) {
  const QString a = WriteQrImage("A", "code A");
  const QString b = WriteQrImage("B", "code B");
  QImage blank(640, 480, QImage::Format_BGR888);
  blank.fill(Qt::white);
  AddSources({a, b, WriteImage("blank", blank)});
  WriteSettings(prefix + "A.png");
  OpenWindow();

  ASSERT_TRUE(WaitForRows(1));
  ChooseCamera(prefix + "B.png");
  ASSERT_TRUE(WaitForRows(2));
  ChooseCamera(prefix + "A.png");
  ASSERT_TRUE(WaitForRows(3));
  Pump(700);
  ASSERT_EQ(window->ResultList(), (QStringList{"code A", "code B", "code A"}));

  // Row i: label MyLabel<i>, button with tag i at 22 * i; each button copies its own row.
  const QList<QPushButton *> buttons = window->SB_Data->widget()->findChildren<QPushButton *>();
  ASSERT_EQ(buttons.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto *label = window->findChild<QLabel *>(QString("MyLabel%1").arg(i));
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->text(), window->ResultList()[i]);
    QPushButton *button = buttons[i];
    EXPECT_EQ(button->text(), QString::fromUtf8("コピー"));
    EXPECT_EQ(button->property("tag").toInt(), i);
    EXPECT_EQ(button->geometry(), QRect(0, 22 * i, 40, 20));
    EXPECT_EQ(label->y(), 22 * i);
  }
  QGuiApplication::clipboard()->setText("something else");
  QTest::mouseClick(buttons[2], Qt::LeftButton);
  EXPECT_EQ(ClipboardText(), "code A");
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  EXPECT_EQ(ClipboardText(), "code B");

  // Copy-all: every entry followed by CR LF.
  QTest::mouseClick(window->B_Copy, Qt::LeftButton);
  EXPECT_EQ(ClipboardText(), "code A\r\ncode B\r\ncode A\r\n");
  EXPECT_EQ(window->StatusBar1->currentMessage(), TF_WebCamPhoto::kCopiedAll);

  // Clear: rows gone; the next result is row 0 again. Scans of code A still
  // under way would only add it again, so let them finish on a blank camera first.
  ChooseCamera(prefix + "blank.png");
  ASSERT_TRUE(WaitFor([&] { return window->RunningScans() == 0; }));
  QTest::mouseClick(window->B_Clear, Qt::LeftButton);
  EXPECT_TRUE(window->ResultList().isEmpty());
  EXPECT_TRUE(window->SB_Data->widget()->findChildren<QWidget *>().isEmpty());
  ChooseCamera(prefix + "B.png");
  ASSERT_TRUE(WaitForRows(1));
  const auto *first = window->findChild<QLabel *>("MyLabel0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "code B");
  EXPECT_EQ(window->findChild<QLabel *>("MyLabel1"), nullptr);
}

// Answers the next modal dialog: the save dialog with file `name` in folder
// `folder`, then (when it comes) the message box, whose text goes to `message`.
void AnswerSaveDialog(const QString &folder, const QString &name, QString *message) {
  message->clear();
  QTimer::singleShot(50, [folder, name, message] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    dialog->setDirectory(folder);
    // Typed into the name field, as a user does.
    auto *nameField = dialog->findChild<QLineEdit *>("fileNameEdit");
    if (nameField != nullptr)
      nameField->setText(name);
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    QTimer::singleShot(50, [message] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        *message = box->text();
        box->done(QMessageBox::Ok);
      }
    });
  });
}

TEST_F(WindowScanTest, SaveWritesTheListAndAFailedSaveReportsAndKeepsIt) {
  const QString a = WriteQrImage("A", "abc");
  const QString b = WriteQrImage("B", "xyz");
  AddSources({a, b});
  WriteSettings(prefix + "A.png");
  OpenWindow();
  ASSERT_TRUE(WaitForRows(1));
  ChooseCamera(prefix + "B.png");
  ASSERT_TRUE(WaitForRows(2));
  ASSERT_EQ(window->ResultList(), (QStringList{"abc", "xyz"}));

  const QString target = files.filePath("saved.txt");
  QString message;
  AnswerSaveDialog(files.path(), "saved.txt", &message);
  QTest::mouseClick(window->B_Save, Qt::LeftButton);
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("abc\r\nxyz\r\n"));

  // A folder in the way: the save fails, a message box says why, the list stays.
  QDir(files.path()).mkdir("blocked.txt");
  AnswerSaveDialog(files.path(), "blocked.txt", &message);
  QTest::mouseClick(window->B_Save, Qt::LeftButton);
  EXPECT_TRUE(message.contains("blocked.txt")) << message.toStdString();
  EXPECT_EQ(window->ResultList(), (QStringList{"abc", "xyz"}));
}

class WindowPreviewTest : public WindowTest {};

// Left half black, right half white, with the QR code in the middle (when
// `text` is given): a mirrored preview is easy to tell apart.
QImage HalfDarkFrame(const std::string &text) {
  QImage image(640, 480, QImage::Format_BGR888);
  image.fill(Qt::white);
  if (!text.empty()) {
    const auto frame = testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, text, 5.0);
    image = ToQImage(frame.image);
  }
  QPainter(&image).fillRect(0, 0, 60, 480, Qt::black);
  return image;
}

TEST_F(WindowPreviewTest, MirrorAndScaleChangeThePreviewButNotTheScannedFrame) {
  const QImage source = HalfDarkFrame("mirror test");
  AddSources({WriteImage("M", source)});
  WriteSettings(prefix + "M.png");
  OpenWindow();
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(window->CaptureWidth(), 640);
  EXPECT_EQ(window->CaptureHeight(), 480);

  // Scale: Image1 is Trunc(size * position / 100).
  for (const int percent : {30, 75, 100, 60}) {
    window->ScrollBar1->setValue(percent);
    const auto expected = app::PreviewSize(640, 480, percent);
    EXPECT_EQ(window->Image1->size(), QSize(expected.width, expected.height)) << percent;
  }

  // The preview frame carries the red square; the scanned frame does not.
  const auto square = CentreSquare(640, 480);
  const QColor edge = window->Image1->FrameImage().pixelColor(square.left, 240);
  EXPECT_GT(edge.red(), 200);
  EXPECT_LT(edge.green(), 60);

  window->ScrollBar1->setValue(30);
  QTest::mouseClick(window->C_Reverse, Qt::LeftButton);
  ASSERT_TRUE(window->C_Reverse->isChecked());
  Pump(200);
  // The picture shown is the frame mirrored: the black band is on the right now.
  const QImage shown = window->Image1->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(192, 144));
  EXPECT_LT(qGray(shown.pixel(shown.width() - 3, 70)), 60);
  EXPECT_GT(qGray(shown.pixel(3, 70)), 100);
  EXPECT_EQ(window->Image1->Picture(), window->Image1->FrameImage().mirrored(true, false));

  // What the scan gets is the camera frame itself: unmirrored, unscaled, no square.
  const TBitmap scanned = window->GrabFrame();
  ASSERT_FALSE(scanned.Empty());
  EXPECT_EQ(ToQImage(scanned), source);

  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(window->ResultList().front(), "mirror test");
}

TEST_F(WindowPreviewTest, SettingsWrittenOnCloseAreRestoredOnTheNextStart) {
  AddSources({WriteImage("first", HalfDarkFrame("")),
              WriteImage("second", HalfDarkFrame("").scaled(320, 240))});
  OpenWindow();
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() >= 2; }));
  ChooseCamera(prefix + "second.png");
  ASSERT_TRUE(WaitForPreview());
  ASSERT_EQ(window->lb_media->count(), 1);
  const QString media = window->lb_media->item(0)->text();
  EXPECT_TRUE(media.startsWith("320 x 240")) << media.toStdString();
  window->ScrollBar1->setValue(45);
  window->C_Reverse->setChecked(true);
  window->close();
  window.reset();

  const QByteArray expected = QByteArray("\xEF\xBB\xBF[RuvWebcamQR]\r\ncam=") +
                              (prefix + "second.png").toUtf8() + "\r\nmedia=" + media.toUtf8() +
                              "\r\npre=45\r\nreverse=1\r\n";
  EXPECT_EQ(SettingsBytes(), expected);

  OpenWindow();
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(window->lb_video->currentItem()->text(), prefix + "second.png");
  EXPECT_EQ(window->lb_media->currentItem()->text(), media);
  EXPECT_EQ(window->ScrollBar1->value(), 45);
  EXPECT_TRUE(window->C_Reverse->isChecked());
  EXPECT_EQ(window->Image1->size(), QSize(144, 108));
}

TEST_F(WindowPreviewTest, OutOfRangeOrMalformedSettingsFallBackToDefaults) {
  AddSources({WriteImage("only", HalfDarkFrame(""))});
  struct Case {
    QByteArray file;
    int scale;
    bool mirror;
  };
  const Case cases[] = {
      {"[RuvWebcamQR]\r\npre=5\r\nreverse=0x10\r\n", 30, true},
      {"[RuvWebcamQR]\r\npre=0x1F4\r\n", 100, false},
      {"\xFF\xFE[RuvWebcamQR\0\0\npre=abc\nreverse=yes", 60, false},
      {"[RuvWebcamQR]\r\ncam=gone\r\nmedia=gone\r\n", 60, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QDir().mkpath(TF_WebCamPhoto::AppDataFolder());
    QFile f(TF_WebCamPhoto::SettingsFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    f.close();
    OpenWindow();
    EXPECT_EQ(window->ScrollBar1->value(), c.scale);
    EXPECT_EQ(window->C_Reverse->isChecked(), c.mirror);
    // A camera that is gone: the first row is taken instead.
    ASSERT_TRUE(WaitFor([&] { return window->lb_media->count() > 0; }));
    EXPECT_EQ(window->lb_video->currentRow(), 0);
    EXPECT_EQ(window->lb_media->currentRow(), 0);
    window->close();
    window.reset();
  }
}

TEST_F(WindowPreviewTest, NoCameraLeavesBothListsEmptyAndTheWindowUsable) {
  capture::TDeviceEnumerator devices;
  ASSERT_TRUE(devices.Refresh());
  if (devices.Count() != 0)
    GTEST_SKIP() << "cameras were registered earlier in this process";
  OpenWindow();
  Pump(800);
  EXPECT_EQ(window->lb_video->count(), 0);
  EXPECT_EQ(window->lb_media->count(), 0);
  EXPECT_EQ(window->RunningScans(), 0u);
  EXPECT_TRUE(window->GrabFrame().Empty());
  for (QPushButton *b : {window->B_Copy, window->B_Clear, window->B_Save})
    QTest::mouseClick(b, Qt::LeftButton); // empty list: nothing happens, no dialog
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  window->close();
  EXPECT_TRUE(SettingsBytes().contains("cam=\r\nmedia=\r\n"));
}

TEST_F(WindowPreviewTest, BrokenSourceShowsTheReasonAndChoosingItAgainRestarts) {
  const QString path = files.filePath(prefix + "broken.png");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a PNG file");
  }
  AddSources({path});
  WriteSettings(prefix + "broken.png");
  OpenWindow();
  ASSERT_TRUE(WaitFor([&] { return !window->StatusBar1->currentMessage().isEmpty(); }));
  const QString reason = window->StatusBar1->currentMessage();
  EXPECT_TRUE(window->GrabFrame().Empty());
  EXPECT_EQ(window->RunningScans(), 0u);

  // The file is repaired; choosing the camera again starts the capture afresh.
  QImage good(640, 480, QImage::Format_BGR888);
  good.fill(Qt::gray);
  ASSERT_TRUE(good.save(path, "PNG"));
  ChooseCamera(prefix + "broken.png");
  EXPECT_TRUE(WaitForPreview()) << "reason was: " << reason.toStdString();
}

TEST_F(WindowPreviewTest, ClosingWhileScansRunNeitherHangsNorExceedsTheWorkerLimit) {
  // A busy frame of random 4 x 4 blocks keeps every scan occupied for a while
  // (and still compresses well enough to load quickly).
  const QImage noise = ToQImage(testsupport::NoiseFrame(960, 720, 4, 7));
  AddSources({WriteImage("noise", noise)});
  WriteSettings(prefix + "noise.png");
  OpenWindow();
  ASSERT_TRUE(WaitForPreview(30000)); // a large PNG of noise decodes slowly in checked builds
  unsigned most = 0;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 2500) {
    most = std::max(most, window->RunningScans());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_GE(most, 1u);
  EXPECT_LE(most, std::max(1u, std::thread::hardware_concurrency()));
  window->close(); // returns once the running scans are done
  EXPECT_EQ(window->RunningScans(), 0u);
  window.reset();
}

} // namespace
} // namespace ruvqr::apptest
