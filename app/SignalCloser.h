#pragma once
// TSignalCloser: turns SIGINT and SIGTERM into a Qt signal on the main thread.
//
// The handler only writes one byte to a socket pair (async-signal-safe); a
// QSocketNotifier on the other end emits Requested() from the event loop,
// where the window can close itself as its close button does.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace ruvqr::app {

class TSignalCloser : public QObject {
  Q_OBJECT
public:
  // Installs the handlers; only one TSignalCloser may exist at a time.
  explicit TSignalCloser(QObject *parent = nullptr);
  ~TSignalCloser() override;

  bool Installed() const { return FInstalled; }

signals:
  void Requested(int signalNumber);

private:
  void OnReadable();

  int FFds[2] = {-1, -1};
  bool FInstalled = false;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace ruvqr::app
