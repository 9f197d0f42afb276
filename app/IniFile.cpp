/*
 * Holds an INI file as a list of sections, each a list of lines, and turns that list back into
 * bytes. The constructor checks the raw bytes first and calls Parse only when they pass. Lookups
 * take the first section and the first key that match, so ReadString never sees later duplicates.
 * The Write methods change memory alone; nothing reaches the disk until UpdateFile.
 */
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

TIniFile::TIniFile(QString path) : FFileName(std::move(path)) {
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
  // read() may return a short or empty array on failure, so error() is what tells a failed read
  // from an empty file.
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
  // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
  // call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  // A NUL byte is valid UTF-8, so hasError() alone would let it through.
  if (decoder.hasError() || bytes.contains('\0')) {
    FStatus = TReadStatus::NotText;
    return;
  }
  FStatus = TReadStatus::Ok;
  Parse(text);
}

void TIniFile::Parse(const QString &text) {
  // CR LF must come first among the alternatives, or each such line end would split twice and add
  // a blank line.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  // A final line end does not start another (empty) line.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();

  // This nameless section takes the lines before the first header, so back() is valid from the
  // first line on. It is dropped below if it stayed empty.
  FSections.push_back(TSection{});
  for (const QString &raw : std::as_const(lines)) {
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      FSections.push_back(TSection{trimmed.mid(1, trimmed.size() - 2).trimmed(), true, {}});
      continue;
    }
    const qsizetype eq = raw.indexOf(u'=');
    const bool comment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
    // The split is at the first '=': "a = b=c" gives key "a" and value "b=c". A line like "=x" has
    // no key and is kept whole, as comments are.
    if (!comment && eq > 0 && !raw.left(eq).trimmed().isEmpty()) {
      FSections.back().lines.push_back(TLine{raw.left(eq).trimmed(), raw.mid(eq + 1).trimmed()});
    } else {
      FSections.back().lines.push_back(TLine{QString(), raw});
    }
  }
  if (FSections.front().lines.empty())
    FSections.erase(FSections.begin());
}

// Testing hasHeader keeps an empty name from matching the lines before the first header.
const TIniFile::TSection *TIniFile::FindSection(const QString &name) const {
  for (const TSection &s : FSections)
    if (s.hasHeader && SameName(s.name, name))
      return &s;
  return nullptr;
}

TIniFile::TSection *TIniFile::FindSection(const QString &name) {
  return const_cast<TSection *>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine *TIniFile::FindKey(const TSection &section, const QString &key) {
  for (const TLine &l : section.lines)
    if (!l.key.isEmpty() && SameName(l.key, key))
      return &l;
  return nullptr;
}

bool TIniFile::SectionExists(const QString &section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  const TSection *s = FindSection(section);
  return s != nullptr && FindKey(*s, key) != nullptr;
}

int TIniFile::ValueCount(const QString &section, const QString &key) const {
  const TSection *s = FindSection(section);
  if (s == nullptr)
    return 0;
  return static_cast<int>(std::count_if(s->lines.begin(), s->lines.end(), [&](const TLine &l) {
    return !l.key.isEmpty() && SameName(l.key, key);
  }));
}

void TIniFile::RemoveRepeats(const QString &section, const QString &key) {
  TSection *s = FindSection(section);
  if (s == nullptr)
    return;
  bool seen = false;
  std::erase_if(s->lines, [&](const TLine &l) {
    if (l.key.isEmpty() || !SameName(l.key, key))
      return false;
    // exchange returns the old value: false for the first match, which stays, true for later ones.
    return std::exchange(seen, true);
  });
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const {
  const TSection *s = FindSection(section);
  const TLine *l = s != nullptr ? FindKey(*s, key) : nullptr;
  return l != nullptr ? l->value : defaultValue;
}

std::optional<int> TIniFile::ParseInteger(const QString &text) {
  const QString t = text.trimmed();
  bool ok = false;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    const QString digits = t.mid(2);
    // Hexadecimal gives the 32-bit pattern: 0xFFFFFFFF is -1.
    if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
      return std::nullopt;
    // Eight hex digits fill at most 32 bits, so this cannot overflow; 0x80000000 becomes
    // -2147483648.
    const uint v = digits.toUInt(&ok, 16);
    return ok ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
  }
  // The base is fixed, so "010" is 10, not octal; 2147483648 is out of range and clears ok.
  const int v = t.toInt(&ok, 10);
  return ok ? std::optional<int>(v) : std::nullopt;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const {
  // The empty default fails to parse, so a missing key and a malformed value both end at
  // defaultValue.
  return ParseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const {
  const std::optional<int> v = ParseInteger(ReadString(section, key, QString()));
  return v ? *v != 0 : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &text) {
  // A line break in a value would end the line and could start a section.
  QString value = text;
  value.replace(u'\r', u' ').replace(u'\n', u' ');
  TSection *s = FindSection(section);
  if (s == nullptr) {
    FSections.push_back(TSection{section, true, {}});
    // push_back may move the sections, so the pointer is taken afterwards.
    s = &FSections.back();
  }
  for (TLine &l : s->lines) {
    if (!l.key.isEmpty() && SameName(l.key, key)) {
      // Only the first pair changes; repeats keep their old value until RemoveRepeats.
      l.value = value;
      return;
    }
  }
  // New keys go after the section's last pair, before trailing blank lines.
  auto at = s->lines.end();
  // A comment stops the walk because its text is not blank: with "a=1", "; note" and a blank line,
  // the new pair lands between the note and the blank.
  while (at != s->lines.begin() && std::prev(at)->key.isEmpty() &&
         std::prev(at)->value.trimmed().isEmpty())
    --at;
  s->lines.insert(at, TLine{key, value});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::Serialize() const {
  QString text;
  for (const TSection &s : FSections) {
    if (s.hasHeader)
      text += u'[' + s.name + QStringLiteral("]\r\n");
    // Pairs are rebuilt from their trimmed parts, so "a = 1" comes back as "a=1"; other lines keep
    // their exact text.
    for (const TLine &l : s.lines) {
      if (l.key.isEmpty())
        text += l.value + QStringLiteral("\r\n");
      else
        text += l.key + u'=' + l.value + QStringLiteral("\r\n");
    }
  }
  return kBom + text.toUtf8();
}

QString TIniFile::UpdateFile() const {
  return ruvqr::app::WriteFileAtomically(FFileName, Serialize());
}
