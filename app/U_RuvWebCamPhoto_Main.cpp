#include "U_RuvWebCamPhoto_Main.h"

#include "IniFile.h"
#include "ResultListFile.h"
#include "ScanGeometry.h"
#include "ScanWorker.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Timing of the preview ticks and of the scans (frame grab to row), off by
// default; switch on with QT_LOGGING_RULES="ruvqr.timing.debug=true".
Q_LOGGING_CATEGORY(lcTiming, "ruvqr.timing", QtWarningMsg)

namespace ruvqr::app {

namespace {

// Creates a control owned by `parent` through Qt's parent-child ownership:
// the parent deletes it, so the pointer handed back is a non-owning view.
template <class T, class... Args> T *MakeChild(QWidget *parent, Args &&...args) {
  return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

template <class T> T *Named(T *object, const char *name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// The layout's font heights are line heights (ascent plus descent), as the
// original layout was drawn with them; Qt's pixel size is the em size. Take
// the largest em size whose line fits the height, so that the substituted
// font keeps the texts inside their places.
QFont Tahoma(int lineHeight) {
  QFont font;
  // Japanese texts fall back to a proportional Gothic, as narrow as the
  // layout's places need.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic")});
  int pixelSize = lineHeight;
  font.setPixelSize(pixelSize);
  while (pixelSize > 6 && QFontMetrics(font).height() > lineHeight)
    font.setPixelSize(--pixelSize);
  return font;
}

const QString kSection = QStringLiteral("RuvWebcamQR");
constexpr int kRowPitch = 22;
constexpr int kDesignWidth = 784;
constexpr int kDesignHeight = 562;

double MillisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

const QString TF_WebCamPhoto::kAlreadyRead = QString::fromUtf8("既に読み込み済み");
const QString TF_WebCamPhoto::kSavedToClipboard = QString::fromUtf8("クリップボードへ保存しました");
const QString TF_WebCamPhoto::kCopiedAll = QString::fromUtf8("クリップボードにコピーしました。");

TF_WebCamPhoto::TF_WebCamPhoto(QWidget *parent)
    : QMainWindow(parent), FGate(MainThreadGate::Create(this)),
      FScans(ScanScheduler::DefaultLimit()) {
  BuildForm();

  FilterGraph1.SetOnError([this](const std::string &reason) {
    // The graph has stopped; choosing the camera again restarts it.
    StatusBar1->showMessage(QString::fromStdString(reason));
  });

  // FormCreate
  w = 640;
  h = 480;
  LoadSettings();
  C_Reverse->setChecked(IniData.reverse);
  ScrollBar1->setValue(std::clamp(IniData.pre, 30, 100));
  Image1->SetMirrored(IniData.reverse);

  Timer_First->start();
  Timer_CheckBarcode->start();
  Timer_Grabber->start();
}

TF_WebCamPhoto::~TF_WebCamPhoto() {
  ShutDown();
}

void TF_WebCamPhoto::BuildForm() {
  setObjectName(QStringLiteral("F_WebCamPhoto"));
  setWindowTitle(QStringLiteral("Ruv WebCam QR Code Reader"));
  setFont(Tahoma(15));
  resize(kDesignWidth, kDesignHeight);

  auto *client = MakeChild<QWidget>(this);
  setCentralWidget(client);
  auto *clientLayout = MakeChild<QVBoxLayout>(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);

  // Top band: camera list on the left, media types filling the rest.
  Panel1_Top = Named(MakeChild<QFrame>(client), "Panel1_Top");
  Panel1_Top->setFixedHeight(138);
  clientLayout->addWidget(Panel1_Top);
  auto *topLayout = MakeChild<QHBoxLayout>(Panel1_Top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);

  const auto listPanel = [&](const char *panelName, int labelX, int labelY, const char *labelName,
                             const QString &caption, const char *listName, QLabel *&label,
                             QListWidget *&list) {
    auto *panel = Named(MakeChild<QFrame>(Panel1_Top), panelName);
    auto *layout = MakeChild<QVBoxLayout>(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *captionArea = MakeChild<QWidget>(panel);
    label = Named(MakeChild<QLabel>(captionArea, caption), labelName);
    label->move(labelX, labelY);
    layout->addWidget(captionArea, 1);
    list = Named(MakeChild<QListWidget>(panel), listName);
    list->setFixedHeight(105);
    list->viewport()->installEventFilter(this);
    layout->addWidget(list);
    return panel;
  };
  Panel1 = listPanel("Panel1", 10, 8, "Label1", QString::fromUtf8("WebCamの選択："), "lb_video",
                     Label1, lb_video);
  Panel1->setFixedWidth(183);
  topLayout->addWidget(Panel1);
  Panel2 = listPanel("Panel2", 10, 6, "Label2",
                     QString::fromUtf8("メディアタイプの選択（幅、高さ等）："), "lb_media", Label2,
                     lb_media);
  lb_media->setFont(Tahoma(13));
  topLayout->addWidget(Panel2, 1);

  // Bottom: the preview bar, the preview with the result rows, the status bar.
  Panel1_bottom = Named(MakeChild<QFrame>(client), "Panel1_bottom");
  clientLayout->addWidget(Panel1_bottom, 1);
  auto *bottomLayout = MakeChild<QVBoxLayout>(Panel1_bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(0);

  Panel3 = Named(MakeChild<QFrame>(Panel1_bottom), "Panel3");
  Panel3->setFixedHeight(35);
  Panel3->installEventFilter(this); // keeps the buttons anchored to the right
  bottomLayout->addWidget(Panel3);
  Label5 = Named(MakeChild<QLabel>(Panel3, QString::fromUtf8("プレビュー")), "Label5");
  Label5->move(10, 5);
  Label3 = Named(MakeChild<QLabel>(Panel3, QStringLiteral("30%")), "Label3");
  Label3->move(71, 5);
  ScrollBar1 = Named(MakeChild<QScrollBar>(Panel3, Qt::Horizontal), "ScrollBar1");
  ScrollBar1->setGeometry(108, 5, 146, 24);
  ScrollBar1->setRange(30, 100);
  ScrollBar1->setValue(60);
  ScrollBar1->setSingleStep(5);
  ScrollBar1->setPageStep(10);
  Label4 = Named(MakeChild<QLabel>(Panel3, QStringLiteral("100%")), "Label4");
  Label4->move(260, 5);
  C_Reverse = Named(MakeChild<QCheckBox>(Panel3, QString::fromUtf8("反転")), "C_Reverse");
  C_Reverse->move(312, 5);
  C_Reverse->adjustSize();
  B_Save = Named(MakeChild<QPushButton>(Panel3, QString::fromUtf8("ファイルに保存(&S)")), "B_Save");
  B_Save->setGeometry(501, 4, 124, 25);
  B_Copy = Named(MakeChild<QPushButton>(Panel3, QString::fromUtf8("全コピー(&C)")), "B_Copy");
  B_Copy->setGeometry(631, 5, 75, 25);
  B_Clear = Named(MakeChild<QPushButton>(Panel3, QString::fromUtf8("クリア")), "B_Clear");
  B_Clear->setGeometry(712, 5, 51, 25);
  for (QPushButton *b : {B_Save, B_Copy, B_Clear})
    b->setProperty("anchorRight", kDesignWidth - b->x() - b->width());

  Panel5 = Named(MakeChild<QFrame>(Panel1_bottom), "Panel5");
  bottomLayout->addWidget(Panel5, 1);
  auto *panel5Layout = MakeChild<QHBoxLayout>(Panel5);
  panel5Layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = Named(MakeChild<QSplitter>(Panel5, Qt::Horizontal), "Splitter1");
  panel5Layout->addWidget(Splitter1);

  ScrollBox1 = Named(MakeChild<QScrollArea>(Splitter1), "ScrollBox1");
  FImageHost = MakeChild<QWidget>(ScrollBox1);
  Image1 = Named(MakeChild<PreviewImage>(FImageHost), "Image1");
  Image1->setGeometry(0, 0, 384, 288);
  VideoWindow1 = Named(MakeChild<QWidget>(FImageHost), "VideoWindow1");
  VideoWindow1->setGeometry(0, 0, 1, 1);
  VideoWindow1->setStyleSheet(QStringLiteral("background: black"));
  VideoWindow1->hide();
  FImageHost->resize(Image1->size());
  ScrollBox1->setWidget(FImageHost);

  SB_Data = Named(MakeChild<QScrollArea>(Splitter1), "SB_Data");
  SB_Data->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FRowsHost = MakeChild<QWidget>(SB_Data);
  FRowsHost->resize(0, 0);
  SB_Data->setWidget(FRowsHost);
  Splitter1->addWidget(ScrollBox1);
  Splitter1->addWidget(SB_Data);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({kDesignWidth - 277, 277});

  StatusBar1 = Named(MakeChild<QStatusBar>(Panel1_bottom), "StatusBar1");
  bottomLayout->addWidget(StatusBar1);

  // Timers and the save dialog.
  const auto timer = [&](const char *name, int interval, void (TF_WebCamPhoto::*handler)()) {
    auto *t = Named(MakeChild<QTimer>(this), name);
    t->setInterval(interval);
    connect(t, &QTimer::timeout, this, handler);
    return t;
  };
  Timer_First = timer("Timer_First", 1, &TF_WebCamPhoto::Timer_FirstTimer);
  Timer_CheckBarcode = timer("Timer_CheckBarcode", 333, &TF_WebCamPhoto::Timer_CheckBarcodeTimer);
  Timer_CheckBarcode->setTimerType(Qt::PreciseTimer);
  Timer_Grabber = timer("Timer_Grabber", 50, &TF_WebCamPhoto::Timer_GrabberTimer);
  Timer_Grabber->setTimerType(Qt::PreciseTimer);
  Timer_statusbar = timer("Timer_statusbar", 2000, &TF_WebCamPhoto::Timer_statusbarTimer);

  SaveDialog1 = Named(MakeChild<QFileDialog>(this), "SaveDialog1");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog1->setNameFilter(QStringLiteral("*.txt"));
  SaveDialog1->setSizeGripEnabled(true);

  connect(lb_video, &QListWidget::currentRowChanged, this, [this] {
    if (!FFillingLists)
      lb_videoClick();
  });
  connect(lb_video, &QListWidget::itemClicked, this, [this] {
    // A click on the row that was already chosen restarts the capture too.
    if (!FFillingLists && lb_video->currentRow() == FVideoRowAtPress)
      lb_videoClick();
  });
  connect(lb_media, &QListWidget::currentRowChanged, this, [this] {
    if (!FFillingLists)
      lb_mediaClick();
  });
  connect(lb_media, &QListWidget::itemClicked, this, [this] {
    if (!FFillingLists && lb_media->currentRow() == FMediaRowAtPress)
      lb_mediaClick();
  });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TF_WebCamPhoto::ScrollBar1Change);
  connect(C_Reverse, &QCheckBox::toggled, Image1, &PreviewImage::SetMirrored);
  connect(B_Copy, &QPushButton::clicked, this, &TF_WebCamPhoto::B_CopyClick);
  connect(B_Save, &QPushButton::clicked, this, &TF_WebCamPhoto::B_SaveClick);
  connect(B_Clear, &QPushButton::clicked, this, &TF_WebCamPhoto::B_ClearClick);
}

bool TF_WebCamPhoto::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Panel3 && event->type() == QEvent::Resize) {
    for (QPushButton *b : {B_Save, B_Copy, B_Clear})
      b->move(Panel3->width() - b->property("anchorRight").toInt() - b->width(), b->y());
  } else if (event->type() == QEvent::MouseButtonPress) {
    // Remember the chosen row before the press changes it (see the itemClicked handlers).
    if (watched == lb_video->viewport())
      FVideoRowAtPress = lb_video->currentRow();
    else if (watched == lb_media->viewport())
      FMediaRowAtPress = lb_media->currentRow();
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- settings

QString TF_WebCamPhoto::AppDataFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty())
    folder = QDir::homePath() + QStringLiteral("/.config");
  while (folder.size() > 1 && folder.endsWith(u'/'))
    folder.chop(1);
  return folder;
}

QString TF_WebCamPhoto::SettingsFileName() {
  return AppDataFolder() + QStringLiteral("/RuvWebCamQR.ini");
}

void TF_WebCamPhoto::LoadSettings() {
  const IniFile ini(SettingsFileName());
  IniData.cam = ini.ReadString(kSection, QStringLiteral("cam"), QString());
  IniData.media = ini.ReadString(kSection, QStringLiteral("media"), QString());
  IniData.pre = ini.ReadInteger(kSection, QStringLiteral("pre"), 60);
  IniData.reverse = ini.ReadBool(kSection, QStringLiteral("reverse"), false);
}

void TF_WebCamPhoto::SaveSettings() {
  const QListWidgetItem *cam = lb_video->currentItem();
  const QListWidgetItem *media = lb_media->currentItem();
  IniData.cam = cam != nullptr ? cam->text() : QString();
  IniData.media = media != nullptr ? media->text() : QString();
  IniData.pre = ScrollBar1->value();
  IniData.reverse = C_Reverse->isChecked();

  QDir().mkpath(AppDataFolder());
  IniFile ini(SettingsFileName());
  ini.WriteString(kSection, QStringLiteral("cam"), IniData.cam);
  ini.WriteString(kSection, QStringLiteral("media"), IniData.media);
  ini.WriteInteger(kSection, QStringLiteral("pre"), IniData.pre);
  ini.WriteBool(kSection, QStringLiteral("reverse"), IniData.reverse);
  const QString error = ini.UpdateFile();
  if (!error.isEmpty())
    qWarning("ruvwebcamqr: the settings could not be written to %s: %s",
             qUtf8Printable(SettingsFileName()), qUtf8Printable(error));
}

// ------------------------------------------------------- cameras and media

void TF_WebCamPhoto::Timer_FirstTimer() {
  Timer_First->stop();
  ListCameras();
}

void TF_WebCamPhoto::ListCameras() {
  if (!VideoDevices.Refresh())
    StatusBar1->showMessage(QString::fromStdString(VideoDevices.LastError()));
  FFillingLists = true;
  lb_video->clear();
  lb_video2.clear();
  for (int i = 0; i < VideoDevices.Count(); ++i) {
    const std::string name = VideoDevices.FriendlyName(i);
    if (capture::TDeviceEnumerator::IsHiddenDeviceName(name))
      continue;
    lb_video->addItem(QString::fromStdString(name));
    lb_video->item(lb_video->count() - 1)->setSizeHint(QSize(0, 18)); // item height 18
    lb_video2.append(QString::number(i));
  }
  if (lb_video->count() == 0) {
    lb_video->setCurrentRow(-1);
    FFillingLists = false;
    return;
  }
  const QList<QListWidgetItem *> same = lb_video->findItems(IniData.cam, Qt::MatchExactly);
  lb_video->setCurrentRow(same.isEmpty() ? 0 : lb_video->row(same.front()));
  FFillingLists = false;
  ListMediaTypes();
  StartCapture();
}

void TF_WebCamPhoto::ListMediaTypes() {
  const int row = lb_video->currentRow();
  FFillingLists = true;
  if (row < 0) {
    lb_media->clear();
    VideoMediaTypes.Clear();
    FFillingLists = false;
    return;
  }
  // The graph is rebuilt for the new choice by StartCapture.
  FilterGraph1.Clear();
  VideoMediaTypes.Fill(VideoDevices.Device(lb_video2.value(row).toInt()));
  lb_media->clear();
  for (int i = 0; i < VideoMediaTypes.Count(); ++i)
    lb_media->addItem(QString::fromStdString(VideoMediaTypes.Description(i)));
  if (lb_media->count() == 0) {
    lb_media->setCurrentRow(-1);
  } else {
    const QList<QListWidgetItem *> same = lb_media->findItems(IniData.media, Qt::MatchExactly);
    lb_media->setCurrentRow(same.isEmpty() ? 0 : lb_media->row(same.front()));
  }
  FFillingLists = false;
}

void TF_WebCamPhoto::StartCapture() {
  FilterGraph1.Clear();
  const int cam = lb_video->currentRow();
  const int media = lb_media->currentRow();
  if (cam < 0 || media < 0)
    return;
  const capture::TMediaType &type = VideoMediaTypes.Item(media);
  w = type.Width;
  h = type.Height;
  ScrollBar1Change();
  FilterGraph1.Start(VideoDevices.Device(lb_video2.value(cam).toInt()), type);
}

void TF_WebCamPhoto::lb_videoClick() {
  ListMediaTypes();
  StartCapture();
}

void TF_WebCamPhoto::lb_mediaClick() {
  StartCapture();
}

// ------------------------------------------------------------------ preview

void TF_WebCamPhoto::ScrollBar1Change() {
  const TPreviewSize size = PreviewSize(w, h, ScrollBar1->value());
  Image1->resize(size.width, size.height);
  FImageHost->resize(Image1->size());
}

TBitmap TF_WebCamPhoto::GrabFrame() {
  TBitmap frame;
  if (FilterGraph1.State() == capture::TGraphState::gsPlaying)
    FilterGraph1.Grab(frame, std::chrono::milliseconds(0));
  return frame;
}

void TF_WebCamPhoto::Timer_GrabberTimer() {
  const auto now = std::chrono::steady_clock::now();
  if (FilterGraph1.State() != capture::TGraphState::gsPlaying) {
    FLastPreviewTick = {};
    return;
  }
  if (FLastPreviewTick != std::chrono::steady_clock::time_point{})
    qCDebug(lcTiming, "preview-tick %.3f", MillisecondsBetween(FLastPreviewTick, now));
  FLastPreviewTick = now;

  Timer_Grabber->stop();
  try {
    TBitmap frame;
    FilterGraph1.Grab(frame, std::chrono::milliseconds(0));
    if (!frame.Empty()) {
      if (frame.PixelFormat() != TPixelFormat::pf24bit)
        frame.SetPixelFormat(TPixelFormat::pf24bit);
      const TScanSquare square = CentreSquare(frame.Width(), frame.Height());
      {
        // The square goes straight onto the grabbed pixels: no further copy.
        QImage view = WrapBitmap(frame);
        QPainter painter(&view);
        QPen pen(Qt::red);
        pen.setWidth(4);
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            QRect(QPoint(square.left, square.top),
                  QPoint(square.left + square.side - 1, square.top + square.side - 1)));
      }
      Image1->SetMirrored(C_Reverse->isChecked());
      Image1->SetFrame(std::move(frame));
    }
  } catch (const std::exception &e) {
    // The preview stops until the program is restarted; say why.
    StatusBar1->showMessage(QString::fromUtf8(e.what()));
    return;
  }
  Timer_Grabber->start();
}

// ------------------------------------------------------------- scan cycle

void TF_WebCamPhoto::Timer_CheckBarcodeTimer() {
  if (FShutDown || FilterGraph1.State() != capture::TGraphState::gsPlaying)
    return;
  // At most one worker per core at a time: a slow machine skips ticks instead
  // of piling up threads.
  FScans.TryStart([gate = FGate, window = this] {
    // `window` is used only inside steps the gate runs on the main thread
    // while the window is alive.
    TBitmap bmp;
    std::chrono::steady_clock::time_point grabbedAt;
    if (!gate->Call([&] {
          bmp = window->GrabFrame();
          grabbedAt = std::chrono::steady_clock::now();
        }))
      return;
    if (bmp.Empty())
      return;
    const std::string text = ScanCentreSquare(bmp);
    if (text.empty())
      return;
    const QString result = QString::fromStdString(text);
    gate->Call([&] { window->RecordResult(result, grabbedAt); });
  });
}

void TF_WebCamPhoto::RecordResult(const QString &text,
                                  std::chrono::steady_clock::time_point grabbedAt) {
  // Comparison and appending happen in this one main-thread step, so workers
  // finishing close together cannot both add the same text.
  const bool repeat = !qr_list.isEmpty() && qr_list.back() == text;
  if (repeat)
    ShowAlreadyRead();
  else
    AddResultRow(text);
  qCDebug(lcTiming, "scan-%s %.3f", repeat ? "repeat" : "row",
          MillisecondsBetween(grabbedAt, std::chrono::steady_clock::now()));
}

void TF_WebCamPhoto::ShowNotice(const QString &text) {
  StatusBar1->showMessage(text);
  Timer_statusbar->stop();
  Timer_statusbar->start();
}

void TF_WebCamPhoto::ShowAlreadyRead() {
  ShowNotice(kAlreadyRead);
}

void TF_WebCamPhoto::AddResultRow(const QString &text) {
  qr_list.append(text);
  const int row = static_cast<int>(qr_list.size()) - 1;
  const int top = kRowPitch * row; // content coordinates of SB_Data

  auto button = std::make_unique<QPushButton>(QString::fromUtf8("コピー"), FRowsHost);
  button->setGeometry(0, top, 40, 20);
  button->setProperty("tag", row);
  connect(button.get(), &QPushButton::clicked, this, &TF_WebCamPhoto::RowButtonClick);
  auto label = std::make_unique<QLabel>(FRowsHost);
  label->setObjectName(QStringLiteral("MyLabel") + QString::number(row));
  label->setTextFormat(Qt::PlainText); // decoded text is shown as it is, never as markup
  label->setText(text);
  label->move(40, top);
  label->adjustSize();
  FRowsHost->resize(std::max(FRowsHost->width(), label->x() + label->width()),
                    std::max(top + kRowPitch, label->y() + label->height()));
  button->show();
  label->show();
  FRowControls.push_back(std::move(button));
  FRowControls.push_back(std::move(label));

  QGuiApplication::clipboard()->setText(text);
  QScrollBar *bar = SB_Data->verticalScrollBar();
  bar->setMaximum(std::max(0, FRowsHost->height() - SB_Data->viewport()->height()));
  bar->setValue(bar->value() + kRowPitch);
  ShowNotice(kSavedToClipboard);
  QApplication::beep();
}

void TF_WebCamPhoto::Timer_statusbarTimer() {
  Timer_statusbar->stop();
  StatusBar1->clearMessage();
}

// ------------------------------------------------------------ list buttons

void TF_WebCamPhoto::B_CopyClick() {
  if (qr_list.isEmpty())
    return;
  QGuiApplication::clipboard()->setText(ResultListText(qr_list));
  StatusBar1->showMessage(kCopiedAll);
}

void TF_WebCamPhoto::B_SaveClick() {
  if (qr_list.isEmpty())
    return;
  if (!FSaveFileName.isEmpty()) {
    const QFileInfo last(FSaveFileName);
    SaveDialog1->setDirectory(last.absolutePath());
    SaveDialog1->selectFile(last.fileName());
  }
  if (SaveDialog1->exec() != QDialog::Accepted)
    return;
  const QStringList chosen = SaveDialog1->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty())
    return;
  FSaveFileName = chosen.front();
  const QString error = SaveResultList(FSaveFileName, qr_list);
  if (!error.isEmpty())
    QMessageBox::critical(this, windowTitle(),
                          QString::fromUtf8("ファイルに保存できませんでした。\n%1\n%2")
                              .arg(QDir::toNativeSeparators(FSaveFileName), error));
}

void TF_WebCamPhoto::B_ClearClick() {
  while (!FRowControls.empty())
    FRowControls.pop_back(); // last to first
  FRowsHost->resize(0, 0);
  qr_list.clear();
}

void TF_WebCamPhoto::RowButtonClick() {
  const auto *button = qobject_cast<QPushButton *>(sender());
  if (button == nullptr)
    return;
  const QString name = QStringLiteral("MyLabel") + QString::number(button->property("tag").toInt());
  if (const auto *label = findChild<QLabel *>(name))
    QGuiApplication::clipboard()->setText(label->text());
}

// ---------------------------------------------------------------- shutdown

void TF_WebCamPhoto::CloseRequested() {
  for (QWidget *modal = QApplication::activeModalWidget(); modal != nullptr && modal != this;
       modal = QApplication::activeModalWidget()) {
    if (!modal->close())
      break;
  }
  // Closed from the event loop, once the dialogs' own loops have returned.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TF_WebCamPhoto::closeEvent(QCloseEvent *event) {
  ShutDown();
  event->accept();
}

void TF_WebCamPhoto::ShutDown() {
  if (FShutDown)
    return;
  FShutDown = true;
  for (QTimer *t : {Timer_First, Timer_CheckBarcode, Timer_Grabber, Timer_statusbar})
    t->stop();
  // Release workers waiting for the main thread, then wait for the rest: they
  // can no longer reach the window, so this cannot deadlock.
  FGate->Close();
  FScans.JoinAll();
  SaveSettings();
  FilterGraph1.Clear();
}

} // namespace ruvqr::app
