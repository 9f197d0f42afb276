// End-to-end tests of the window: the real TF_WebCamPhoto with image files
// offered as cameras through the capture layer's file sources, frames running
// through the real GStreamer pipeline, scans through the real engine.

#include "WindowHarness.h"

#include "CameraFrame.h"
#include "ImageEffects.h"
#include "ScanGeometry.h"
#include "SettingsFile.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <ostream>
#include <thread>

namespace ruvqr::apptest {
namespace {

using app::TF_WebCamPhoto;
using app::texts::Text;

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
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kSavedToClipboard));
  const auto *label = window->findChild<QLabel *>("MyLabel0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "RuvWebCamQR test A");

  // The new row is announced by a tone through the sound output, not by the
  // fallback beep.
  EXPECT_TRUE(WaitFor([&] { return window->BeepsPlayed() == 1; }, 5000));
  EXPECT_EQ(window->FallbackBeeps(), 0U);
  // The same code keeps being read: no new row, the notice instead.
  ASSERT_TRUE(WaitFor(
      [&] { return window->StatusBar1->currentMessage() == Text(app::texts::kAlreadyRead); }));
  Pump(1000);
  EXPECT_EQ(window->ResultList().size(), 1);
  EXPECT_EQ(window->findChild<QLabel *>("MyLabel1"), nullptr);
  EXPECT_EQ(window->BeepsPlayed(), 1U); // repeats do not beep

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
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kCopiedAll));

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

// A list longer than its view has controls only for the rows in view; they
// follow the scroll bar, so every row can still be seen and copied, and the
// controls stay as few however long the list grows.
TEST_F(WindowScanTest, RowsBeyondTheViewGetControlsWhenScrolledTo) {
  const QString a = WriteQrImage("A", "row code A");
  const QString b = WriteQrImage("B", "row code B");
  AddSources({a, b});
  WriteSettings(prefix + "A.png");
  OpenWindow();
  // A view of about five rows.
  window->SB_Data->setFixedHeight(120);
  Pump(50);
  const int inView = window->SB_Data->viewport()->height() / 22 + 2;

  constexpr int kRows = 12;
  ASSERT_LT(inView, kRows);
  for (int row = 1; row <= kRows; ++row) {
    ASSERT_TRUE(WaitForRows(row));
    if (row < kRows)
      ChooseCamera(prefix + (row % 2 == 1 ? "B.png" : "A.png"));
  }
  window->Timer_CheckBarcode->stop(); // no further rows while the list is inspected
  ASSERT_TRUE(WaitFor([&] { return window->RunningScans() == 0; }));
  Pump(50);
  const QStringList list = window->ResultList();
  ASSERT_GE(list.size(), kRows);
  QWidget *rows = window->SB_Data->widget();
  EXPECT_EQ(rows->height(), 22 * list.size());
  EXPECT_LE(rows->findChildren<QPushButton *>().size(), inView);
  EXPECT_LE(rows->findChildren<QLabel *>().size(), inView);

  const auto checkRow = [&](int row) {
    SCOPED_TRACE(row);
    const auto *label = window->findChild<QLabel *>(QString("MyLabel%1").arg(row));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), list[row]);
    EXPECT_EQ(label->pos(), QPoint(40, 22 * row));
    QPushButton *button = nullptr;
    for (QPushButton *b : rows->findChildren<QPushButton *>())
      if (b->isVisible() && b->property("tag").toInt() == row)
        button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(0, 22 * row, 40, 20));
    QGuiApplication::clipboard()->setText("something else");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ClipboardText(), list[row]);
  };
  QScrollBar *bar = window->SB_Data->verticalScrollBar();
  bar->setValue(bar->maximum());
  Pump(50);
  checkRow(static_cast<int>(list.size()) - 1);
  EXPECT_EQ(window->findChild<QLabel *>("MyLabel0"), nullptr);
  bar->setValue(0);
  Pump(50);
  checkRow(0);
  checkRow(1);
  EXPECT_EQ(window->findChild<QLabel *>(QString("MyLabel%1").arg(list.size() - 1)), nullptr);
  bar->setValue(22 * 6);
  Pump(50);
  checkRow(6);
  EXPECT_LE(rows->findChildren<QPushButton *>().size(), inView);
}

// What the save dialog showed when it opened.
struct TDialogSeen {
  QString folder;
  QString cancelText;
};

// Answers the next modal dialog: the save dialog with file `name` in folder
// `folder`, then (when it comes) the message box, whose text goes to `message`.
void AnswerSaveDialog(const QString &folder, const QString &name, QString *message,
                      TDialogSeen *seen = nullptr) {
  message->clear();
  QTimer::singleShot(50, [folder, name, message, seen] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    if (seen != nullptr) {
      seen->folder = dialog->directory().absolutePath();
      if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
        if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
          seen->cancelText = cancel->text();
    }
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

TEST_F(WindowScanTest, Gs1RowShowsItsHumanReadableFormAndCopiesTheText) {
  testsupport::TEncodeOptions gs1;
  gs1.gs1 = true;
  const auto frame =
      testsupport::MakeCameraFrame(testsupport::TSymbology::DataMatrix,
                                   "[01]09521234543213[17]251231[10]ABC", 5.0, std::nullopt, gs1);
  const QString plain = WriteQrImage("plain", "no GS1 here");
  AddSources({WriteImage("gs1", testsupport::ToQImage(frame.image)), plain});
  WriteSettings(prefix + "gs1.png");
  OpenWindow();

  ASSERT_TRUE(WaitForRows(1));
  const QString raw = QString::fromUtf8("\x1d"
                                        "0109521234543213"
                                        "17251231"
                                        "10ABC");
  EXPECT_EQ(window->ResultList(), QStringList{raw});
  const auto *label = window->findChild<QLabel *>("MyLabel0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), raw);
  EXPECT_EQ(label->toolTip(), "(01)09521234543213(17)251231(10)ABC");
  QList<QPushButton *> buttons = window->SB_Data->widget()->findChildren<QPushButton *>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->toolTip(), label->toolTip());
  QGuiApplication::clipboard()->setText("something else");
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  EXPECT_EQ(ClipboardText(), raw);

  // A row without GS1 data has no tooltip.
  ChooseCamera(prefix + "plain.png");
  ASSERT_TRUE(WaitForRows(2));
  const auto *second = window->findChild<QLabel *>("MyLabel1");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->toolTip().isEmpty());
}

TEST_F(WindowScanTest, SaveWritesTheListAndAFailedSaveReportsAndKeepsIt) {
  // A home with a documents folder, where the first save opens.
  const QByteArray oldHome = qgetenv("HOME");
  const QString home = files.filePath("home");
  const QString documents = home + "/Documents";
  ASSERT_TRUE(QDir().mkpath(documents));
  qputenv("HOME", QFile::encodeName(home));
  const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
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
  TDialogSeen seen;
  AnswerSaveDialog(files.path(), "saved.txt", &message, &seen);
  QTest::mouseClick(window->B_Save, Qt::LeftButton);
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  // The first save opens in the documents folder, in Qt's own dialog with
  // its texts in Japanese.
  EXPECT_EQ(seen.folder, documents);
  EXPECT_EQ(seen.cancelText, QString::fromUtf8("キャンセル"));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("abc\r\nxyz\r\n"));

  // A folder in the way: the save fails, a message box says why, the list stays.
  QDir(files.path()).mkdir("blocked.txt");
  AnswerSaveDialog(files.path(), "blocked.txt", &message);
  QTest::mouseClick(window->B_Save, Qt::LeftButton);
  EXPECT_TRUE(message.contains("blocked.txt")) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromUtf8("保存できませんでした"))) << message.toStdString();
  EXPECT_EQ(window->ResultList(), (QStringList{"abc", "xyz"}));

  // The program wrote its settings and the saved list, nothing else: the
  // file dialog kept no history (QtProject.conf) in the config folder.
  window->close();
  window.reset();
  const auto entries = [](const QString &folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
        .join(u',')
        .toStdString();
  };
  EXPECT_EQ(entries(config.path()), "RuvWebCamQR.ini");
  EXPECT_EQ(entries(home), "Documents");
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
                              "\r\npre=45\r\nreverse=1\r\nmulti=0\r\n";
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
    QDir().mkpath(app::AppDataFolder());
    QFile f(app::SettingsFileName());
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

TEST_F(WindowPreviewTest, NoCameraSaysSoWithTheSourceHintAndLeavesTheWindowUsable) {
  {
    capture::TDeviceEnumerator devices;
    ASSERT_TRUE(devices.Refresh());
    ASSERT_EQ(devices.Count(), 0) << "earlier tests left cameras registered";
  }
  OpenWindow();
  Pump(800);
  EXPECT_EQ(window->lb_video->count(), 0);
  EXPECT_EQ(window->lb_media->count(), 0);
  // The status bar and the preview area say that no camera was found and
  // how to use a file instead; the notice stays.
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kNoCamera));
  EXPECT_EQ(window->Image1->Hint(), Text(app::texts::kNoCameraHint));
  EXPECT_TRUE(window->Image1->Hint().contains("--source"));
  EXPECT_TRUE(window->Image1->FrameImage().isNull());
  Pump(2300);
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kNoCamera));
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
  // In Japanese, naming the camera and what to do; it stays past the 2-s
  // notice time.
  EXPECT_EQ(reason, Text(app::texts::kDeviceFailed).arg(prefix + "broken.png"));
  EXPECT_TRUE(window->GrabFrame().Empty());
  EXPECT_EQ(window->RunningScans(), 0u);
  Pump(2500);
  EXPECT_EQ(window->StatusBar1->currentMessage(), reason);

  // The file is repaired; choosing the camera again starts the capture afresh.
  QImage good(640, 480, QImage::Format_BGR888);
  good.fill(Qt::gray);
  ASSERT_TRUE(good.save(path, "PNG"));
  ChooseCamera(prefix + "broken.png");
  EXPECT_TRUE(WaitForPreview()) << "reason was: " << reason.toStdString();
  // Capture works again: the notice has gone.
  EXPECT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage().isEmpty(); }, 2000));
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

class WindowCameraTest : public WindowTest {
protected:
  QPoint RowCentre(QListWidget *list, int row) const {
    return list->visualItemRect(list->item(row)).center();
  }
};

// Only a left click chooses: a right or middle click on another camera or
// media type changes nothing, and Ctrl+click cannot unselect the chosen row.
TEST_F(WindowCameraTest, OnlyALeftClickChoosesAndTheChosenRowStaysSelected) {
  const QImage picture = HalfDarkFrame("");
  AddSources({WriteImage("first", picture), WriteImage("second", picture.scaled(320, 240))});
  WriteSettings(prefix + "first.png");
  OpenWindow();
  ASSERT_TRUE(WaitForPreview());
  QListWidget *cams = window->lb_video;
  ASSERT_EQ(cams->count(), 2);
  ASSERT_EQ(cams->currentRow(), 0);
  const QString media = window->lb_media->currentItem()->text();

  for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseClick(cams->viewport(), button, Qt::NoModifier, RowCentre(cams, 1));
    QTest::mouseDClick(cams->viewport(), button, Qt::NoModifier, RowCentre(cams, 1));
    Pump(300);
    EXPECT_EQ(cams->currentRow(), 0) << button;
    EXPECT_TRUE(cams->item(0)->isSelected()) << button;
    EXPECT_EQ(window->lb_media->currentItem()->text(), media) << button;
    EXPECT_EQ(window->CaptureWidth(), 640) << button; // still the first camera
  }
  for (const int row : {0, 1}) {
    QTest::mouseClick(cams->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(cams, row));
    Pump(300);
    ASSERT_NE(cams->currentItem(), nullptr);
    EXPECT_EQ(cams->currentRow(), row);
    EXPECT_TRUE(cams->currentItem()->isSelected()) << row;
  }
  // The left click chose the second camera.
  EXPECT_TRUE(WaitFor([&] { return window->CaptureWidth() == 320; }));

  // The same for the media list: a right click on an empty place or a row keeps the choice.
  QListWidget *types = window->lb_media;
  QTest::mouseClick(types->viewport(), Qt::RightButton, Qt::NoModifier, RowCentre(types, 0));
  EXPECT_EQ(types->currentRow(), 0);
  EXPECT_TRUE(types->item(0)->isSelected());
}

// Cameras plugged in and out while the window runs: the list follows; the
// remembered camera starts when it appears; unplugging the camera in use
// stops the capture with a notice; plugging it back restarts it.
TEST_F(WindowCameraTest, CamerasPluggedInAndOutWhileTheWindowRuns) {
  const QString plugged = WriteImage("plugged", HalfDarkFrame(""));
  const QString other = WriteImage("other", HalfDarkFrame("").scaled(320, 240));
  const QString name = prefix + "plugged.png";
  WriteSettings(name);
  OpenWindow();
  Pump(300);
  ASSERT_EQ(window->lb_video->count(), 0);
  EXPECT_EQ(window->Image1->Hint(), Text(app::texts::kNoCameraHint));

  // The remembered camera is plugged in: listed, chosen, capturing.
  AddSources({plugged});
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() == 1; }, 3000));
  ASSERT_TRUE(WaitForPreview(5000));
  EXPECT_EQ(window->lb_video->currentItem()->text(), name);
  EXPECT_TRUE(window->Image1->Hint().isEmpty());
  EXPECT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage().isEmpty(); }, 2000));

  // Another camera comes: listed, but the capture stays where it is.
  AddSources({other});
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() == 2; }, 3000));
  Pump(300);
  EXPECT_EQ(window->lb_video->currentItem()->text(), name);
  EXPECT_EQ(window->CaptureWidth(), 640);
  EXPECT_FALSE(window->GrabFrame().Empty());

  // The camera in use is unplugged: gone from the list, capture stopped, notice and hint.
  RemoveSources({plugged});
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() == 1; }, 3000));
  EXPECT_EQ(window->lb_video->item(0)->text(), prefix + "other.png");
  EXPECT_EQ(window->lb_video->currentItem(), nullptr);
  EXPECT_EQ(window->lb_media->count(), 0);
  EXPECT_TRUE(window->GrabFrame().Empty());
  EXPECT_TRUE(window->Image1->FrameImage().isNull());
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kCameraUnplugged).arg(name));
  EXPECT_FALSE(window->Image1->Hint().isEmpty());
  Pump(2300);
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kCameraUnplugged).arg(name));

  // Plugged back in: the capture starts again on it, with the same media type.
  AddSources({plugged});
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() == 2; }, 3000));
  ASSERT_TRUE(WaitForPreview(10000)) << window->StatusBar1->currentMessage().toStdString() << " / "
                                     << window->lb_video->currentRow() << " / "
                                     << window->lb_media->count();
  EXPECT_EQ(window->lb_video->currentItem()->text(), name);
  EXPECT_EQ(window->CaptureWidth(), 640);
  EXPECT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage().isEmpty(); }, 2000));

  // Unplugging a camera not in use only takes it off the list.
  RemoveSources({other});
  ASSERT_TRUE(WaitFor([&] { return window->lb_video->count() == 1; }, 3000));
  Pump(300);
  EXPECT_EQ(window->lb_video->currentItem()->text(), name);
  EXPECT_FALSE(window->GrabFrame().Empty());
}

// Lets a scan worker's first step into the window (grabbing the frame) and
// holds its second (recording what it read) until `whileHeld` has run:
// whatever `whileHeld` does happens while that scan is under way. Workers
// reach the window only through queued calls (TMainThreadGate), nothing
// else queues calls to it, and the test starts the one worker itself.
class TScanStepHold : public QObject {
public:
  explicit TScanStepHold(std::function<void()> whileHeld) : FWhileHeld(std::move(whileHeld)) {}
  int Steps() const { return FSteps; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MetaCall && ++FSteps == 2)
      FWhileHeld();
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FWhileHeld;
  int FSteps = 0;
};

enum class TCaptureEnd { CameraUnplugged, OtherCameraChosen };

struct TScanUnderWayCase {
  const char *name;
  TCaptureEnd end;
};

void PrintTo(const TScanUnderWayCase &c, std::ostream *os) {
  *os << c.name;
}

class ScanUnderWayTest : public WindowTest,
                         public testing::WithParamInterface<TScanUnderWayCase> {};

// The capture a scan's frame came from ends while the scan is under way:
// what it read belongs to a camera that is gone or no longer chosen. It adds
// no row, outlines nothing on the preview and leaves the status bar as the
// window set it (the unplugged notice stays until the camera comes back).
TEST_P(ScanUnderWayTest, ReadingOfAnEndedCameraFeedIsDropped) {
  const TScanUnderWayCase &c = GetParam();
  const QString code = WriteQrImage(QStringLiteral("code"), "READ-AS-THE-CAPTURE-ENDED");
  const QString plain = WriteImage(QStringLiteral("plain"), HalfDarkFrame(""));
  const QString camera = prefix + "code.png"; // (names holding "capture" are not listed)
  AddSources({code, plain});
  WriteSettings(camera);
  OpenWindow();
  window->Timer_CheckBarcode->stop(); // the test starts the one scan itself
  ASSERT_TRUE(WaitForPreview()) << WindowState();
  ASSERT_EQ(window->lb_video->currentItem()->text(), camera);

  QString expectedNotice;
  TScanStepHold hold([&] {
    switch (c.end) {
    case TCaptureEnd::CameraUnplugged:
      expectedNotice = Text(app::texts::kCameraUnplugged).arg(camera);
      RemoveSources({code});
      EXPECT_TRUE(
          WaitFor([&] { return window->StatusBar1->currentMessage() == expectedNotice; }, 5000))
          << WindowState();
      break;
    case TCaptureEnd::OtherCameraChosen:
      ChooseCamera(prefix + "plain.png");
      EXPECT_TRUE(WaitFor([&] { return window->lb_video->currentItem()->text() != camera; }, 5000))
          << WindowState();
      break;
    }
  });
  window->installEventFilter(&hold);
  window->Timer_CheckBarcodeTimer();
  // Both steps ran: the scan read the code and reached the window afterwards.
  ASSERT_TRUE(WaitFor([&] { return hold.Steps() >= 2 && window->RunningScans() == 0; }, 20000))
      << hold.Steps() << " steps; " << WindowState();
  window->removeEventFilter(&hold);
  Pump(100);

  EXPECT_TRUE(window->ResultList().isEmpty()) << window->ResultList().join(u',').toStdString();
  EXPECT_TRUE(window->Image1->Outlines().empty());
  EXPECT_EQ(window->StatusBar1->currentMessage().toStdString(), expectedNotice.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    CameraFeedEnds, ScanUnderWayTest,
    testing::Values(TScanUnderWayCase{"CameraUnplugged", TCaptureEnd::CameraUnplugged},
                    TScanUnderWayCase{"OtherCameraChosen", TCaptureEnd::OtherCameraChosen}),
    [](const auto &info) { return std::string(info.param.name); });

class WindowSettingsTest : public WindowTest {
protected:
  void WriteSettingsBytes(const QByteArray &bytes) {
    QDir().mkpath(app::AppDataFolder());
    QFile f(app::SettingsFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
};

struct THostileSettings {
  const char *name;
  QByteArray bytes;
  const char *notice; // the Japanese notice (%1 the file, %2 the key)
  const char *key;
};

void PrintTo(const THostileSettings &c, std::ostream *os) {
  *os << c.name;
}

class HostileSettingsTest : public WindowSettingsTest,
                            public testing::WithParamInterface<THostileSettings> {};

// Whatever is wrong with the settings file, the window starts with the
// defaults, says why in the status bar, and writes a clean file at close.
TEST_P(HostileSettingsTest, StartsWithDefaultsSaysWhyAndWritesACleanFile) {
  const THostileSettings &c = GetParam();
  AddSources({WriteImage("only", HalfDarkFrame(""))});
  WriteSettingsBytes(c.bytes);
  OpenWindow();
  const QString file = QDir::toNativeSeparators(app::SettingsFileName());
  QString expected = Text(c.notice).arg(file);
  if (c.key != nullptr)
    expected = Text(c.notice).arg(file, QString::fromLatin1(c.key));
  ASSERT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage() == expected; }, 3000))
      << window->StatusBar1->currentMessage().toStdString();
  EXPECT_EQ(window->ScrollBar1->value(), 60);
  EXPECT_FALSE(window->C_Reverse->isChecked());
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(window->lb_video->currentRow(), 0);
  // Frames coming do not wipe the notice; it stays until the next one.
  Pump(2300);
  EXPECT_EQ(window->StatusBar1->currentMessage(), expected);
  window->close();
  window.reset();

  const app::TSettingsLoad again = app::LoadSettings(app::SettingsFileName());
  EXPECT_EQ(again.problem, app::TSettingsProblem::None);
  EXPECT_EQ(again.data.cam, prefix + "only.png");
  EXPECT_EQ(again.data.pre, 60);
  EXPECT_LT(SettingsBytes().size(), 400);
}

QByteArray TenMegabyteLine() {
  return QByteArray("[RuvWebcamQR]\r\ncam=") + QByteArray(10 * 1024 * 1024, 'x') + "\r\npre=90\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettingsTest,
    testing::Values(
        THostileSettings{
            "BinaryJunk",
            QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[RuvWebcamQR]\npre=90", 35),
            app::texts::kSettingsNotText, nullptr},
        THostileSettings{"TenMegabyteLine", TenMegabyteLine(), app::texts::kSettingsTooLarge,
                         nullptr},
        THostileSettings{"MissingSection", "[Other]\r\npre=90\r\nreverse=1\r\n",
                         app::texts::kSettingsNoSection, nullptr},
        THostileSettings{"RepeatedKeys",
                         "[RuvWebcamQR]\r\npre=90\r\npre=40\r\nreverse=0\r\nREVERSE=1\r\n",
                         app::texts::kSettingsRepeatedKey, "pre"}),
    [](const auto &info) { return std::string(info.param.name); });

// A settings folder that cannot be written: the window says so at start,
// and at close a message box (Japanese) tells the user; the program still exits.
TEST_F(WindowSettingsTest, UnwritableSettingsFolderIsReportedAtStartAndInAMessageBoxAtClose) {
  // A file where the config folder should be: nothing can be created there,
  // whoever runs the test (even root).
  const QString blocker = files.filePath("blocker");
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
  AddSources({WriteImage("only", HalfDarkFrame(""))});
  OpenWindow();
  const QString atStart = Text(app::texts::kSettingsFolderNotWritable)
                              .arg(QDir::toNativeSeparators(blocker + "/config"));
  ASSERT_TRUE(WaitFor([&] { return window->StatusBar1->currentMessage() == atStart; }, 3000))
      << window->StatusBar1->currentMessage().toStdString();

  QString boxText;
  QString okText;
  QTimer::singleShot(200, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      boxText = box->text();
      if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        okText = ok->text();
      box->done(QMessageBox::Ok);
    }
  });
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(boxText, Text(app::texts::kSettingsNotSaved)
                         .arg(QDir::toNativeSeparators(blocker + "/config/RuvWebCamQR.ini")));
  EXPECT_FALSE(okText.isEmpty());
  EXPECT_FALSE(window->SettingsSaveError().isEmpty());
  window.reset();
  EXPECT_FALSE(QFileInfo::exists(blocker + "/config"));
}

} // namespace
} // namespace ruvqr::apptest
