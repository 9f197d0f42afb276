#pragma once
// Every text the window shows, in one table: the form's captions first, then
// the notices and messages. The window speaks Japanese only; a message with
// %1, %2 is completed with QString::arg. Each message that reports a problem
// also says what the user can do about it.

#include <QString>

namespace ruvqr::app::texts {

// --- the form
inline constexpr const char *kWindowTitle = "Ruv WebCam QR Code Reader";
inline constexpr const char *kLabel1 = "WebCamの選択：";
inline constexpr const char *kLabel2 = "メディアタイプの選択（幅、高さ等）：";
inline constexpr const char *kLabel5 = "プレビュー";
inline constexpr const char *kLabel3 = "30%";
inline constexpr const char *kLabel4 = "100%";
inline constexpr const char *kReverse = "反転";
inline constexpr const char *kMulti = "複数読み取り";
inline constexpr const char *kSave = "ファイルに保存(&S)";
inline constexpr const char *kCopy = "全コピー(&C)";
inline constexpr const char *kClear = "クリア";
inline constexpr const char *kRowCopy = "コピー";

// --- the scan cycle's notices
inline constexpr const char *kAlreadyRead = "既に読み込み済み";
inline constexpr const char *kSavedToClipboard = "クリップボードへ保存しました";
inline constexpr const char *kCopiedAll = "クリップボードにコピーしました。";

// --- saving the list (%1 the file)
inline constexpr const char *kListNotSaved =
    "ファイルに保存できませんでした。\n%1\n\n"
    "保存先のフォルダーに書き込めるか、同じ名前のフォルダーがないかを確かめて、"
    "もう一度保存してください。";

// --- cameras (%1 the camera's name)
inline constexpr const char *kNoCamera = "カメラが見つかりません。カメラを接続するか、--source "
                                         "ファイル で画像や動画をカメラとして使ってください。";
inline constexpr const char *kNoCameraHint = "カメラが見つかりません。\n\n"
                                             "カメラを接続すると、ここに映像が表示されます。\n\n"
                                             "画像や動画のファイルをカメラとして使うには、\n"
                                             "ruvwebcamqr --source ファイル\n"
                                             "で起動してください。";
inline constexpr const char *kCameraUnplugged =
    "使用中のカメラ「%1」が取り外されました。接続し直すと再開します。";
inline constexpr const char *kCameraUnpluggedHint =
    "カメラ「%1」が取り外されました。\n\n接続し直すと、ここに映像が表示されます。";

// --- the screen and pictures (%1 a file name)
inline constexpr const char *kScreen = "画面";
// Wayland: the desktop's ScreenCast portal shares the screen.
inline constexpr const char *kScreenPortalAsking =
    "共有する画面をデスクトップの画面共有のダイアログで選んでください。";
inline constexpr const char *kScreenPortalMissing =
    "画面を取り込めません: デスクトップの画面共有（ScreenCast ポータル）が見つかりません。"
    "xdg-desktop-portal と、デスクトップに合うポータル（xdg-desktop-portal-gnome、"
    "-kde、-wlr など）を入れてください。画面のコードは画像にして貼り付けることもできます。";
inline constexpr const char *kScreenPortalCancelled =
    "画面の共有が取り消されました。もう一度「画面」を選ぶと選び直せます。";
inline constexpr const char *kScreenPortalRefused =
    "デスクトップが画面の共有を断りました。もう一度「画面」を選ぶとやり直せます。";
inline constexpr const char *kScreenPortalTimedOut =
    "画面共有の応答がありませんでした。もう一度「画面」を選ぶとやり直せます。";
inline constexpr const char *kScreenPortalNoStream =
    "画面共有は始まりましたが、映像を受け取れませんでした（PipeWire と "
    "gstreamer1.0-pipewire が必要です）。";
inline constexpr const char *kPictureNoCode = "画像からコードを読み取れませんでした。";
inline constexpr const char *kPictureUnreadable =
    "「%1」は画像として読めません。PNG、JPEG などの画像ファイルを使ってください。";

// --- capture errors (%1 the camera's name)
inline constexpr const char *kGStreamerUnusable =
    "GStreamer を使えないため、カメラを開けません。GStreamer（パッケージ libgstreamer1.0-0 と "
    "gstreamer1.0-plugins-base）を入れ直してください。";
inline constexpr const char *kMissingElement =
    "GStreamer の部品「%1」がないため、カメラを開けません。パッケージ %2 を入れてください。";
inline constexpr const char *kMissingPlugin =
    "カメラ「%1」の映像に必要な GStreamer の部品がありません。パッケージ "
    "gstreamer1.0-plugins-good と gstreamer1.0-plugins-base を入れてください。";
inline constexpr const char *kCannotOpen =
    "カメラ「%1」を開けません。カメラを接続し直してから、選び直してください。";
inline constexpr const char *kMediaTypeRefused =
    "カメラ「%1」はこのメディアタイプで映像を送れません。別のメディアタイプを選んでください。";
inline constexpr const char *kDeviceBusy =
    "カメラ「%"
    "1」は他のプログラムが使っています。そのプログラムを閉じてから、カメラを選び直してください。";
inline constexpr const char *kDeviceFailed =
    "カメラ「%"
    "1」から映像を受け取れません。カメラを接続し直すか、別のメディアタイプを選んでください。";
inline constexpr const char *kStreamEnded =
    "カメラ「%1」から映像が届かなくなりました。カメラを接続し直してから、選び直してください。";
inline constexpr const char *kNothingSelected = "カメラとメディアタイプを選んでください。";
inline constexpr const char *kPreviewFailed =
    "プレビューを表示できなくなりました。カメラを選び直してください。";

// --- the settings file (%1 the file or its folder)
inline constexpr const char *kSettingsUnreadable =
    "設定ファイル %1 を読めないため、既定の設定で起動しました。終了時に設定を書き直します。";
inline constexpr const char *kSettingsTooLarge =
    "設定ファイル %1 "
    "が大きすぎるため読まずに、既定の設定で起動しました。終了時に設定を書き直します。";
inline constexpr const char *kSettingsNotText =
    "設定ファイル %1 "
    "が文字として読めない内容のため、既定の設定で起動しました。終了時に設定を書き直します。";
inline constexpr const char *kSettingsNoSection =
    "設定ファイル %1 に [RuvWebcamQR] の項目がないため、既定の設定で起動しました。";
inline constexpr const char *kSettingsRepeatedKey =
    "設定ファイル %1 に「%2」が二度以上書かれているため、その項目は既定の値を使います。";
inline constexpr const char *kSettingsFolderNotWritable =
    "設定フォルダー %1 に書き込めないため、終了時に設定を保存できません。";
inline constexpr const char *kSettingsNotSaved =
    "設定を保存できませんでした。\n%1\n\n"
    "設定フォルダーに書き込めるかを確かめてください。今回の選択は次の起動に引き継がれません。";

// A text of the table as a QString.
inline QString Text(const char *utf8) {
  return QString::fromUtf8(utf8);
}

} // namespace ruvqr::app::texts
