#pragma once
// Helpers for driving the real window: symbol images written as PNG files,
// file sources registered with the capture layer, a fresh settings folder per
// test, and waiting on the event loop.

#include "Bitmap.h"
#include "QtImage.h"
#include "U_RuvWebCamPhoto_Main.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ruvqr::apptest {

using testsupport::ToQImage;

// Runs the event loop until `done` holds or `timeoutMs` pass; returns `done()`.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 10000);
// Runs the event loop for `ms` milliseconds.
void Pump(int ms);

class WindowTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A 640 x 480 camera-like frame holding a QR code of `text`, saved as
  // <name>.png; returns the path.
  QString WriteQrImage(const QString &name, const std::string &text);
  // Saves `image` as <name>.png; returns the path.
  QString WriteImage(const QString &name, const QImage &image);
  // Registers the files as cameras (their friendly names are the base names);
  // while a window runs, this is plugging them in.
  void AddSources(const QStringList &paths);
  // Withdraws them again: unplugging. TearDown withdraws the rest.
  void RemoveSources(const QStringList &paths);
  // Writes the settings file the next window reads.
  void WriteSettings(const QString &cam, const QString &media = QString(), int pre = 60,
                     bool reverse = false, bool multi = false);
  QByteArray SettingsBytes() const;

  // Opens the window and waits until it shows a frame from camera `cam`.
  void OpenWindow();
  bool WaitForPreview(int timeoutMs = 10000);
  // Chooses the camera row named `name` as a user click does.
  void ChooseCamera(const QString &name);
  // Waits until the result list holds `count` entries; on a timeout the
  // failure names what the window was doing (camera, preview, scans, notice).
  testing::AssertionResult WaitForRows(int count, int timeoutMs = 20000);
  // The window's state in one line, for failure messages.
  std::string WindowState() const;

  QTemporaryDir files;
  QTemporaryDir config;
  std::unique_ptr<app::TF_WebCamPhoto> window;
  // Unique per test, so that sources registered by earlier tests in the same
  // process never collide with this test's names.
  QString prefix;
  QStringList added; // sources registered by this test
};

} // namespace ruvqr::apptest
