/*
 * Loads and saves the window's settings through TIniFile, with one set of section and key names
 * for both directions. LoadSettings reports what is wrong as a problem code beside usable data.
 * Its discard flag belongs in the later SaveSettings call, which then drops the old contents
 * instead of merging into them.
 */
#include "SettingsFile.h"

#include "AtomicFile.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ruvqr::app {

namespace {

const QString kSection = QStringLiteral("RuvWebcamQR");
const QString kCam = QStringLiteral("cam");
const QString kMedia = QStringLiteral("media");
const QString kPre = QStringLiteral("pre");
const QString kReverse = QStringLiteral("reverse");
const QString kMulti = QStringLiteral("multi");

// Whether a file can be written at `path`: the nearest folder that exists on
// the way there must be a folder we may write to.
bool FolderWritable(const QString &folder) {
  QFileInfo at(folder);
  // Climbs until something exists: for "/home/u/a/b" with neither "a" nor "b" present, "/home/u"
  // decides. A plain file in the way fails the folder test below.
  while (!at.exists()) {
    const QString parent = at.absolutePath();
    // The root is its own parent, so without this test the loop could run for ever.
    if (parent == at.absoluteFilePath())
      return false;
    at = QFileInfo(parent);
  }
  return at.isDir() && at.isWritable();
}

} // namespace

QString AppDataFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty())
    folder = QDir::homePath() + QStringLiteral("/.config");
  // The size test keeps a lone "/" from being cut down to nothing.
  while (folder.size() > 1 && folder.endsWith(u'/'))
    folder.chop(1);
  return folder;
}

QString SettingsFileName() {
  return AppDataFolder() + QStringLiteral("/RuvWebCamQR.ini");
}

TSettingsLoad LoadSettings(const QString &path) {
  TSettingsLoad load;
  const TIniFile ini(path);
  switch (ini.ReadStatus()) {
  case TIniFile::TReadStatus::Unreadable:
    load.problem = TSettingsProblem::Unreadable;
    load.discard = true;
    return load;
  case TIniFile::TReadStatus::TooLarge:
    load.problem = TSettingsProblem::TooLarge;
    load.discard = true;
    return load;
  case TIniFile::TReadStatus::NotText:
    load.problem = TSettingsProblem::NotText;
    load.discard = true;
    return load;
  case TIniFile::TReadStatus::Missing:
    // The folder itself may be missing too, since SaveSettings creates it; only a place where that
    // cannot work is a problem.
    if (!FolderWritable(QFileInfo(path).absolutePath()))
      load.problem = TSettingsProblem::FolderNotWritable;
    return load;
  case TIniFile::TReadStatus::Ok:
    break;
  }
  if (!ini.SectionExists(kSection)) {
    load.problem = TSettingsProblem::NoSection;
    return load;
  }
  // A key set twice leaves it open which value was meant: take neither.
  const auto single = [&](const QString &key) {
    // A count of 0 passes as well, and the read below then supplies the default.
    if (ini.ValueCount(kSection, key) <= 1)
      return true;
    // Only the first repeated key is reported, but each repeated one keeps its default.
    if (load.problem == TSettingsProblem::None) {
      load.problem = TSettingsProblem::RepeatedKey;
      load.key = key;
    }
    return false;
  };
  if (single(kCam))
    load.data.cam = ini.ReadString(kSection, kCam, QString());
  if (single(kMedia))
    load.data.media = ini.ReadString(kSection, kMedia, QString());
  if (single(kPre))
    load.data.pre = ini.ReadInteger(kSection, kPre, 60);
  if (single(kReverse))
    load.data.reverse = ini.ReadBool(kSection, kReverse, false);
  if (single(kMulti))
    load.data.multi = ini.ReadBool(kSection, kMulti, false);
  // Checked last, so it never hides a repeated key, which is the more specific finding.
  if (load.problem == TSettingsProblem::None && !FolderWritable(QFileInfo(path).absolutePath()))
    load.problem = TSettingsProblem::FolderNotWritable;
  return load;
}

QString SaveSettings(const QString &path, const TIniData &data, bool discard) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return QStringLiteral("the folder %1 cannot be created")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
  TIniFile ini(discard ? QString() : path);
  // Repeats go before the values are written, so that the next load does not reject these keys
  // again.
  for (const QString &key : {kCam, kMedia, kPre, kReverse, kMulti})
    ini.RemoveRepeats(kSection, key);
  ini.WriteString(kSection, kCam, data.cam);
  ini.WriteString(kSection, kMedia, data.media);
  ini.WriteInteger(kSection, kPre, data.pre);
  ini.WriteBool(kSection, kReverse, data.reverse);
  ini.WriteBool(kSection, kMulti, data.multi);
  return ruvqr::app::WriteFileAtomically(path, ini.Serialize());
}

} // namespace ruvqr::app
