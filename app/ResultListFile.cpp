#include "ResultListFile.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace ruvqr::app {

QString ResultListText(const QStringList &entries) {
  QString text;
  for (const QString &e : entries)
    text += e + QStringLiteral("\r\n");
  return text;
}

QByteArray ResultListBytes(const QStringList &entries) {
  QStringEncoder toLocale(QStringConverter::System);
  return toLocale.encode(ResultListText(entries));
}

QString SaveResultList(const QString &path, const QStringList &entries) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return file.errorString();
  const QByteArray bytes = ResultListBytes(entries);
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
