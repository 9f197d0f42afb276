// Fuzz target: bytes -> a settings file -> TIniFile reads it, sets a value,
// writes it back, and a second TIniFile reads the written file.
//
// Checks: the value set reads back as written (line breaks become spaces,
// surrounding white space is dropped), and a file this class wrote reads back
// to the same contents (writing it again gives the same bytes).

#include "IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

const QString &Folder() {
  static const QTemporaryDir folder;
  static const QString path = folder.isValid() ? folder.path() : QString();
  Check(!path.isEmpty());
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QString path = Folder() + QStringLiteral("/RuvWebCamQR.ini");
  {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(bytes) == bytes.size());
  }

  TIniFile first(path);
  if (!first.ReadOk())
    return 0; // refused as a whole (no text, too large): nothing to write back
  // The start of the input doubles as a value, as a camera name would be.
  const QString value = QString::fromUtf8(bytes.left(48));
  first.WriteString(QStringLiteral("RuvWebcamQR"), QStringLiteral("cam"), value);
  Check(first.UpdateFile().isEmpty());

  const TIniFile second(path);
  Check(second.ReadOk());
  const QByteArray written = second.Serialize();
  Check(second.UpdateFile().isEmpty());
  const TIniFile third(path);
  Check(third.ReadOk());
  Check(third.Serialize() == written);
  QString expected = value;
  expected.replace(u'\r', u' ').replace(u'\n', u' ');
  Check(second.ReadString(QStringLiteral("RuvWebcamQR"), QStringLiteral("cam"), QString()) ==
        expected.trimmed());
  return 0;
}
