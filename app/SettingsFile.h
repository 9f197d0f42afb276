#pragma once
// The window's settings file, RuvWebCamQR.ini in the XDG config folder: one
// section "RuvWebcamQR" with the keys cam, media, pre, reverse and multi. Loading
// never fails: whatever is wrong with the file, the window starts with the
// defaults for what it cannot use, and the load says why, so the window can
// tell the user. Saving keeps the file's other sections and keys and replaces
// the file in one step (never half-written).

#include <QString>

namespace ruvqr::app {

// The remembered choices.
struct TIniData {
  QString cam;   // the camera's friendly name
  QString media; // the media type's description
  int pre = 60;  // preview scale in percent
  bool reverse = false;
  bool multi = false; // read every symbol of a scan, not just the first
};

// Why the settings were not (all) taken from the file.
enum class TSettingsProblem {
  None,
  Unreadable,        // the file exists but cannot be read
  TooLarge,          // larger than any settings file can be
  NotText,           // not UTF-8 text (binary junk)
  NoSection,         // the file has no [RuvWebcamQR] section
  RepeatedKey,       // one of the window's keys is set more than once
  FolderNotWritable, // the settings cannot be saved there at close
};

struct TSettingsLoad {
  TIniData data;
  TSettingsProblem problem = TSettingsProblem::None;
  QString key; // the repeated key, for RepeatedKey
  // True when the file's contents are unusable and the next save starts afresh.
  bool discard = false;
};

// The user's config folder ($XDG_CONFIG_HOME, else ~/.config), without a
// trailing separator.
QString AppDataFolder();
// <AppDataFolder>/RuvWebCamQR.ini
QString SettingsFileName();

// Reads the settings from `path`. A missing file gives the defaults and no
// problem; a key given twice gives that key's default.
TSettingsLoad LoadSettings(const QString &path);

// Writes `data` into `path` (creating its folder when missing). With
// `discard` the old contents are dropped instead of kept. Returns an empty
// text on success, otherwise the reason (the old file is left as it was).
QString SaveSettings(const QString &path, const TIniData &data, bool discard);

} // namespace ruvqr::app
