#include "SignalCloser.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ruvqr::app {

namespace {

// The write end for the handler. A signal handler can reach nothing else, so
// this one value is set before the handlers are installed and cleared after
// they are removed.
volatile std::sig_atomic_t gWriteFd = -1;

extern "C" void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const int fd = gWriteFd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

constexpr int kSignals[] = {SIGINT, SIGTERM};

} // namespace

TSignalCloser::TSignalCloser(QObject *parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FFds) != 0)
    return;
  gWriteFd = FFds[0];
  FNotifier = std::make_unique<QSocketNotifier>(FFds[1], QSocketNotifier::Read);
  connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSignalCloser::OnReadable);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  FInstalled = true;
  for (const int s : kSignals)
    FInstalled = ::sigaction(s, &action, nullptr) == 0 && FInstalled;
}

TSignalCloser::~TSignalCloser() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals)
    ::sigaction(s, &action, nullptr);
  gWriteFd = -1;
  FNotifier.reset();
  for (const int fd : FFds)
    if (fd >= 0)
      ::close(fd);
}

void TSignalCloser::OnReadable() {
  unsigned char bytes[16];
  const ssize_t n = ::read(FFds[1], bytes, sizeof bytes);
  if (n > 0)
    emit Requested(bytes[n - 1]);
}

} // namespace ruvqr::app
