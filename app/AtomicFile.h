#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file beside the
// target, which then replaces it, so a crash never leaves half a file.

#include <QByteArray>
#include <QString>

namespace ruvqr::app {

// Writes `bytes` to `path`. Returns an empty string on success, otherwise the
// reason (the old file, if any, is left as it was).
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace ruvqr::app
