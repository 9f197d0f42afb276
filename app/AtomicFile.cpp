/*
 * Stages the bytes in a QSaveFile; only commit() puts them in place of the target.
 */
#include "AtomicFile.h"

#include <QSaveFile>

namespace ruvqr::app {

QString WriteFileAtomically(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return file.errorString();
  // A short write counts as a failure too.
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit())
    return file.errorString();
  return QString();
}

} // namespace ruvqr::app
