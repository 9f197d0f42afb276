#pragma once
// TF_WebCamPhoto: the main window. The user picks a camera and one of its
// media types; the window shows a scaled (optionally mirrored) preview with a
// red square around the scan area, three times a second scans that square on
// a worker thread, and lists every newly decoded text (copied to the clipboard
// at once). With "複数読み取り" ticked, a scan reads every symbol of the square
// and adds each new text as its own row (TNewTextFilter decides which are
// new). The symbols the last scan read are outlined on the preview. The list
// can be copied whole, saved and cleared. Camera, media type, preview scale,
// mirror switch and the several-symbols switch are remembered in
// RuvWebCamQR.ini.
//
// The window speaks Japanese only (WindowTexts.h). A capture problem is a
// status-bar notice that stays until the next notice or until frames come
// again, and says what to do. The camera list follows cameras being plugged
// in and out while the window runs.
//
// Besides cameras the list can offer the screen ("画面"; the whole frame is
// scanned, not the centre square), and a picture pasted (Ctrl+V) or dropped
// on the window is scanned once as a whole; its text goes through the same
// list, repeat and clipboard rules as a camera's.
//
// Threads: the main thread owns the controls, qr_list, the clipboard and the
// capture graph. Scan workers reach them only through FGate (blocking calls
// run on the main thread); at shutdown the gate closes first, so a late worker
// never touches the window and never keeps the main thread waiting.

#include "MainThreadGate.h"
#include "NewTextFilter.h"
#include "PreviewImage.h"
#include "ScanScheduler.h"
#include "SettingsFile.h"
#include "ScreenCastPortal.h"
#include "SymbolOutline.h"
#include "capture/Beep.h"
#include "capture/CaptureGraph.h"
#include "capture/DeviceEnumerator.h"
#include "capture/MediaTypeList.h"

#include <QMainWindow>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

class QCheckBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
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

class TF_WebCamPhoto : public QMainWindow {
  Q_OBJECT
public:
  explicit TF_WebCamPhoto(QWidget *parent = nullptr);
  ~TF_WebCamPhoto() override;

  // The newest frame as the scan takes it (unmirrored, no square drawn);
  // empty when the graph is not playing or has no frame yet. Main thread.
  TBitmap GrabFrame();

  const QStringList &ResultList() const { return qr_list; }
  const TIniData &Settings() const { return IniData; }
  int CaptureWidth() const { return w; }
  int CaptureHeight() const { return h; }
  // Scan workers running now.
  unsigned RunningScans() const { return FScans.Running(); }
  // Beeps: tones played to their end through the sound output, and fallback
  // beeps (QApplication::beep) when the sound output failed.
  unsigned BeepsPlayed() const { return FBeep.Played(); }
  unsigned FallbackBeeps() const { return FFallbackBeeps; }
  // The reason the settings could not be written at close; empty when they were.
  const QString &SettingsSaveError() const { return FSettingsSaveError; }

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
  QCheckBox *C_Multi = nullptr; // "複数読み取り": every symbol of a scan
  QPushButton *B_Save = nullptr;
  QPushButton *B_Copy = nullptr;
  QPushButton *B_Clear = nullptr;
  QFrame *Panel5 = nullptr;
  QSplitter *Splitter1 = nullptr;
  QScrollArea *ScrollBox1 = nullptr;
  TPreviewImage *Image1 = nullptr;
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
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildForm();
  void ListCameras();
  void ListMediaTypes();
  // ListMediaTypes choosing the media type described `media` when it is listed.
  void ListMediaTypesPreferring(const QString &media);
  void StartCapture();
  // Wayland: the ScreenCast portal's answer for the screen entry.
  void ScreenCastReady(const TScreenCastStream &stream);
  void ScreenCastFailed(TScreenCastFailure failure, const QString &detail);
  // Ends the screen sharing the portal gave (the desktop's indicator goes).
  void EndScreenCast();
  // Fills lb_video and lb_video2 from a fresh enumeration (no row chosen).
  void FillCameraList();
  // The device monitor reported cameras plugged in or out.
  void CamerasChanged();
  // Shows the no-camera hint in the preview area while the list is empty,
  // and takes it away once a camera is listed.
  void ShowCameraHint();
  void PollBuses();
  void LoadSettings();
  void SaveSettings();
  // Stops the timers and workers, writes the settings and tears the capture
  // down; runs once (on close, or at destruction at the latest).
  void ShutDown();

  // Steps a scan worker runs on the main thread.
  void RecordScan(const TScanReading &reading, std::chrono::steady_clock::time_point grabbedAt);
  // One text (the one-symbol mode): a new row, or the repeat notice.
  void RecordResult(const QString &text, const QString &gs1Hri);
  // Every text of a scan (the several-symbols mode): a row for each new one
  // and one announcement, or the repeat notice when none is new.
  void RecordResults(const std::vector<TScannedSymbol> &symbols);
  void AddResultRow(const QString &text, const QString &gs1Hri = QString());
  // The row of a new text, without the clipboard, notice and beep.
  void AppendRow(const QString &text, const QString &gs1Hri);
  // The clipboard gets `clipboardText`, then the notice and the beep.
  void AnnounceNewRows(const QString &clipboardText);
  void ShowAlreadyRead();
  void ShowVisibleRows();
  void ShowNotice(const QString &text);
  // A notice without the 2-s timer: it stays until the next notice, and with
  // `untilCaptureWorks` also until the preview shows a frame again.
  void ShowStayingNotice(const QString &text, bool untilCaptureWorks);
  void CaptureFailed(const capture::TCaptureFailure &failure);
  // Ctrl+V: the clipboard's picture, scanned once.
  void PasteClick();
  // Scans each picture `mime` offers once, as a whole.
  void ScanPictures(const QMimeData *mime);
  // Row of lb_video whose camera goes by `name` (its row text first, then
  // its other names); -1 when none.
  int CameraRow(const QString &name) const;
  // The first row that is not the screen; -1 when none.
  int FirstCameraRow() const;
  void Beep();

  capture::TDeviceEnumerator VideoDevices;
  capture::TMediaTypeList VideoMediaTypes;
  QStringList lb_video2;
  int w = 640;
  int h = 480;
  QStringList qr_list;
  TIniData IniData;
  TNewTextFilter FNewTexts;

  capture::TCaptureGraph FilterGraph1;
  capture::TBeep FBeep;
  unsigned FFallbackBeeps = 0;
  // The device the graph was last started on (kept after an error, so that
  // unplugging it is noticed), and the choice to restore when it comes back.
  capture::TVideoDevice FCaptureDevice;
  QString FRememberedCam;
  // Wayland: the screen listed, the portal exchange for it (made when the
  // screen is first chosen) and the device of the stream it shares.
  capture::TScreenSource FScreen;
  TScreenCastPortal *FScreenCast = nullptr;
  capture::TVideoDevice FPortalScreen;
  QString FRememberedMedia;
  QTimer *FBusPoll = nullptr; // device monitor and beep messages
  bool FNoticeUntilCapture = false;
  bool FDiscardSettings = false; // the settings file's contents were unusable
  QString FSettingsNotice;       // why the settings were not (all) used
  QString FSettingsSaveError;
  bool FClosingOnSignal = false;
  QWidget *FRowsHost = nullptr;  // SB_Data's content
  QWidget *FImageHost = nullptr; // ScrollBox1's content
  // The buttons and labels of the rows in view (button, label, ...): only
  // as many pairs as SB_Data shows rows at once, bound to the rows under the
  // view by ShowVisibleRows. Controls for every row cost some kilobytes a
  // row, which added up to megabytes an hour with codes changing every second.
  std::vector<std::unique_ptr<QWidget>> FRowControls;
  // Each row's tool tip (the GS1 reading of its text, or empty), by row.
  QStringList FRowToolTips;
  // Measures a row's label without showing it (no parent, the rows' font).
  std::unique_ptr<QLabel> FRowMeasure;
  QString FSaveFileName;
  bool FFillingLists = false;
  int FVideoRowAtPress = -1;
  int FMediaRowAtPress = -1;
  bool FShutDown = false;
  std::chrono::steady_clock::time_point FLastPreviewTick{};

  std::shared_ptr<TMainThreadGate> FGate;
  TScanScheduler FScans;
};

} // namespace ruvqr::app
