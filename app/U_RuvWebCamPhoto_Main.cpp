#include "U_RuvWebCamPhoto_Main.h"

#include "DeviceListerPath.h"
#include "GS1/GS1Metadata.h"
#include "PictureInput.h"
#include "ReadResult.h"
#include "ResultListFile.h"
#include "ScanGeometry.h"
#include "ScanSquareOutline.h"
#include "ScanWorker.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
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

using texts::Text;

constexpr int kRowPitch = 22;
// How often the device monitor's and the beep's messages are read.
constexpr int kBusPollInterval = 100;
constexpr int kDesignWidth = 784;
constexpr int kDesignHeight = 562;

double MillisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program writes only its settings file, the lists the user saves and
// the clipboard. Qt's own settings (the file dialog keeps its history and
// view in QtProject.conf) are sent to a place that can never hold a file, so
// they are read as empty and never written. The program itself uses no
// QSettings.
void KeepQtSettingsOffDisk() {
  const QString nowhere = QStringLiteral("/dev/null");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
}

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SettingsProblemText(const TSettingsLoad &load) {
  const QString file = QDir::toNativeSeparators(SettingsFileName());
  switch (load.problem) {
  case TSettingsProblem::None:
    return QString();
  case TSettingsProblem::Unreadable:
    return Text(texts::kSettingsUnreadable).arg(file);
  case TSettingsProblem::TooLarge:
    return Text(texts::kSettingsTooLarge).arg(file);
  case TSettingsProblem::NotText:
    return Text(texts::kSettingsNotText).arg(file);
  case TSettingsProblem::NoSection:
    return Text(texts::kSettingsNoSection).arg(file);
  case TSettingsProblem::RepeatedKey:
    return Text(texts::kSettingsRepeatedKey).arg(file, load.key);
  case TSettingsProblem::FolderNotWritable:
    return Text(texts::kSettingsFolderNotWritable).arg(QDir::toNativeSeparators(AppDataFolder()));
  }
  return QString();
}

QString CaptureFailureText(const capture::TCaptureFailure &failure) {
  using capture::TCaptureErrorKind;
  const QString camera = QString::fromStdString(failure.Device);
  switch (failure.Kind) {
  case TCaptureErrorKind::None:
    return QString();
  case TCaptureErrorKind::GStreamerUnusable:
    return Text(texts::kGStreamerUnusable);
  case TCaptureErrorKind::NothingSelected:
    return Text(texts::kNothingSelected);
  case TCaptureErrorKind::MissingElement:
    if (failure.Element.empty())
      return Text(texts::kMissingPlugin).arg(camera);
    return Text(texts::kMissingElement)
        .arg(QString::fromStdString(failure.Element),
             QString::fromStdString(failure.Package.empty() ? "gstreamer1.0-plugins-base"
                                                            : failure.Package));
  case TCaptureErrorKind::CannotOpen:
    return Text(texts::kCannotOpen).arg(camera);
  case TCaptureErrorKind::MediaTypeRefused:
    return Text(texts::kMediaTypeRefused).arg(camera);
  case TCaptureErrorKind::DeviceBusy:
    return Text(texts::kDeviceBusy).arg(camera);
  case TCaptureErrorKind::DeviceFailed:
    return Text(texts::kDeviceFailed).arg(camera);
  case TCaptureErrorKind::StreamEnded:
    return Text(texts::kStreamEnded).arg(camera);
  }
  return QString();
}

// A Wayland desktop: the wayland platform, or a Wayland session without an
// X server (another platform plugin, such as eglfs, on it).
bool WaylandDesktop() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QStringLiteral("wayland")))
    return true;
  if (platform == QStringLiteral("xcb") || platform == QStringLiteral("offscreen") ||
      platform == QStringLiteral("minimal"))
    return false;
  return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("DISPLAY");
}

// The screen as the platform offers it: X11 through ximagesrc, Wayland
// through the ScreenCast portal once chosen; none on other platforms
// (offscreen, for one).
capture::TScreenSource ScreenSourceForPlatform() {
  capture::TScreenSource screen;
  const QString platform = QGuiApplication::platformName();
  if (platform == QStringLiteral("xcb"))
    screen.Kind = capture::TScreenKind::X11;
  else if (WaylandDesktop())
    screen.Kind = capture::TScreenKind::Wayland;
  const QScreen *primary = QGuiApplication::primaryScreen();
  if (screen.Kind == capture::TScreenKind::None || primary == nullptr)
    return {};
  const QSize size = primary->virtualGeometry().size() * primary->devicePixelRatio();
  screen.Name = Text(texts::kScreen).toStdString();
  screen.Width = size.width();
  screen.Height = size.height();
  return screen;
}

} // namespace

TF_WebCamPhoto::TF_WebCamPhoto(QWidget *parent)
    : QMainWindow(parent), FGate(TMainThreadGate::Create(this)),
      FScans(TScanScheduler::DefaultLimit()) {
  KeepQtSettingsOffDisk();
  BuildForm();
  VideoDevices.SetListerPath(DeviceListerPath());
  FScreen = ScreenSourceForPlatform();
  VideoDevices.SetScreen(FScreen);

  // Pictures pasted or dropped are scanned once as a whole.
  setAcceptDrops(true);
  auto *paste = MakeChild<QShortcut>(this, QKeySequence(QKeySequence::Paste));
  paste->setContext(Qt::WindowShortcut);
  connect(paste, &QShortcut::activated, this, &TF_WebCamPhoto::PasteClick);

  FilterGraph1.SetOnError([this](const std::string &) {
    // The graph has stopped; choosing the camera again restarts it.
    CaptureFailed(FilterGraph1.LastFailure());
  });

  // Start-up: the settings, then the controls they set.
  LoadSettings();
  C_Reverse->setChecked(IniData.reverse);
  C_Multi->setChecked(IniData.multi);
  ScrollBar1->setValue(std::clamp(IniData.pre, 30, 100));
  Image1->SetMirrored(IniData.reverse);
  FRememberedCam = IniData.cam;
  FRememberedMedia = IniData.media;

  Timer_First->start();
  Timer_CheckBarcode->start();
  Timer_Grabber->start();
  FBusPoll->start();
}

TF_WebCamPhoto::~TF_WebCamPhoto() {
  ShutDown();
  // The controls outlive this class's members (QWidget deletes them later);
  // a scroll bar changing while they go must not reach ShowVisibleRows.
  SB_Data->verticalScrollBar()->disconnect(this);
}

void TF_WebCamPhoto::BuildForm() {
  setObjectName(QStringLiteral("F_WebCamPhoto"));
  setWindowTitle(Text(texts::kWindowTitle));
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
  Panel1 = listPanel("Panel1", 10, 8, "Label1", Text(texts::kLabel1), "lb_video", Label1, lb_video);
  Panel1->setFixedWidth(183);
  topLayout->addWidget(Panel1);
  Panel2 = listPanel("Panel2", 10, 6, "Label2", Text(texts::kLabel2), "lb_media", Label2, lb_media);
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
  Label5 = Named(MakeChild<QLabel>(Panel3, Text(texts::kLabel5)), "Label5");
  Label5->move(10, 5);
  Label3 = Named(MakeChild<QLabel>(Panel3, Text(texts::kLabel3)), "Label3");
  Label3->move(71, 5);
  ScrollBar1 = Named(MakeChild<QScrollBar>(Panel3, Qt::Horizontal), "ScrollBar1");
  ScrollBar1->setGeometry(108, 5, 146, 24);
  ScrollBar1->setRange(30, 100);
  ScrollBar1->setValue(60);
  ScrollBar1->setSingleStep(5);
  ScrollBar1->setPageStep(10);
  Label4 = Named(MakeChild<QLabel>(Panel3, Text(texts::kLabel4)), "Label4");
  Label4->move(260, 5);
  C_Reverse = Named(MakeChild<QCheckBox>(Panel3, Text(texts::kReverse)), "C_Reverse");
  C_Reverse->move(312, 5);
  C_Reverse->adjustSize();
  C_Multi = Named(MakeChild<QCheckBox>(Panel3, Text(texts::kMulti)), "C_Multi");
  C_Multi->move(C_Reverse->x() + C_Reverse->width() + 12, 5);
  C_Multi->adjustSize();
  B_Save = Named(MakeChild<QPushButton>(Panel3, Text(texts::kSave)), "B_Save");
  B_Save->setGeometry(501, 4, 124, 25);
  B_Copy = Named(MakeChild<QPushButton>(Panel3, Text(texts::kCopy)), "B_Copy");
  B_Copy->setGeometry(631, 5, 75, 25);
  B_Clear = Named(MakeChild<QPushButton>(Panel3, Text(texts::kClear)), "B_Clear");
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
  Image1 = Named(MakeChild<TPreviewImage>(FImageHost), "Image1");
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
  // Scrolling, and a view that grows or shrinks, brings other rows into view.
  connect(SB_Data->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &TF_WebCamPhoto::ShowVisibleRows);
  connect(SB_Data->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          &TF_WebCamPhoto::ShowVisibleRows);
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
  FBusPoll = MakeChild<QTimer>(this);
  FBusPoll->setInterval(kBusPollInterval);
  connect(FBusPoll, &QTimer::timeout, this, &TF_WebCamPhoto::PollBuses);

  SaveDialog1 = Named(MakeChild<QFileDialog>(this), "SaveDialog1");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog1->setNameFilter(QStringLiteral("*.txt"));
  SaveDialog1->setSizeGripEnabled(true);
  // Qt's own dialog: its texts follow the Japanese translation, and it
  // writes nothing (a desktop's native dialog may keep a recent-files list).
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);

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
  // The chosen row always shows as chosen (Ctrl+click or Ctrl+Space would
  // otherwise unselect it while it stays the current row).
  for (QListWidget *list : {lb_video, lb_media}) {
    connect(list, &QListWidget::itemSelectionChanged, list, [list] {
      if (QListWidgetItem *current = list->currentItem();
          current != nullptr && !current->isSelected())
        current->setSelected(true);
    });
  }
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TF_WebCamPhoto::ScrollBar1Change);
  connect(C_Reverse, &QCheckBox::toggled, Image1, &TPreviewImage::SetMirrored);
  connect(B_Copy, &QPushButton::clicked, this, &TF_WebCamPhoto::B_CopyClick);
  connect(B_Save, &QPushButton::clicked, this, &TF_WebCamPhoto::B_SaveClick);
  connect(B_Clear, &QPushButton::clicked, this, &TF_WebCamPhoto::B_ClearClick);
}

bool TF_WebCamPhoto::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Panel3 && event->type() == QEvent::Resize) {
    for (QPushButton *b : {B_Save, B_Copy, B_Clear})
      b->move(Panel3->width() - b->property("anchorRight").toInt() - b->width(), b->y());
  } else if (watched == lb_video->viewport() || watched == lb_media->viewport()) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // Only the left button chooses a camera or a media type.
      const auto *mouse = static_cast<QMouseEvent *>(event);
      const bool left =
          event->type() == QEvent::MouseMove
              ? (mouse->buttons() & Qt::LeftButton) != 0 || mouse->buttons() == Qt::NoButton
              : mouse->button() == Qt::LeftButton;
      if (!left)
        return true;
      // Remember the chosen row before the press changes it (see the itemClicked handlers).
      if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lb_video->viewport())
          FVideoRowAtPress = lb_video->currentRow();
        else
          FMediaRowAtPress = lb_media->currentRow();
      }
      break;
    }
    case QEvent::ContextMenu:
      return true;
    default:
      break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- settings

void TF_WebCamPhoto::LoadSettings() {
  const TSettingsLoad load = ruvqr::app::LoadSettings(SettingsFileName());
  IniData = load.data;
  FDiscardSettings = load.discard;
  FSettingsNotice = SettingsProblemText(load);
  if (!FSettingsNotice.isEmpty())
    qWarning("ruvwebcamqr: %s", qUtf8Printable(FSettingsNotice));
}

void TF_WebCamPhoto::SaveSettings() {
  const QListWidgetItem *cam = lb_video->currentItem();
  const QListWidgetItem *media = lb_media->currentItem();
  IniData.cam = cam != nullptr ? cam->text() : QString();
  IniData.media = media != nullptr ? media->text() : QString();
  IniData.pre = ScrollBar1->value();
  IniData.reverse = C_Reverse->isChecked();
  IniData.multi = C_Multi->isChecked();
  FSettingsSaveError = ruvqr::app::SaveSettings(SettingsFileName(), IniData, FDiscardSettings);
  if (!FSettingsSaveError.isEmpty())
    qWarning("ruvwebcamqr: the settings could not be written to %s: %s",
             qUtf8Printable(SettingsFileName()), qUtf8Printable(FSettingsSaveError));
}

// ------------------------------------------------------- cameras and media

void TF_WebCamPhoto::Timer_FirstTimer() {
  Timer_First->stop();
  // Cameras plugged in or out from now on are reported by the device monitor.
  if (!VideoDevices.StartWatching())
    qWarning("ruvwebcamqr: cameras plugged in later will not be noticed: %s",
             VideoDevices.LastError().c_str());
  ListCameras();
  if (!FSettingsNotice.isEmpty())
    ShowStayingNotice(FSettingsNotice, false);
}

void TF_WebCamPhoto::FillCameraList() {
  if (!VideoDevices.Refresh())
    ShowStayingNotice(Text(texts::kGStreamerUnusable), true);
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
  lb_video->setCurrentRow(-1);
  FFillingLists = false;
}

void TF_WebCamPhoto::ListCameras() {
  FillCameraList();
  if (lb_video->count() == 0) {
    ShowCameraHint();
    if (VideoDevices.LastError().empty())
      ShowStayingNotice(Text(texts::kNoCamera), true);
    return;
  }
  // The remembered source, else the first camera: the screen is captured
  // only when the user chose it.
  const int remembered = CameraRow(IniData.cam);
  const int row = remembered >= 0 ? remembered : FirstCameraRow();
  FFillingLists = true;
  lb_video->setCurrentRow(row);
  FFillingLists = false;
  if (row < 0) {
    // Only the screen: it waits to be chosen.
    ShowCameraHint();
    ShowStayingNotice(Text(texts::kNoCamera), true);
    return;
  }
  ListMediaTypes();
  StartCapture();
}

int TF_WebCamPhoto::CameraRow(const QString &name) const {
  if (name.isEmpty())
    return -1;
  const QList<QListWidgetItem *> same = lb_video->findItems(name, Qt::MatchExactly);
  if (!same.isEmpty())
    return lb_video->row(same.front());
  const std::string wanted = name.toStdString();
  for (int row = 0; row < lb_video->count(); ++row)
    if (VideoDevices.Device(lb_video2.value(row).toInt()).KnownAs(wanted))
      return row;
  return -1;
}

int TF_WebCamPhoto::FirstCameraRow() const {
  for (int row = 0; row < lb_video->count(); ++row)
    if (!VideoDevices.Device(lb_video2.value(row).toInt()).IsScreen())
      return row;
  return -1;
}

void TF_WebCamPhoto::CamerasChanged() {
  QStringList before;
  for (int row = 0; row < lb_video->count(); ++row)
    before.append(lb_video->item(row)->text());
  const QListWidgetItem *chosenItem = lb_video->currentItem();
  const QString chosen = chosenItem != nullptr ? chosenItem->text() : QString();
  const bool capturing = FilterGraph1.State() == capture::TGraphState::gsPlaying;

  FillCameraList();
  const auto rowOf = [this](const QString &name) { return CameraRow(name); };
  const auto choose = [this](int row) {
    FFillingLists = true;
    lb_video->setCurrentRow(row);
    FFillingLists = false;
  };

  // The camera the graph was started on: still there, or unplugged?
  if (FCaptureDevice.Valid()) {
    int inUse = -1;
    for (int row = 0; row < lb_video->count() && inUse < 0; ++row)
      if (VideoDevices.Device(lb_video2.value(row).toInt()).Identity() == FCaptureDevice.Identity())
        inUse = row;
    if (inUse >= 0) {
      choose(inUse);
      return;
    }
    const QString gone = QString::fromStdString(FCaptureDevice.FriendlyName());
    // Unplugged and plugged in again between two listings: the same camera
    // under a new address starts again at once.
    if (const int again = rowOf(gone); again >= 0) {
      choose(again);
      ListMediaTypesPreferring(FRememberedMedia);
      StartCapture();
      return;
    }
    FCaptureDevice = capture::TVideoDevice();
    FilterGraph1.Clear();
    FFillingLists = true;
    lb_media->clear();
    FFillingLists = false;
    VideoMediaTypes.Clear();
    Image1->Clear();
    Image1->SetHint(Text(texts::kCameraUnpluggedHint).arg(gone));
    ShowStayingNotice(Text(texts::kCameraUnplugged).arg(gone), true);
    return;
  }

  // Nothing captures: the remembered camera, newly plugged in, starts.
  const int remembered = FRememberedCam.isEmpty() ? -1 : rowOf(FRememberedCam);
  const bool rememberedWasListed =
      std::any_of(before.begin(), before.end(), [&](const QString &name) {
        return name == FRememberedCam ||
               (remembered >= 0 && VideoDevices.Device(lb_video2.value(remembered).toInt())
                                       .KnownAs(name.toStdString()));
      });
  if (!capturing && remembered >= 0 && !rememberedWasListed) {
    choose(remembered);
    ListMediaTypesPreferring(FRememberedMedia);
    StartCapture();
    return;
  }
  // Otherwise the chosen row stays chosen while its camera is there.
  const int still = chosen.isEmpty() ? -1 : rowOf(chosen);
  choose(still);
  if (still < 0 && !chosen.isEmpty()) {
    FFillingLists = true;
    lb_media->clear();
    FFillingLists = false;
    VideoMediaTypes.Clear();
  }
  if (!capturing)
    ShowCameraHint();
}

void TF_WebCamPhoto::ShowCameraHint() {
  if (FirstCameraRow() < 0 && lb_video->currentRow() < 0) {
    Image1->Clear();
    Image1->SetHint(Text(texts::kNoCameraHint));
  } else if (Image1->Hint() == Text(texts::kNoCameraHint)) {
    Image1->SetHint(QString());
  }
}

void TF_WebCamPhoto::ListMediaTypes() {
  ListMediaTypesPreferring(IniData.media);
}

void TF_WebCamPhoto::ListMediaTypesPreferring(const QString &media) {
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
    const QList<QListWidgetItem *> same = lb_media->findItems(media, Qt::MatchExactly);
    lb_media->setCurrentRow(same.isEmpty() ? 0 : lb_media->row(same.front()));
  }
  FFillingLists = false;
}

void TF_WebCamPhoto::StartCapture() {
  FilterGraph1.Clear();
  FCaptureDevice = capture::TVideoDevice();
  const int cam = lb_video->currentRow();
  const int media = lb_media->currentRow();
  if (cam < 0 || media < 0)
    return;
  const capture::TMediaType &type = VideoMediaTypes.Item(media);
  w = type.Width;
  h = type.Height;
  ScrollBar1Change();
  capture::TVideoDevice device = VideoDevices.Device(lb_video2.value(cam).toInt());
  if (!device.IsScreen()) {
    EndScreenCast();
  } else if (FScreen.Kind == capture::TScreenKind::Wayland) {
    // The portal shares the screen; until it has, nothing is captured.
    if (!FPortalScreen.Valid()) {
      if (FScreenCast == nullptr) {
        FScreenCast = MakeChild<TScreenCastPortal>(this, QDBusConnection::sessionBus(),
                                                    TScreenCastLimits{});
        connect(FScreenCast, &TScreenCastPortal::Ready, this, &TF_WebCamPhoto::ScreenCastReady);
        connect(FScreenCast, &TScreenCastPortal::Failed, this, &TF_WebCamPhoto::ScreenCastFailed);
      }
      if (!FScreenCast->Busy()) {
        ShowStayingNotice(Text(texts::kScreenPortalAsking), false);
        FScreenCast->Request();
      }
      return;
    }
    device = FPortalScreen;
  }
  FCaptureDevice = device;
  FRememberedCam = lb_video->item(cam)->text();
  FRememberedMedia = lb_media->item(media)->text();
  if (Image1->Hint() != QString())
    Image1->SetHint(QString());
  // A preview stopped by an error starts again with the new capture.
  if (!FShutDown && !Timer_Grabber->isActive())
    Timer_Grabber->start();
  FilterGraph1.Start(device, type);
}

void TF_WebCamPhoto::ScreenCastReady(const TScreenCastStream &stream) {
  // The device keeps a descriptor of its own; the stream's goes with it.
  const int fd = fcntl(stream.Remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
  GstDevice *device =
      fd < 0 ? nullptr : capture::NewPortalScreenDevice(FScreen, fd, stream.Node);
  if (device == nullptr) {
    ScreenCastFailed(TScreenCastFailure::NoStream, QStringLiteral("no device"));
    return;
  }
  gst_object_ref_sink(device);
  FPortalScreen = capture::TVideoDevice(device);
  gst_object_unref(device);
  StatusBar1->clearMessage();
  // Only while the screen is still the choice.
  const int cam = lb_video->currentRow();
  if (cam >= 0 && VideoDevices.Device(lb_video2.value(cam).toInt()).IsScreen())
    StartCapture();
  else
    EndScreenCast();
}

void TF_WebCamPhoto::ScreenCastFailed(TScreenCastFailure failure, const QString &detail) {
  if (!detail.isEmpty())
    qWarning("ruvwebcamqr: screen cast: %s", qUtf8Printable(detail));
  FPortalScreen = capture::TVideoDevice();
  const char *text = texts::kScreenPortalRefused;
  switch (failure) {
  case TScreenCastFailure::NoPortal:
    text = texts::kScreenPortalMissing;
    break;
  case TScreenCastFailure::Cancelled:
    text = texts::kScreenPortalCancelled;
    break;
  case TScreenCastFailure::Refused:
    text = texts::kScreenPortalRefused;
    break;
  case TScreenCastFailure::TimedOut:
    text = texts::kScreenPortalTimedOut;
    break;
  case TScreenCastFailure::NoStream:
    text = texts::kScreenPortalNoStream;
    break;
  }
  ShowStayingNotice(Text(text), false);
}

void TF_WebCamPhoto::EndScreenCast() {
  FPortalScreen = capture::TVideoDevice();
  if (FScreenCast != nullptr)
    FScreenCast->Close();
}

void TF_WebCamPhoto::lb_videoClick() {
  ListMediaTypes();
  StartCapture();
}

void TF_WebCamPhoto::lb_mediaClick() {
  StartCapture();
}

void TF_WebCamPhoto::PollBuses() {
  if (VideoDevices.PollChanges())
    CamerasChanged();
  if (FBeep.Poll()) {
    // The tone failed: the fallback beep instead.
    ++FFallbackBeeps;
    QApplication::beep();
  }
}

void TF_WebCamPhoto::CaptureFailed(const capture::TCaptureFailure &failure) {
  qWarning("ruvwebcamqr: %s", FilterGraph1.LastError().c_str());
  ShowStayingNotice(CaptureFailureText(failure), true);
  // A shared screen that failed (the desktop ended the sharing, for one) is
  // asked for again when the screen is chosen next.
  if (FCaptureDevice.IsScreen())
    EndScreenCast();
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
      // The screen is scanned whole: no square to mark.
      if (!FCaptureDevice.IsScreen())
        DrawScanSquare(frame);
      Image1->SetMirrored(C_Reverse->isChecked());
      Image1->SetFrame(std::move(frame));
      // Frames come again: a capture problem's notice has had its day.
      if (FNoticeUntilCapture) {
        FNoticeUntilCapture = false;
        StatusBar1->clearMessage();
      }
    }
  } catch (const std::exception &e) {
    // The preview stops until a camera or media type is chosen again.
    qWarning("ruvwebcamqr: the preview stopped: %s", e.what());
    ShowStayingNotice(Text(texts::kPreviewFailed), false);
    return;
  }
  Timer_Grabber->start();
}

// ------------------------------------------------------------- scan cycle

void TF_WebCamPhoto::Timer_CheckBarcodeTimer() {
  if (FShutDown || FilterGraph1.State() != capture::TGraphState::gsPlaying)
    return;
  // At most one worker per core at a time: a slow machine skips ticks instead
  // of piling up threads. The window is reached only in steps the gate runs
  // on the main thread while the window is alive.
  // A scan's reading is recorded only while the capture its frame came from
  // still runs. When that capture ended while the scan was under way (camera
  // unplugged, another camera or media type chosen, an error), the window has
  // already said so; the late reading would replace that notice ("unplugged"
  // by "already read", which then times out) and put the rows and outlines of
  // a capture that is gone under the current preview.
  auto run = std::make_shared<std::uint64_t>(0);
  FScans.TryStart(TScanWorker(
      FGate,
      [this, run] {
        TBitmap frame = GrabFrame();
        *run = FilterGraph1.Run();
        return frame;
      },
      [this, run](const TScanReading &reading, std::chrono::steady_clock::time_point grabbedAt) {
        if (*run != FilterGraph1.Run()) {
          qCDebug(lcTiming, "scan-dropped (its capture has ended)");
          return;
        }
        RecordScan(reading, grabbedAt);
      },
      FCaptureDevice.IsScreen() ? TScanArea::WholeFrame : TScanArea::CentreSquare,
      // A code can be anywhere on the screen, and there may be several.
      C_Multi->isChecked() || FCaptureDevice.IsScreen()));
}

void TF_WebCamPhoto::RecordScan(const TScanReading &reading,
                                std::chrono::steady_clock::time_point grabbedAt) {
  const int rowsBefore = static_cast<int>(qr_list.size());
  // Comparison and appending happen in this one main-thread step, so workers
  // finishing close together cannot both add the same text.
  std::vector<QPolygonF> outlines;
  for (const TScannedSymbol &symbol : reading.symbols)
    if (!symbol.outline.isEmpty())
      outlines.push_back(symbol.outline);
  if (reading.several)
    RecordResults(reading.symbols);
  else if (!reading.symbols.empty())
    RecordResult(reading.symbols.front().text, reading.symbols.front().gs1Hri);
  // What was read, and where, in both modes.
  Image1->ShowOutlines(std::move(outlines), reading.frameSize);
  const bool added = static_cast<int>(qr_list.size()) > rowsBefore;
  qCDebug(lcTiming, "scan-%s %.3f", added ? "row" : "repeat",
          MillisecondsBetween(grabbedAt, std::chrono::steady_clock::now()));
}

void TF_WebCamPhoto::RecordResult(const QString &text, const QString &gs1Hri) {
  const bool repeat = !qr_list.isEmpty() && qr_list.back() == text;
  if (repeat)
    ShowAlreadyRead();
  else
    AddResultRow(text, gs1Hri);
  FNewTexts.Remember({text}, repeat ? QStringList() : QStringList{text});
}

void TF_WebCamPhoto::RecordResults(const std::vector<TScannedSymbol> &symbols) {
  QStringList texts;
  for (const TScannedSymbol &symbol : symbols)
    texts.append(symbol.text);
  const QStringList added =
      FNewTexts.NewTexts(texts, qr_list.isEmpty() ? QString() : qr_list.back());
  if (added.isEmpty()) {
    ShowAlreadyRead();
    return;
  }
  for (const QString &text : added) {
    const auto symbol = std::find_if(symbols.begin(), symbols.end(),
                                     [&](const TScannedSymbol &s) { return s.text == text; });
    AppendRow(text, symbol != symbols.end() ? symbol->gs1Hri : QString());
  }
  // One announcement for the scan: its new texts, one per line.
  AnnounceNewRows(added.join(u'\n'));
}

void TF_WebCamPhoto::ShowNotice(const QString &text) {
  FNoticeUntilCapture = false;
  StatusBar1->showMessage(text);
  Timer_statusbar->stop();
  Timer_statusbar->start();
}

void TF_WebCamPhoto::ShowStayingNotice(const QString &text, bool untilCaptureWorks) {
  Timer_statusbar->stop();
  FNoticeUntilCapture = untilCaptureWorks;
  StatusBar1->showMessage(text);
}

void TF_WebCamPhoto::ShowAlreadyRead() {
  ShowNotice(Text(texts::kAlreadyRead));
}

void TF_WebCamPhoto::Beep() {
  // A tone through the sound output sounds on every desktop;
  // QApplication::beep() is often silent, so it is only the fallback.
  if (!FBeep.Play()) {
    ++FFallbackBeeps;
    QApplication::beep();
  }
}

void TF_WebCamPhoto::AddResultRow(const QString &text, const QString &gs1Hri) {
  AppendRow(text, gs1Hri);
  AnnounceNewRows(text);
}

void TF_WebCamPhoto::AppendRow(const QString &text, const QString &gs1Hri) {
  qr_list.append(text);
  FRowToolTips.append(gs1Hri);
  const int row = static_cast<int>(qr_list.size()) - 1;
  const int top = kRowPitch * row; // content coordinates of SB_Data

  // The list is as large as if every row had its controls; the label's
  // size is measured, the controls come from ShowVisibleRows.
  if (!FRowMeasure) {
    FRowMeasure = std::make_unique<QLabel>();
    FRowMeasure->setTextFormat(Qt::PlainText);
  }
  FRowMeasure->setFont(FRowsHost->font());
  FRowMeasure->setText(text);
  const QSize label = FRowMeasure->sizeHint();
  FRowMeasure->clear();
  FRowsHost->resize(std::max(FRowsHost->width(), 40 + label.width()),
                    std::max(top + kRowPitch, top + label.height()));

  QScrollBar *bar = SB_Data->verticalScrollBar();
  bar->setMaximum(std::max(0, FRowsHost->height() - SB_Data->viewport()->height()));
  bar->setValue(bar->value() + kRowPitch);
  ShowVisibleRows();
}

void TF_WebCamPhoto::AnnounceNewRows(const QString &clipboardText) {
  QGuiApplication::clipboard()->setText(clipboardText);
  ShowNotice(Text(texts::kSavedToClipboard));
  Beep();
}

void TF_WebCamPhoto::ShowVisibleRows() {
  const int rows = static_cast<int>(qr_list.size());
  if (rows == 0)
    return;
  // Row i: button with tag i at (0, 22 i), label MyLabel<i> right of it.
  const int first =
      std::clamp(SB_Data->verticalScrollBar()->value() / kRowPitch, 0, rows - 1);
  const int inView = SB_Data->viewport()->height() / kRowPitch + 2;
  const std::size_t pairs = static_cast<std::size_t>(std::min(rows, inView));
  while (FRowControls.size() > 2 * pairs)
    FRowControls.pop_back();
  while (FRowControls.size() < 2 * pairs) {
    auto button = std::make_unique<QPushButton>(Text(texts::kRowCopy), FRowsHost);
    connect(button.get(), &QPushButton::clicked, this, &TF_WebCamPhoto::RowButtonClick);
    auto label = std::make_unique<QLabel>(FRowsHost);
    label->setTextFormat(Qt::PlainText); // decoded text is shown as it is, never as markup
    FRowControls.push_back(std::move(button));
    FRowControls.push_back(std::move(label));
  }
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    QWidget *button = FRowControls[2 * pair].get();
    auto *label = static_cast<QLabel *>(FRowControls[2 * pair + 1].get());
    const int row = first + static_cast<int>(pair);
    if (row >= rows) {
      // Past the last row (the view is scrolled to the end).
      button->hide();
      label->hide();
      label->setObjectName(QString());
      button->setProperty("tag", -1);
      continue;
    }
    const int top = kRowPitch * row;
    button->setGeometry(0, top, 40, 20);
    button->setProperty("tag", row);
    label->setObjectName(QStringLiteral("MyLabel") + QString::number(row));
    label->setText(qr_list.at(row));
    // GS1 data reads better as "(01)...(10)..."; the row still copies the text.
    const QString &toolTip = row < FRowToolTips.size() ? FRowToolTips.at(row) : QString();
    label->setToolTip(toolTip);
    button->setToolTip(toolTip);
    label->move(40, top);
    label->adjustSize();
    button->show();
    label->show();
  }
}

void TF_WebCamPhoto::Timer_statusbarTimer() {
  Timer_statusbar->stop();
  StatusBar1->clearMessage();
}

// ------------------------------------------------- pictures pasted or dropped

void TF_WebCamPhoto::PasteClick() {
  ScanPictures(QGuiApplication::clipboard()->mimeData());
}

void TF_WebCamPhoto::dragEnterEvent(QDragEnterEvent *event) {
  if (!FShutDown && OffersPictures(event->mimeData()))
    event->acceptProposedAction();
}

void TF_WebCamPhoto::dragMoveEvent(QDragMoveEvent *event) {
  if (!FShutDown && OffersPictures(event->mimeData()))
    event->acceptProposedAction();
}

void TF_WebCamPhoto::dropEvent(QDropEvent *event) {
  if (FShutDown || !OffersPictures(event->mimeData()))
    return;
  event->acceptProposedAction();
  ScanPictures(event->mimeData());
}

void TF_WebCamPhoto::ScanPictures(const QMimeData *mime) {
  if (FShutDown || mime == nullptr)
    return;
  const TPictures pictures = PicturesOf(mime);
  bool read = false;
  for (const QImage &image : pictures.Images) {
    std::vector<TScannedSymbol> symbols;
    try {
      symbols = ScanWholeFrameSymbols(BitmapOf(image), C_Multi->isChecked());
    } catch (const std::exception &e) {
      // The decoder gave up on this picture; it counts as unread.
      qWarning("ruvwebcamqr: a picture could not be decoded: %s", e.what());
    }
    if (symbols.empty())
      continue;
    read = true;
    if (C_Multi->isChecked())
      RecordResults(symbols);
    else
      RecordResult(symbols.front().text, symbols.front().gs1Hri);
  }
  if (!pictures.Unreadable.isEmpty())
    ShowNotice(Text(texts::kPictureUnreadable).arg(pictures.Unreadable.front()));
  else if (!read)
    ShowNotice(Text(texts::kPictureNoCode));
}

// ------------------------------------------------------------ list buttons

void TF_WebCamPhoto::B_CopyClick() {
  if (qr_list.isEmpty())
    return;
  QGuiApplication::clipboard()->setText(ResultListText(qr_list));
  // Not timed: stays until the next notice.
  FNoticeUntilCapture = false;
  StatusBar1->showMessage(Text(texts::kCopiedAll));
}

void TF_WebCamPhoto::B_SaveClick() {
  if (qr_list.isEmpty())
    return;
  if (!FSaveFileName.isEmpty()) {
    const QFileInfo last(FSaveFileName);
    SaveDialog1->setDirectory(last.absolutePath());
    SaveDialog1->selectFile(last.fileName());
  } else {
    // The first save opens in the user's documents folder.
    SaveDialog1->setDirectory(DocumentsFolder());
  }
  if (SaveDialog1->exec() != QDialog::Accepted)
    return;
  const QStringList chosen = SaveDialog1->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty())
    return;
  FSaveFileName = chosen.front();
  const QString error = SaveResultList(FSaveFileName, qr_list);
  if (!error.isEmpty()) {
    qWarning("ruvwebcamqr: the list could not be saved to %s: %s", qUtf8Printable(FSaveFileName),
             qUtf8Printable(error));
    QMessageBox::critical(this, windowTitle(),
                          Text(texts::kListNotSaved).arg(QDir::toNativeSeparators(FSaveFileName)));
  }
}

void TF_WebCamPhoto::B_ClearClick() {
  while (!FRowControls.empty())
    FRowControls.pop_back(); // last to first
  FRowsHost->resize(0, 0);
  qr_list.clear();
  FRowToolTips.clear();
  // Codes still in the square are new again, as they are for one symbol.
  FNewTexts.Forget();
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
  // Nobody may be there to answer a message box.
  FClosingOnSignal = true;
  for (QWidget *modal = QApplication::activeModalWidget(); modal != nullptr && modal != this;
       modal = QApplication::activeModalWidget()) {
    if (!modal->close())
      break;
  }
  // Closed from the event loop, once the dialogs' own loops have returned.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TF_WebCamPhoto::closeEvent(QCloseEvent *event) {
  const bool first = !FShutDown;
  ShutDown();
  if (first && !FSettingsSaveError.isEmpty() && !FClosingOnSignal) {
    // The program still exits once the user has read why.
    QMessageBox box(
        QMessageBox::Warning, windowTitle(),
        Text(texts::kSettingsNotSaved).arg(QDir::toNativeSeparators(SettingsFileName())),
        QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SettingsNotSavedBox"));
    box.exec();
  }
  event->accept();
}

void TF_WebCamPhoto::ShutDown() {
  if (FShutDown)
    return;
  FShutDown = true;
  for (QTimer *t : {Timer_First, Timer_CheckBarcode, Timer_Grabber, Timer_statusbar, FBusPoll})
    t->stop();
  // Release workers waiting for the main thread, then wait for the rest: they
  // can no longer reach the window, so this cannot deadlock.
  FGate->Close();
  FScans.JoinAll();
  const TScanCounts counts = FScans.Counts();
  qCDebug(lcTiming, "scan-counts started=%llu finished=%llu failed=%llu skipped=%llu",
          static_cast<unsigned long long>(counts.started),
          static_cast<unsigned long long>(counts.finished),
          static_cast<unsigned long long>(counts.failed),
          static_cast<unsigned long long>(counts.skipped));
  SaveSettings();
  FilterGraph1.Clear();
  EndScreenCast();
  VideoDevices.StopWatching();
}

} // namespace ruvqr::app
