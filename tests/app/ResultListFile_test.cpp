/*
 * Saves lists to a temporary folder and checks the bytes on disk, including that empty entries
 * keep their line ending. SaveResultList answers with an empty string on success and a reason
 * otherwise, so the tests compare its result with QString().
 */
#include "ResultListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ruvqr::app::ResultListBytes;
using ruvqr::app::SaveResultList;

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

TEST(ResultListFile, EveryEntryEndsWithCrLfUtf8WithoutBom) {
  struct Case {
    QStringList entries;
    QByteArray bytes;
  };
  const Case cases[] = {
      {{"abc", "xyz"}, QByteArray("abc\r\nxyz\r\n")},
      {{QString::fromUtf8("日本")}, QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\r\n")},
      {{"", "a"}, QByteArray("\r\na\r\n")},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case &c : cases) {
    const QString path = dir.filePath("list.txt");
    // Each case saves over the file of the one before, and the contents shrink from 10 to 8 to 5
    // bytes, so bytes left over from a longer list would show in the comparison.
    ASSERT_EQ(SaveResultList(path, c.entries), QString());
    EXPECT_EQ(FileBytes(path), c.bytes);
    EXPECT_EQ(ResultListBytes(c.entries), c.bytes);
  }
}

TEST(ResultListFile, AbcXyzIsExactlyTenBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("saved.txt");
  ASSERT_EQ(SaveResultList(path, {"abc", "xyz"}), QString());
  EXPECT_EQ(QFileInfo(path).size(), 10);
}

TEST(ResultListFile, FailedSaveGivesReasonAndLeavesExistingFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder in the way: the file cannot be created there, whoever runs the test.
  const QString blocked = dir.filePath("blocked.txt");
  ASSERT_TRUE(QDir(dir.path()).mkdir("blocked.txt"));
  EXPECT_NE(SaveResultList(blocked, {"abc"}), QString());
  EXPECT_TRUE(QFileInfo(blocked).isDir());

  EXPECT_NE(SaveResultList(dir.filePath("missing/dir/list.txt"), {"abc"}), QString());
}

} // namespace
