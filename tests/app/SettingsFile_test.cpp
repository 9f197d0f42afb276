// The settings file unit: what a load makes of hostile files, and saves that
// replace the file in one step.

#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

namespace {

using ruvqr::app::LoadSettings;
using ruvqr::app::SaveSettings;
using ruvqr::app::TIniData;
using ruvqr::app::TSettingsProblem;

const QByteArray kBom("\xEF\xBB\xBF", 3);

class SettingsFileTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path() const { return dir.filePath("RuvWebCamQR.ini"); }
  void Write(const QByteArray &bytes) const {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray Read(const QString &path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

struct TLoadCase {
  const char *name;
  QByteArray bytes;
  TSettingsProblem problem;
  int pre; // what the load gives
  bool reverse;
  bool discard; // the next save starts afresh
};

void PrintTo(const TLoadCase &c, std::ostream *os) {
  *os << c.name;
}

class SettingsLoadTest : public SettingsFileTest, public testing::WithParamInterface<TLoadCase> {};

TEST_P(SettingsLoadTest, GivesDefaultsForWhatItCannotUseAndSaysWhy) {
  const TLoadCase &c = GetParam();
  Write(c.bytes);
  const auto load = LoadSettings(Path());
  EXPECT_EQ(load.problem, c.problem);
  EXPECT_EQ(load.data.pre, c.pre);
  EXPECT_EQ(load.data.reverse, c.reverse);
  EXPECT_EQ(load.discard, c.discard);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoadTest,
    testing::Values(TLoadCase{"Good", "[RuvWebcamQR]\r\ncam=A\r\npre=45\r\nreverse=1\r\n",
                              TSettingsProblem::None, 45, true, false},
                    TLoadCase{"BinaryJunk", QByteArray("[RuvWebcamQR]\npre=45\n\0\xff\xfe", 24),
                              TSettingsProblem::NotText, 60, false, true},
                    TLoadCase{"InvalidUtf8", "[RuvWebcamQR]\npre=45\ncam=\xC3\x28\n",
                              TSettingsProblem::NotText, 60, false, true},
                    TLoadCase{"TenMegabyteLine",
                              "[RuvWebcamQR]\npre=45\ncam=" + QByteArray(10 * 1024 * 1024, 'x') +
                                  "\n",
                              TSettingsProblem::TooLarge, 60, false, true},
                    TLoadCase{"MissingSection", "[Else]\npre=45\nreverse=1\n",
                              TSettingsProblem::NoSection, 60, false, false},
                    TLoadCase{"RepeatedKey", "[RuvWebcamQR]\npre=45\nreverse=1\nPRE=50\n",
                              TSettingsProblem::RepeatedKey, 60, true, false},
                    TLoadCase{"Empty", "", TSettingsProblem::NoSection, 60, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, MissingFileIsNoProblemUnlessItsFolderCannotBeMade) {
  const auto fresh = LoadSettings(Path());
  EXPECT_EQ(fresh.problem, TSettingsProblem::None);
  EXPECT_EQ(fresh.data.pre, 60);
  // A file where the folder should be: nothing can be saved there, even by root.
  Write("x");
  const QString below = Path() + "/config/RuvWebCamQR.ini";
  EXPECT_EQ(LoadSettings(below).problem, TSettingsProblem::FolderNotWritable);
  EXPECT_NE(SaveSettings(below, TIniData{}, false), QString());
  EXPECT_EQ(Read(Path()), QByteArray("x"));
}

TEST_F(SettingsFileTest, SaveKeepsOtherSectionsDropsRepeatsAndDiscardsJunk) {
  Write("[Other]\r\nk=v\r\n[RuvWebcamQR]\r\npre=45\r\nextra=1\r\npre=50\r\n");
  TIniData data;
  data.cam = "Cam";
  data.pre = 70;
  ASSERT_EQ(SaveSettings(Path(), data, false), QString());
  EXPECT_EQ(Read(Path()), kBom +
                              "[Other]\r\nk=v\r\n[RuvWebcamQR]\r\npre=70\r\nextra=1\r\ncam=Cam\r\n"
                              "media=\r\nreverse=0\r\nmulti=0\r\n");
  ASSERT_EQ(SaveSettings(Path(), data, true), QString());
  EXPECT_EQ(Read(Path()), kBom + "[RuvWebcamQR]\r\ncam=Cam\r\nmedia=\r\npre=70\r\nreverse=0\r\n"
                                 "multi=0\r\n");
}

// The several-symbols switch: off when the key is missing, any non-zero
// integer is on, a repeated key falls back to off; a save writes it last.
TEST_F(SettingsFileTest, MultiKeyIsReadAsABooleanAndWrittenLast) {
  const struct {
    QByteArray file;
    bool multi;
    TSettingsProblem problem;
  } cases[] = {
      {"[RuvWebcamQR]\r\npre=45\r\n", false, TSettingsProblem::None},
      {"[RuvWebcamQR]\r\nmulti=1\r\n", true, TSettingsProblem::None},
      {"[RuvWebcamQR]\r\nMULTI=0x10\r\n", true, TSettingsProblem::None},
      {"[RuvWebcamQR]\r\nmulti=0\r\n", false, TSettingsProblem::None},
      {"[RuvWebcamQR]\r\nmulti=yes\r\n", false, TSettingsProblem::None},
      {"[RuvWebcamQR]\r\nmulti=1\r\nmulti=1\r\n", false, TSettingsProblem::RepeatedKey},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    Write(c.file);
    const auto load = LoadSettings(Path());
    EXPECT_EQ(load.data.multi, c.multi);
    EXPECT_EQ(load.problem, c.problem);
  }
  TIniData data;
  data.multi = true;
  ASSERT_EQ(SaveSettings(Path(), data, true), QString());
  EXPECT_EQ(Read(Path()),
            kBom + "[RuvWebcamQR]\r\ncam=\r\nmedia=\r\npre=60\r\nreverse=0\r\nmulti=1\r\n");
  EXPECT_TRUE(LoadSettings(Path()).data.multi);
}

// A save writes a new file and puts it in place of the old one: a second name
// for the old file (a hard link) still holds the old contents whole, so a
// save that stops half-way can never leave a half-written settings file.
TEST_F(SettingsFileTest, SaveReplacesTheFileInOneStep) {
  const QByteArray old = kBom + "[RuvWebcamQR]\r\npre=45\r\n";
  Write(old);
  const QString snapshot = dir.filePath("snapshot");
  ASSERT_EQ(::link(QFile::encodeName(Path()).constData(), QFile::encodeName(snapshot).constData()),
            0);
  TIniData data;
  data.pre = 90;
  ASSERT_EQ(SaveSettings(Path(), data, false), QString());
  EXPECT_EQ(Read(snapshot), old);
  EXPECT_EQ(LoadSettings(Path()).data.pre, 90);
  // Nothing else is left behind in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u',').toStdString(),
            "RuvWebCamQR.ini,snapshot");
}

} // namespace
