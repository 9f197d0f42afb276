#pragma once
// Saving the result list: every entry followed by CR LF (the last one too), in
// the locale's encoding (UTF-8 on Linux), without a byte-order mark.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ruvqr::app {

// The bytes of the saved list.
QByteArray ResultListBytes(const QStringList &entries);

// The list's text as it goes to the clipboard (same layout as the file).
QString ResultListText(const QStringList &entries);

// Writes the list to `path` atomically, replacing an existing file. Returns
// an empty text on success, the reason of the failure otherwise.
QString SaveResultList(const QString &path, const QStringList &entries);

} // namespace ruvqr::app
