/*
 * Exercises TIniFile through real files in a temporary folder: a test writes raw bytes or leaves
 * the file absent, reads through the class, and often compares what is written back byte for byte.
 * Reading happens at construction, so the bytes must be on disk before a TIniFile is made. Changes
 * stay in the object until UpdateFile, which gives an empty string on success and a reason on
 * failure.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running without a usable folder.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Only names the file; until a test writes it, TIniFile finds nothing there.
  QString Path() const { return dir.filePath(QStringLiteral("RuvWebCamQR.ini")); }

  // WriteOnly truncates, so a loop can call this repeatedly and each pass starts from fresh
  // contents. The file is closed on return, before a reader opens it. A failed ASSERT leaves only
  // this helper, not the calling test.
  void WriteBytes(const QByteArray &bytes) const {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  // EXPECT is used because ASSERT cannot return from a function with a result.
  QByteArray ReadBytes() const {
    QFile f(Path());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }

  // Each test gets its own fixture and so its own folder, which is deleted with it.
  QTemporaryDir dir;
};

// Written files start with these three bytes even when the file that was read had none.
const QByteArray kBom("\xEF\xBB\xBF", 3);

TEST_F(IniFileTest, NewFileHoldsSectionThenKeysInWriteOrderWithBomAndCrLf) {
  TIniFile ini(Path());
  ini.WriteString("RuvWebcamQR", "cam", QString::fromUtf8("HD Webcam ä"));
  ini.WriteString("RuvWebcamQR", "media", "640 x 480  YUY2  30 fps");
  ini.WriteInteger("RuvWebcamQR", "pre", 60);
  ini.WriteBool("RuvWebcamQR", "reverse", false);
  ASSERT_EQ(ini.UpdateFile(), QString());

  EXPECT_EQ(ReadBytes(), kBom + QByteArray("[RuvWebcamQR]\r\ncam=HD Webcam \xC3\xA4\r\n"
                                           "media=640 x 480  YUY2  30 fps\r\npre=60\r\n"
                                           "reverse=0\r\n"));
}

TEST_F(IniFileTest, ReadsWithAndWithoutBomAndAnyLineEnd) {
  // The same name in UTF-8 with CR LF, LF and lone CR; the second body also lacks a final line
  // end.
  const QByteArray bodies[] = {
      "[S]\r\nname=\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9\r\nnum=7\r\n",
      "[S]\nname=\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9\nnum=7",
      "[S]\rname=\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9\rnum=7\r",
  };
  for (const QByteArray &body : bodies) {
    for (const bool bom : {false, true}) {
      WriteBytes(bom ? kBom + body : body);
      const TIniFile ini(Path());
      SCOPED_TRACE(body.toStdString() + (bom ? " with BOM" : " without BOM"));
      EXPECT_EQ(ini.ReadString("S", "name", "?"), QString::fromUtf8("カメラ"));
      EXPECT_EQ(ini.ReadInteger("S", "num", -1), 7);
    }
  }
}

TEST_F(IniFileTest, SectionsAndKeysAreCaseInsensitive) {
  WriteBytes("[ruvwebcamqr]\r\nCAM=x\r\n");
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("RuvWebcamQR", "cam", ""), "x");
  ini.WriteString("RUVWEBCAMQR", "Cam", "y");
  ASSERT_EQ(ini.UpdateFile(), QString());
  // The existing spelling stays, the value changes, nothing is duplicated.
  EXPECT_EQ(ReadBytes(), kBom + QByteArray("[ruvwebcamqr]\r\nCAM=y\r\n"));
}

// A changed key keeps its place, while a new one goes after the section's last key and before the
// blank line: cam lands between pre=80 and [Last].
TEST_F(IniFileTest, OtherSectionsKeysAndCommentsAreKeptInOrder) {
  WriteBytes("; written by hand\r\n[Other]\r\nb=2\r\na=1\r\n\r\n[RuvWebcamQR]\r\nextra=keep\r\n"
             "pre=40\r\n\r\n[Last]\r\nz=26\r\n");
  TIniFile ini(Path());
  ini.WriteInteger("RuvWebcamQR", "pre", 80);
  ini.WriteString("RuvWebcamQR", "cam", "HD Webcam");
  ASSERT_EQ(ini.UpdateFile(), QString());
  EXPECT_EQ(ReadBytes(), kBom + QByteArray("; written by hand\r\n[Other]\r\nb=2\r\na=1\r\n\r\n"
                                           "[RuvWebcamQR]\r\nextra=keep\r\npre=80\r\n"
                                           "cam=HD Webcam\r\n\r\n[Last]\r\nz=26\r\n"));
}

TEST_F(IniFileTest, IntegersDecimalOrHexElseDefault) {
  struct Case {
    const char *text;
    int expected; // with default -7
  };
  // Hex covers 32 bits and wraps into the sign, so 0xFFFFFFFF is -1, while nine hex digits or a
  // decimal beyond int give the default. Spaces around a number are ignored, but trailing letters
  // reject it.
  const Case cases[] = {
      {"60", 60},         {" 45 ", 45},  {"-3", -3},          {"0x1E", 30},        {"0X64", 100},
      {"0xFFFFFFFF", -1}, {"0x", -7},    {"0x1G", -7},        {"0x123456789", -7}, {"abc", -7},
      {"", -7},           {"12abc", -7}, {"99999999999", -7}, {"1.5", -7},
  };
  for (const Case &c : cases) {
    WriteBytes(QByteArray("[S]\r\nv=") + c.text + "\r\n");
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "v", -7), c.expected) << "text '" << c.text << "'";
  }
}

TEST_F(IniFileTest, BoolsAreNonZeroIntegersElseDefault) {
  struct Case {
    const char *text;
    bool defaultValue;
    bool expected;
  };
  // "yes" appears with both defaults to show that the default is passed through rather than a
  // fixed false.
  const Case cases[] = {
      {"1", false, true},   {"0", true, false},    {"-2", false, true},
      {"0x0", true, false}, {"yes", false, false}, {"yes", true, true},
  };
  for (const Case &c : cases) {
    WriteBytes(QByteArray("[S]\r\nv=") + c.text + "\r\n");
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadBool("S", "v", c.defaultValue), c.expected) << "text '" << c.text << "'";
  }
}

TEST_F(IniFileTest, MissingFileOrKeyGivesDefaults) {
  const TIniFile ini(Path());
  // A missing file counts as a good read, unlike the directory in UnreadableFileGivesDefaults.
  EXPECT_TRUE(ini.ReadOk());
  EXPECT_EQ(ini.ReadStatus(), TIniFile::TReadStatus::Missing);
  EXPECT_FALSE(ini.SectionExists("RuvWebcamQR"));
  EXPECT_EQ(ini.ReadString("RuvWebcamQR", "cam", "none"), "none");
  EXPECT_EQ(ini.ReadInteger("RuvWebcamQR", "pre", 60), 60);
  EXPECT_FALSE(ini.ReadBool("RuvWebcamQR", "reverse", false));
}

TEST_F(IniFileTest, MalformedOrBinaryFileGivesDefaultsAndSurvivesRewrite) {
  QByteArray garbage("key before any section\r\n=no key\r\n[broken\r\n\xFF\xFE\x00\x01 junk");
  garbage.append(QByteArray(300, '\0'));
  garbage.append("\n[RuvWebcamQR\npre=abc\n");
  WriteBytes(garbage);
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadStatus(), TIniFile::TReadStatus::NotText);
  EXPECT_EQ(ini.ReadInteger("RuvWebcamQR", "pre", 60), 60);
  EXPECT_EQ(ini.ReadString("RuvWebcamQR", "cam", "d"), "d");
  // Unusable contents don't block saving: the new value must be found by a fresh read.
  ini.WriteInteger("RuvWebcamQR", "pre", 70);
  ASSERT_EQ(ini.UpdateFile(), QString());
  EXPECT_EQ(TIniFile(Path()).ReadInteger("RuvWebcamQR", "pre", 60), 70);
}

TEST_F(IniFileTest, UnreadableFileGivesDefaults) {
  // A directory where the file should be cannot be read as a file.
  ASSERT_TRUE(QDir(dir.path()).mkdir("RuvWebCamQR.ini"));
  const TIniFile ini(Path());
  EXPECT_FALSE(ini.ReadOk());
  EXPECT_EQ(ini.ReadStatus(), TIniFile::TReadStatus::Unreadable);
  EXPECT_EQ(ini.ReadInteger("RuvWebcamQR", "pre", 60), 60);
}

TEST_F(IniFileTest, FileAboveTheSizeLimitIsNotRead) {
  // The eight bytes before the filler push the file just over the limit, so even the valid section
  // at its start must be absent.
  WriteBytes("[S]\nk=1\n" + QByteArray(TIniFile::kMaxFileSize, ';'));
  const TIniFile ini(Path());
  EXPECT_EQ(ini.ReadStatus(), TIniFile::TReadStatus::TooLarge);
  EXPECT_FALSE(ini.SectionExists("S"));
}

TEST_F(IniFileTest, RepeatedKeysAreCountedAndTheRepeatsRemoved) {
  WriteBytes("[S]\nk=1\nother=x\nK=2\nk=3\n[T]\nk=4\n");
  TIniFile ini(Path());
  // K=2 counts too, since case is ignored, but k=4 belongs to [T].
  EXPECT_EQ(ini.ValueCount("S", "k"), 3);
  EXPECT_EQ(ini.ValueCount("T", "k"), 1);
  EXPECT_EQ(ini.ValueCount("U", "k"), 0);
  // The first occurrence stays, so k reads 1; other keys and [T] are untouched.
  ini.RemoveRepeats("S", "k");
  EXPECT_EQ(ini.ValueCount("S", "k"), 1);
  EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
  EXPECT_EQ(ini.Serialize(), kBom + "[S]\r\nk=1\r\nother=x\r\n[T]\r\nk=4\r\n");
}

TEST_F(IniFileTest, FailedWriteReportsReasonAndKeepsOldFile) {
  // The parent folders don't exist, and UpdateFile must report that rather than create them.
  const QString missingDir = dir.filePath("no/such/folder/x.ini");
  TIniFile ini(missingDir);
  ini.WriteString("S", "k", "v");
  EXPECT_NE(ini.UpdateFile(), QString());
  EXPECT_FALSE(QFile::exists(missingDir));
}

TEST_F(IniFileTest, ValuesWithLineBreaksCannotCorruptTheFile) {
  TIniFile ini(Path());
  ini.WriteString("S", "cam", "two\r\nlines\n[Evil]\nk=v");
  // Written after cam on purpose: if the line breaks went out raw, this key would fall under
  // [Evil] and reading it from S would give 0.
  ini.WriteString("S", "pre", "50");
  ASSERT_EQ(ini.UpdateFile(), QString());
  const TIniFile back(Path());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.ReadInteger("S", "pre", 0), 50);
}

} // namespace
