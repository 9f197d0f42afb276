#pragma once
// TF_WebCamPhoto: the main window. The user picks a camera and one of its
// media types; the window shows a scaled (optionally mirrored) preview with a
// red square around the scan area, three times a second scans that square on
// a worker thread, and lists every newly decoded text (copied to the clipboard
// at once). The list can be copied whole, saved and cleared. Camera, media
// type, preview scale and mirror switch are remembered in RuvWebCamQR.ini.
//
// Threads: the main thread owns the controls, qr_list, the clipboard and the
// capture graph. Scan workers reach them only through FGate (blocking calls
// run on the main thread); at shutdown the gate closes first, so a late worker
// never touches the window and never keeps the main thread waiting.

#include "MainThreadGate.h"
#include "PreviewImage.h"
#include "ScanScheduler.h"
#include "capture/CaptureGraph.h"
#include "capture/DeviceEnumerator.h"
#include "capture/MediaTypeList.h"

#include <QMainWindow>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTimer;

namespace ruvqr::app {

// The remembered choices.
struct TIniData {
  QString cam;   // the camera's friendly name
  QString media; // the media type's description
  int pre = 60;  // preview scale in percent
  bool reverse = false;
};

class TF_WebCamPhoto : public QMainWindow {
  Q_OBJECT
public:
  explicit TF_WebCamPhoto(QWidget *parent = nullptr);
  ~TF_WebCamPhoto() override;

  // Texts of the status bar notices.
  static const QString kAlreadyRead;      // "既に読み込み済み"
  static const QString kSavedToClipboard; // "クリップボードへ保存しました"
  static const QString kCopiedAll;        // "クリップボードにコピーしました。"

  // The settings file: <XDG config folder>/RuvWebCamQR.ini.
  static QString AppDataFolder();
  static QString SettingsFileName();

  // The newest frame as the scan takes it (unmirrored, no square drawn);
  // empty when the graph is not playing or has no frame yet. Main thread.
  TBitmap GrabFrame();

  const QStringList &ResultList() const { return qr_list; }
  const TIniData &Settings() const { return IniData; }
  int CaptureWidth() const { return w; }
  int CaptureHeight() const { return h; }
  // Scan workers running now.
  unsigned RunningScans() const { return FScans.Running(); }

  // Controls, named as on the form (each also its objectName). Owned by the
  // window through Qt's parent-child ownership.
  QFrame *Panel1_Top = nullptr;
  QFrame *Panel1 = nullptr;
  QLabel *Label1 = nullptr;
  QListWidget *lb_video = nullptr;
  QFrame *Panel2 = nullptr;
  QLabel *Label2 = nullptr;
  QListWidget *lb_media = nullptr;
  QFrame *Panel1_bottom = nullptr;
  QFrame *Panel3 = nullptr;
  QLabel *Label5 = nullptr;
  QLabel *Label3 = nullptr;
  QScrollBar *ScrollBar1 = nullptr;
  QLabel *Label4 = nullptr;
  QCheckBox *C_Reverse = nullptr;
  QPushButton *B_Save = nullptr;
  QPushButton *B_Copy = nullptr;
  QPushButton *B_Clear = nullptr;
  QFrame *Panel5 = nullptr;
  QSplitter *Splitter1 = nullptr;
  QScrollArea *ScrollBox1 = nullptr;
  PreviewImage *Image1 = nullptr;
  QWidget *VideoWindow1 = nullptr;
  QScrollArea *SB_Data = nullptr;
  QStatusBar *StatusBar1 = nullptr;
  QTimer *Timer_First = nullptr;
  QTimer *Timer_CheckBarcode = nullptr;
  QTimer *Timer_Grabber = nullptr;
  QTimer *Timer_statusbar = nullptr;
  QFileDialog *SaveDialog1 = nullptr;

public slots:
  // Closes the window as its close button does, first ending any modal
  // dialog (save dialog, message box) so that their loops unwind. Used for
  // SIGINT and SIGTERM.
  void CloseRequested();

  void Timer_FirstTimer();
  void Timer_CheckBarcodeTimer();
  void Timer_GrabberTimer();
  void Timer_statusbarTimer();
  void lb_videoClick();
  void lb_mediaClick();
  void ScrollBar1Change();
  void B_CopyClick();
  void B_SaveClick();
  void B_ClearClick();
  void RowButtonClick();

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildForm();
  void ListCameras();
  void ListMediaTypes();
  void StartCapture();
  void LoadSettings();
  void SaveSettings();
  // Stops the timers and workers, writes the settings and tears the capture
  // down; runs once (on close, or at destruction at the latest).
  void ShutDown();

  // Steps a scan worker runs on the main thread.
  void RecordResult(const QString &text, std::chrono::steady_clock::time_point grabbedAt);
  void AddResultRow(const QString &text);
  void ShowAlreadyRead();
  void ShowNotice(const QString &text);

  capture::TDeviceEnumerator VideoDevices;
  capture::TMediaTypeList VideoMediaTypes;
  QStringList lb_video2;
  int w = 640;
  int h = 480;
  QStringList qr_list;
  TIniData IniData;

  capture::TCaptureGraph FilterGraph1;
  QWidget *FRowsHost = nullptr;  // SB_Data's content
  QWidget *FImageHost = nullptr; // ScrollBox1's content
  // The rows' buttons and labels in creation order (button, label, ...).
  std::vector<std::unique_ptr<QWidget>> FRowControls;
  QString FSaveFileName;
  bool FFillingLists = false;
  int FVideoRowAtPress = -1;
  int FMediaRowAtPress = -1;
  bool FShutDown = false;
  std::chrono::steady_clock::time_point FLastPreviewTick{};

  std::shared_ptr<MainThreadGate> FGate;
  ScanScheduler FScans;
};

} // namespace ruvqr::app
