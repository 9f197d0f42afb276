#include "IniFile.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray kBom("\xEF\xBB\xBF", 3);

} // namespace

IniFile::IniFile(QString path) : FFileName(std::move(path)) {
  QFile file(FFileName);
  if (!file.exists())
    return;
  if (!file.open(QIODevice::ReadOnly)) {
    FStatus = TReadStatus::Unreadable;
    return;
  }
  // Read one byte more than allowed, so a file that grows while it is read
  // (or a device that never ends) is still caught.
  QByteArray bytes = file.read(kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    FStatus = TReadStatus::Unreadable;
    return;
  }
  if (bytes.size() > kMaxFileSize) {
    FStatus = TReadStatus::TooLarge;
    return;
  }
  if (bytes.startsWith(kBom))
    bytes.remove(0, kBom.size());
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError() || bytes.contains('\0')) {
    FStatus = TReadStatus::NotText;
    return;
  }
  FStatus = TReadStatus::Ok;
  Parse(text);
}

void IniFile::Parse(const QString &text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  // A final line end does not start another (empty) line.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();

  FSections.push_back(Section{});
  for (const QString &raw : std::as_const(lines)) {
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      FSections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), true, {}});
      continue;
    }
    const qsizetype eq = raw.indexOf(u'=');
    const bool comment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
    if (!comment && eq > 0 && !raw.left(eq).trimmed().isEmpty()) {
      FSections.back().lines.push_back(Line{raw.left(eq).trimmed(), raw.mid(eq + 1).trimmed()});
    } else {
      FSections.back().lines.push_back(Line{QString(), raw});
    }
  }
  if (FSections.front().lines.empty())
    FSections.erase(FSections.begin());
}

const IniFile::Section *IniFile::FindSection(const QString &name) const {
  for (const Section &s : FSections)
    if (s.hasHeader && SameName(s.name, name))
      return &s;
  return nullptr;
}

IniFile::Section *IniFile::FindSection(const QString &name) {
  return const_cast<Section *>(std::as_const(*this).FindSection(name));
}

const IniFile::Line *IniFile::FindKey(const Section &section, const QString &key) {
  for (const Line &l : section.lines)
    if (!l.key.isEmpty() && SameName(l.key, key))
      return &l;
  return nullptr;
}

bool IniFile::SectionExists(const QString &section) const {
  return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const {
  const Section *s = FindSection(section);
  return s != nullptr && FindKey(*s, key) != nullptr;
}

int IniFile::ValueCount(const QString &section, const QString &key) const {
  const Section *s = FindSection(section);
  if (s == nullptr)
    return 0;
  return static_cast<int>(std::count_if(s->lines.begin(), s->lines.end(), [&](const Line &l) {
    return !l.key.isEmpty() && SameName(l.key, key);
  }));
}

void IniFile::RemoveRepeats(const QString &section, const QString &key) {
  Section *s = FindSection(section);
  if (s == nullptr)
    return;
  bool seen = false;
  std::erase_if(s->lines, [&](const Line &l) {
    if (l.key.isEmpty() || !SameName(l.key, key))
      return false;
    return std::exchange(seen, true);
  });
}

QString IniFile::ReadString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
  const Section *s = FindSection(section);
  const Line *l = s != nullptr ? FindKey(*s, key) : nullptr;
  return l != nullptr ? l->value : defaultValue;
}

std::optional<int> IniFile::ParseInteger(const QString &text) {
  const QString t = text.trimmed();
  bool ok = false;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    const QString digits = t.mid(2);
    // Hexadecimal gives the 32-bit pattern: 0xFFFFFFFF is -1.
    if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
      return std::nullopt;
    const uint v = digits.toUInt(&ok, 16);
    return ok ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
  }
  const int v = t.toInt(&ok, 10);
  return ok ? std::optional<int>(v) : std::nullopt;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const {
  return ParseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const {
  const std::optional<int> v = ParseInteger(ReadString(section, key, QString()));
  return v ? *v != 0 : defaultValue;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &text) {
  // A line break in a value would end the line and could start a section.
  QString value = text;
  value.replace(u'\r', u' ').replace(u'\n', u' ');
  Section *s = FindSection(section);
  if (s == nullptr) {
    FSections.push_back(Section{section, true, {}});
    s = &FSections.back();
  }
  for (Line &l : s->lines) {
    if (!l.key.isEmpty() && SameName(l.key, key)) {
      l.value = value;
      return;
    }
  }
  // New keys go after the section's last pair, before trailing blank lines.
  auto at = s->lines.end();
  while (at != s->lines.begin() && std::prev(at)->key.isEmpty() &&
         std::prev(at)->value.trimmed().isEmpty())
    --at;
  s->lines.insert(at, Line{key, value});
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::Serialize() const {
  QString text;
  for (const Section &s : FSections) {
    if (s.hasHeader)
      text += u'[' + s.name + QStringLiteral("]\r\n");
    for (const Line &l : s.lines) {
      if (l.key.isEmpty())
        text += l.value + QStringLiteral("\r\n");
      else
        text += l.key + u'=' + l.value + QStringLiteral("\r\n");
    }
  }
  return kBom + text.toUtf8();
}

QString IniFile::UpdateFile() const {
  return ruvqr::app::WriteFileAtomically(FFileName, Serialize());
}
