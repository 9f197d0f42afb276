#include "MainThreadGate.h"

#include <QMetaObject>

namespace ruvqr::app {

std::shared_ptr<TMainThreadGate> TMainThreadGate::Create(QObject *context) {
  return std::shared_ptr<TMainThreadGate>(new TMainThreadGate(context));
}

bool TMainThreadGate::Call(std::function<void()> step) {
  auto pending = std::make_shared<TPending>();
  std::unique_lock lock(FMutex);
  if (!FOpen)
    return false;
  // Posting under the lock: Close() cannot complete (and the context cannot go
  // away) between the check above and the post.
  QMetaObject::invokeMethod(
      FContext,
      [self = shared_from_this(), pending, step = std::move(step)] {
        // Runs on the main thread, where Close() also runs: no race on FOpen.
        bool run = false;
        {
          const std::lock_guard guard(self->FMutex);
          run = self->FOpen;
        }
        if (run) {
          try {
            step();
          } catch (...) {
            // A failing step ends only its own worker's wish; the window goes on.
          }
        }
        {
          const std::lock_guard guard(self->FMutex);
          pending->ran = run;
          pending->done = true;
        }
        self->FChanged.notify_all();
      },
      Qt::QueuedConnection);
  FChanged.wait(lock, [&] { return pending->done || !FOpen; });
  return pending->ran;
}

void TMainThreadGate::Close() {
  {
    const std::lock_guard guard(FMutex);
    FOpen = false;
  }
  FChanged.notify_all();
}

bool TMainThreadGate::IsOpen() const {
  const std::lock_guard guard(FMutex);
  return FOpen;
}

} // namespace ruvqr::app
