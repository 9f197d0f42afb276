#pragma once
// TMainThreadGate: how a scan worker runs a step on the main thread and waits
// for it, without ever outliving the window it reaches.
//
// Call() posts the step to the main thread and blocks until it has run. Close()
// (main thread, before the window goes away) turns every pending and future
// Call() into a no-op that returns false at once, so a worker never touches a
// destroyed window and the main thread can wait for workers without a deadlock
// on a worker that is waiting for the main thread.

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace ruvqr::app {

class TMainThreadGate : public std::enable_shared_from_this<TMainThreadGate> {
public:
  // `context` lives on the main thread and must outlive every Call() made
  // before Close().
  static std::shared_ptr<TMainThreadGate> Create(QObject *context);

  // Runs `step` on the main thread and waits for it. Returns true when the step
  // ran, false when the gate was closed first (the step then never runs).
  // Never call it from the main thread.
  bool Call(std::function<void()> step);

  // Main thread only. After it returns no step runs any more.
  void Close();
  bool IsOpen() const;

private:
  explicit TMainThreadGate(QObject *context) : FContext(context) {}

  struct TPending {
    bool done = false;
    bool ran = false;
  };

  QObject *const FContext;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  bool FOpen = true;
};

} // namespace ruvqr::app
