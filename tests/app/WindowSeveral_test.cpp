// End-to-end tests of the several-symbols mode ("複数読み取り") and of the
// outlines on the preview: the real window, a frame with several codes
// offered as a camera through the real GStreamer pipeline, the real engine.

#include "WindowHarness.h"

#include "SeveralCodesFrame.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <string>

namespace ruvqr::apptest {
namespace {

using app::texts::Text;

QStringList Texts(const TCodesFrame &frame) {
  QStringList texts;
  for (const TPlacedCode &code : frame.codes)
    texts.append(QString::fromStdString(code.text));
  return texts;
}

bool IsGreen(QRgb pixel) {
  return qGreen(pixel) >= 180 && qRed(pixel) <= 90 && qBlue(pixel) <= 90;
}

// Where the outline's green pixels are on the preview as shown.
struct TGreenCount {
  int near = 0; // within `margin` of one of the symbols
  int far = 0;  // anywhere else
};

std::ostream &operator<<(std::ostream &os, const TGreenCount &c) {
  return os << c.near << " green pixels near the symbols, " << c.far << " elsewhere";
}

// The symbols' boxes in the coordinates of the preview widget: the frame's
// scale applied, mirrored with the preview.
QList<QRectF> PreviewBoxes(const TCodesFrame &frame, app::TPreviewImage &preview, double margin) {
  const double scale = static_cast<double>(preview.width()) / frame.image.Width();
  QList<QRectF> boxes;
  for (const TPlacedCode &code : frame.codes) {
    const QRectF b = code.Bounds();
    QRectF box(b.x() * scale, b.y() * scale, b.width() * scale, b.height() * scale);
    if (preview.Mirrored())
      box.moveLeft(preview.width() - box.right());
    boxes.append(box.adjusted(-margin, -margin, margin, margin));
  }
  return boxes;
}

TGreenCount CountGreen(const TCodesFrame &frame, app::TPreviewImage &preview) {
  const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QList<QRectF> boxes = PreviewBoxes(frame, preview, 6.0);
  TGreenCount count;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (!IsGreen(shown.pixel(x, y)))
        continue;
      const QPointF at(x + 0.5, y + 0.5);
      const bool near =
          std::any_of(boxes.begin(), boxes.end(), [&](const QRectF &b) { return b.contains(at); });
      ++(near ? count.near : count.far);
    }
  }
  return count;
}

// Green near every symbol (each box holds some) and none elsewhere.
testing::AssertionResult OutlinedWhereTheSymbolsAre(const TCodesFrame &frame,
                                                    app::TPreviewImage &preview) {
  const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QList<QRectF> boxes = PreviewBoxes(frame, preview, 6.0);
  for (int i = 0; i < boxes.size(); ++i) {
    int inBox = 0;
    const QRect area = boxes[i].toAlignedRect().intersected(shown.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        inBox += IsGreen(shown.pixel(x, y)) ? 1 : 0;
    if (inBox < 20)
      return testing::AssertionFailure()
             << "only " << inBox << " green pixels at \"" << frame.codes[i].text << "\"";
  }
  const TGreenCount count = CountGreen(frame, preview);
  if (count.far != 0)
    return testing::AssertionFailure() << count;
  return testing::AssertionSuccess() << count;
}

class WindowSeveralTest : public WindowTest {};

TEST_F(WindowSeveralTest, ThreeCodesGiveThreeRowsInOneScanWithTheBoxTickedAndOneWithoutIt) {
  const TCodesFrame frame = ThreeCodesFrame();
  const QStringList texts = Texts(frame);
  AddSources({WriteImage("three", ToQImage(frame.image))});
  WriteSettings(prefix + "three.png", QString(), 60, false, true);
  QGuiApplication::clipboard()->setText("before");
  OpenWindow();
  ASSERT_TRUE(window->C_Multi->isChecked());
  EXPECT_EQ(window->C_Multi->text(), Text(app::texts::kMulti));

  // One scan adds every code as its own row, in reading order, with one beep;
  // the clipboard holds the new texts, one per line.
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(window->ResultList(), texts);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), texts.join(u'\n'));
  EXPECT_EQ(window->StatusBar1->currentMessage(), Text(app::texts::kSavedToClipboard));
  EXPECT_TRUE(WaitFor([&] { return window->BeepsPlayed() + window->FallbackBeeps() == 1; }, 5000));

  // The codes stay in the square: later scans add nothing and the rows never
  // alternate; each repeat shows the notice and does not beep.
  ASSERT_TRUE(WaitFor(
      [&] { return window->StatusBar1->currentMessage() == Text(app::texts::kAlreadyRead); }));
  Pump(1500);
  EXPECT_EQ(window->ResultList(), texts);
  EXPECT_EQ(window->BeepsPlayed() + window->FallbackBeeps(), 1U);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), texts.join(u'\n'));

  // With the box clear (and the list cleared), the same frame gives one row.
  QTest::mouseClick(window->C_Multi, Qt::LeftButton);
  ASSERT_FALSE(window->C_Multi->isChecked());
  ASSERT_TRUE(WaitFor([&] { return window->RunningScans() == 0; }));
  Pump(400); // a scan started with the box ticked may still be on its way
  QTest::mouseClick(window->B_Clear, Qt::LeftButton);
  ASSERT_TRUE(window->ResultList().isEmpty());
  ASSERT_TRUE(WaitForRows(1));
  Pump(1200);
  ASSERT_EQ(window->ResultList().size(), 1);
  EXPECT_TRUE(texts.contains(window->ResultList().front()))
      << window->ResultList().front().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), window->ResultList().front());
}

TEST_F(WindowSeveralTest, TheBoxIsSavedAtCloseAndRestoredAtTheNextStart) {
  AddSources({WriteImage("plain", ToQImage(OneCodeAsideFrame("saved").image))});
  WriteSettings(prefix + "plain.png");
  OpenWindow();
  EXPECT_FALSE(window->C_Multi->isChecked()); // off unless the file says otherwise
  // Beside "反転", clear of the buttons on the right.
  EXPECT_EQ(window->C_Multi->y(), window->C_Reverse->y());
  EXPECT_GT(window->C_Multi->x(), window->C_Reverse->geometry().right());
  EXPECT_LT(window->C_Multi->geometry().right(), window->B_Save->x());
  ASSERT_TRUE(WaitForPreview());
  QTest::mouseClick(window->C_Multi, Qt::LeftButton);
  ASSERT_TRUE(window->C_Multi->isChecked());
  window->close();
  window.reset();
  EXPECT_TRUE(SettingsBytes().endsWith("reverse=0\r\nmulti=1\r\n"))
      << SettingsBytes().toStdString();

  OpenWindow();
  EXPECT_TRUE(window->C_Multi->isChecked());
  QTest::mouseClick(window->C_Multi, Qt::LeftButton);
  window->close();
  window.reset();
  EXPECT_TRUE(SettingsBytes().endsWith("reverse=0\r\nmulti=0\r\n"))
      << SettingsBytes().toStdString();
  OpenWindow();
  EXPECT_FALSE(window->C_Multi->isChecked());
}

// The symbols the last scan read are outlined in green where they are on the
// preview, scaled and mirrored with it, and the outlines go about a second
// after the symbols have gone.
struct TOutlineCase {
  const char *name;
  bool several;
};

void PrintTo(const TOutlineCase &c, std::ostream *os) {
  *os << c.name;
}

class WindowOutlineTest : public WindowTest, public testing::WithParamInterface<TOutlineCase> {};

TEST_P(WindowOutlineTest, OutlinesAreDrawnWhereTheSymbolsAre) {
  const bool several = GetParam().several;
  const TCodesFrame frame = several ? ThreeCodesFrame() : OneCodeAsideFrame("outlined");
  QImage blank(640, 480, QImage::Format_BGR888);
  blank.fill(QColor(200, 200, 200));
  AddSources({WriteImage("codes", ToQImage(frame.image)), WriteImage("blank", blank)});
  WriteSettings(prefix + "codes.png", QString(), 50, false, several);
  OpenWindow();
  ASSERT_TRUE(WaitForRows(static_cast<int>(frame.codes.size())));
  ASSERT_EQ(window->Image1->size(), QSize(320, 240));

  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
    if (window->C_Reverse->isChecked() != mirrored)
      QTest::mouseClick(window->C_Reverse, Qt::LeftButton);
    ASSERT_EQ(window->Image1->Mirrored(), mirrored);
    EXPECT_TRUE(
        WaitFor([&] { return bool(OutlinedWhereTheSymbolsAre(frame, *window->Image1)); }, 5000))
        << OutlinedWhereTheSymbolsAre(frame, *window->Image1);
  }

  // The codes are gone: the outlines go with them.
  ChooseCamera(prefix + "blank.png");
  ASSERT_TRUE(WaitFor([&] { return window->Image1->Outlines().empty(); }, 3000));
  Pump(100);
  const TGreenCount none = CountGreen(frame, *window->Image1);
  EXPECT_EQ(none.near + none.far, 0) << none;
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowOutlineTest,
                         testing::Values(TOutlineCase{"OneSymbol", false},
                                         TOutlineCase{"SeveralSymbols", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ruvqr::apptest
