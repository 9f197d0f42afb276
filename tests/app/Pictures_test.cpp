// Pictures pasted (Ctrl+V) or dropped on the real window: image data and
// image files, scanned once as a whole, through the list's repeat and
// clipboard rules.

#include "CameraFrame.h"
#include "WindowHarness.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <memory>

namespace ruvqr::apptest {
namespace {

QString Text(const char *utf8) {
  return QString::fromUtf8(utf8);
}

class PictureTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A whole picture with the code off the centre (a scan of the centre
  // square alone would miss it): a 900 x 600 page, the code at its right edge.
  QImage OffCentreCode(const std::string &text) {
    const QImage code =
        ToQImage(testsupport::MakeCameraFrame(testsupport::TSymbology::QrCode, text, 5.0).image);
    QImage page(900, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const QImage square = code.copy((code.width() - 300) / 2, (code.height() - 300) / 2, 300, 300);
    painter.drawImage(page.width() - square.width(), 0, square);
    return page;
  }

  void Paste(std::unique_ptr<QMimeData> mime) {
    QGuiApplication::clipboard()->setMimeData(mime.release()); // the clipboard owns it
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    Pump(50);
  }

  // A drag entering the window and dropped on it, as the platform sends them.
  bool Drop(const QMimeData &mime) {
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    return drop.isAccepted();
  }

  QString SaveFile(const QString &name, const QImage &image) { return WriteImage(name, image); }
};

TEST_F(PictureTest, PastedImageDataIsReadWholeThenRepeatOnlyNotifies) {
  auto mime = std::make_unique<QMimeData>();
  mime->setImageData(OffCentreCode("PASTED-IMAGE"));
  Paste(std::move(mime));
  ASSERT_EQ(window->ResultList(), QStringList{QStringLiteral("PASTED-IMAGE")});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("PASTED-IMAGE"));
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kSavedToClipboard));

  // The same code again: no new row, the repeat notice.
  auto again = std::make_unique<QMimeData>();
  again->setImageData(OffCentreCode("PASTED-IMAGE"));
  Paste(std::move(again));
  EXPECT_EQ(window->ResultList().size(), 1);
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kAlreadyRead));
}

TEST_F(PictureTest, PastedFilesAreReadInOrder) {
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(SaveFile("a", OffCentreCode("FILE-A"))),
                 QUrl::fromLocalFile(SaveFile("b", OffCentreCode("FILE-B")))});
  Paste(std::move(mime));
  EXPECT_EQ(window->ResultList(),
            (QStringList{QStringLiteral("FILE-A"), QStringLiteral("FILE-B")}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("FILE-B"));
}

TEST_F(PictureTest, DroppedImageDataAndFilesAreRead) {
  QMimeData image;
  image.setImageData(OffCentreCode("DROPPED-IMAGE"));
  ASSERT_TRUE(Drop(image));
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(SaveFile("dropped", OffCentreCode("DROPPED-FILE")))});
  ASSERT_TRUE(Drop(file));
  EXPECT_EQ(window->ResultList(),
            (QStringList{QStringLiteral("DROPPED-IMAGE"), QStringLiteral("DROPPED-FILE")}));
}

// What cannot be read says so and adds nothing; text alone is not accepted.
TEST_F(PictureTest, PicturesWithoutCodesAndOtherDataAreReported) {
  QImage blank(400, 300, QImage::Format_RGB32);
  blank.fill(Qt::white);
  QMimeData noCode;
  noCode.setImageData(blank);
  ASSERT_TRUE(Drop(noCode));
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kPictureNoCode));

  const QString notAPicture = files.filePath(QStringLiteral("notes.png"));
  {
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
  }
  QMimeData broken;
  broken.setUrls({QUrl::fromLocalFile(notAPicture)});
  ASSERT_TRUE(Drop(broken));
  EXPECT_EQ(window->StatusBar1->currentMessage(),
            Text(app::texts::kPictureUnreadable).arg(QStringLiteral("notes.png")));

  QMimeData text;
  text.setText(QStringLiteral("just text"));
  EXPECT_FALSE(Drop(text));
  auto pastedText = std::make_unique<QMimeData>();
  pastedText->setText(QStringLiteral("just text"));
  Paste(std::move(pastedText));
  EXPECT_TRUE(window->ResultList().isEmpty());
}

} // namespace
} // namespace ruvqr::apptest
