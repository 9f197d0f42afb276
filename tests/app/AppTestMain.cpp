// Test main for the window's tests: a QApplication on the offscreen platform
// (unless another one is asked for) and private, empty XDG folders, so tests
// never read or write the user's settings. Qt's Japanese texts are loaded as
// the program loads them.

#include "QtTranslation.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir runtimeDir;
  QTemporaryDir configDir;
  if (!runtimeDir.isValid() || !configDir.isValid())
    return 2;
  QFile::setPermissions(runtimeDir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));

  QApplication app(argc, argv);
  // As the program does: Qt's own texts in Japanese.
  if (!ruvqr::app::InstallQtJapanese(app))
    return 2;
  return RUN_ALL_TESTS();
}
