/*
 * Builds the list as one text, encodes it and hands the bytes to the atomic writer, each function
 * on top of the one before.
 */
#include "ResultListFile.h"

#include "AtomicFile.h"

#include <QStringEncoder>

namespace ruvqr::app {

// No entries give an empty text.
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
  return WriteFileAtomically(path, ResultListBytes(entries));
}

} // namespace ruvqr::app
