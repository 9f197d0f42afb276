// ruvwebcamqr: the webcam barcode reader's window.
//
//   ruvwebcamqr [--source PATH]...
//   ruvwebcamqr --help | --version
//
// Every --source PATH (an image, shown frozen, or a video, looped) is offered
// as a camera next to the real ones. SIGINT and SIGTERM close the window as
// its close button does: the settings are written, the capture is torn down
// and the program exits with status 0.

#include "QtTranslation.h"
#include "SignalCloser.h"
#include "U_RuvWebCamPhoto_Main.h"
#include "capture/FileSources.h"
#include "capture/GStreamerInit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifndef RUVQR_VERSION
#define RUVQR_VERSION "unknown"
#endif

int main(int argc, char *argv[]) {
#ifdef __GLIBC__
  // Frames (0.9 MB at 640 x 480, 6 MB at 1920 x 1080) are allocated and freed
  // many times a second. glibc raises its mmap threshold to the largest block
  // freed so far, after which frames come from the heap, between the small
  // allocations that live on (result texts, Qt's); the heap then fragments
  // and the program grows by a megabyte or two an hour. A fixed threshold
  // keeps each frame in its own mapping, handed back to the system on free.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ruvwebcamqr"));
  QApplication::setApplicationDisplayName(QStringLiteral("Ruv WebCam QR Code Reader"));
  QApplication::setApplicationVersion(QStringLiteral(RUVQR_VERSION));
  // The desktop entry, the icon and the AppStream metadata share this id.
  QApplication::setDesktopFileName(QStringLiteral("io.github.ruvwebcamqr.RuvWebCamQR"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("io.github.ruvwebcamqr.RuvWebCamQR")));
  if (!ruvqr::app::InstallQtJapanese(app))
    std::fprintf(stderr, "ruvwebcamqr: Qt's Japanese texts are not installed "
                         "(package qt6-translations-l10n); Qt's own texts stay English\n");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Reads QR codes, Data Matrix and linear barcodes from a webcam."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption sourceOption(
      QStringList{QStringLiteral("source")},
      QStringLiteral("Offers an image (frozen) or video (looped) file as a camera. Repeatable."),
      QStringLiteral("PATH"));
  parser.addOption(sourceOption);
  parser.process(app);

  std::string error;
  if (!ruvqr::capture::InitGStreamer(&error)) {
    std::fprintf(stderr, "ruvwebcamqr: %s\n", error.c_str());
  } else if (const QStringList sources = parser.values(sourceOption); !sources.isEmpty()) {
    std::vector<std::string> paths;
    for (const QString &s : sources)
      paths.push_back(QFile::encodeName(s).toStdString());
    if (!ruvqr::capture::RegisterFileSources(paths, &error))
      std::fprintf(stderr, "ruvwebcamqr: the --source files cannot be offered: %s\n",
                   error.c_str());
  }

  ruvqr::app::TF_WebCamPhoto window;
  ruvqr::app::TSignalCloser closer;
  QObject::connect(&closer, &ruvqr::app::TSignalCloser::Requested, &window,
                   &ruvqr::app::TF_WebCamPhoto::CloseRequested);
  window.show();
  return QApplication::exec();
}
