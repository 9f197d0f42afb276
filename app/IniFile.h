#pragma once
// TIniFile: a small INI file held in memory, read once and written back whole.
//
// Reading accepts UTF-8 with or without a byte-order mark and any line ends
// (LF, CR LF, CR). Section and key names compare case-insensitively. Lines the
// program does not touch (other sections, other keys, comments, blank lines)
// are kept in their order. Writing produces UTF-8 with a byte-order mark and
// CR LF line ends, atomically: a temporary file is written and renamed over
// the old one, so a crash never leaves a half-written file.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TIniFile {
public:
  // How reading the file went. Whenever it is not Ok or Missing the contents
  // are left empty: a file that is no text or far too large for a settings
  // file is not taken apart.
  enum class TReadStatus { Ok, Missing, Unreadable, TooLarge, NotText };
  // Files above this size are not read.
  static constexpr qint64 kMaxFileSize = 1024 * 1024;

  // Loads `path` when it exists and can be read; otherwise starts empty.
  explicit TIniFile(QString path);

  const QString &FileName() const { return FFileName; }
  // False when the file existed but could not be read (the contents are empty then).
  bool ReadOk() const { return FStatus == TReadStatus::Ok || FStatus == TReadStatus::Missing; }
  TReadStatus ReadStatus() const { return FStatus; }

  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;
  // How many times `key` is set in `section` (a hand-edited file may repeat it).
  int ValueCount(const QString &section, const QString &key) const;
  // Removes every repeat of `key` in `section` after its first pair.
  void RemoveRepeats(const QString &section, const QString &key);

  // The value of `key`, or `defaultValue` when the key is missing.
  QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
  // Decimal, or hexadecimal with a "0x" prefix; text that is no 32-bit
  // integer gives `defaultValue`.
  int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
  // Any non-zero integer is true; text that is no integer gives `defaultValue`.
  bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

  // Sets a value; a new key goes to the end of its section, a new section to
  // the end of the file.
  void WriteString(const QString &section, const QString &key, const QString &value);
  void WriteInteger(const QString &section, const QString &key, int value);
  void WriteBool(const QString &section, const QString &key, bool value);

  // Writes the file back. Returns an empty text on success, the reason otherwise.
  QString UpdateFile() const;

  // The bytes UpdateFile writes.
  QByteArray Serialize() const;

  // Parses an integer the way ReadInteger does; nullopt for anything else.
  static std::optional<int> ParseInteger(const QString &text);

private:
  struct TLine {
    QString key;   // empty for a line that is no key=value pair
    QString value; // the value of a pair, or the line's whole text otherwise
  };
  struct TSection {
    QString name; // empty (and no header line) for lines before the first header
    bool hasHeader = false;
    std::vector<TLine> lines;
  };

  void Parse(const QString &text);
  const TSection *FindSection(const QString &name) const;
  TSection *FindSection(const QString &name);
  static const TLine *FindKey(const TSection &section, const QString &key);

  QString FFileName;
  TReadStatus FStatus = TReadStatus::Missing;
  std::vector<TSection> FSections;
};
