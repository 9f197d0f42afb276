/*
 * Walks a fixed list of candidate paths and stops at the first hit, so the list's order is the
 * priority.
 */
#include "DeviceListerPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ruvqr::app {

std::string DeviceListerPath() {
  const QStringList candidates{
      QCoreApplication::applicationDirPath() + QStringLiteral("/ruvwebcamqr-devices"),
      QStringLiteral(RUVQR_INSTALLED_DEVICE_LISTER),
      QStringLiteral(RUVQR_BUILT_DEVICE_LISTER),
  };
  for (const QString &candidate : candidates) {
    const QFileInfo file(candidate);
    // isFile() rules out directories, which usually carry the execute bit too.
    if (file.isFile() && file.isExecutable())
      return QFile::encodeName(file.absoluteFilePath()).toStdString();
  }
  return {};
}

} // namespace ruvqr::app
