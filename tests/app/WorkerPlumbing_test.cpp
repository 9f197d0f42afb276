// The scan workers' plumbing: the cap on running workers and the gate through
// which workers reach the main thread, including shutdown while a worker waits.

#include "MainThreadGate.h"
#include "ScanScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using ruvqr::app::TMainThreadGate;
using ruvqr::app::TScanScheduler;

// Lets the main thread hold jobs until it opens the latch.
class Latch {
public:
  void Open() {
    {
      const std::lock_guard g(m);
      open = true;
    }
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock l(m);
    cv.wait(l, [&] { return open; });
  }

private:
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
};

// Runs the event loop until `done` holds or 5 s pass.
template <class Pred> bool PumpUntil(Pred done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

TEST(TScanScheduler, StartsNoWorkerWhileTheLimitIsRunning) {
  for (const unsigned limit : {1u, 2u, 3u}) {
    SCOPED_TRACE(limit);
    Latch latch;
    TScanScheduler scheduler(limit);
    for (unsigned i = 0; i < limit; ++i)
      EXPECT_TRUE(scheduler.TryStart([&] { latch.Wait(); }));
    EXPECT_FALSE(scheduler.TryStart([] {}));
    EXPECT_EQ(scheduler.Running(), limit);
    EXPECT_EQ(scheduler.Counts().started, limit);
    EXPECT_EQ(scheduler.Counts().finished, 0u);
    EXPECT_EQ(scheduler.Counts().skipped, 1u);
    latch.Open();
    ASSERT_TRUE(PumpUntil([&] { return scheduler.Running() == 0; }));
    EXPECT_TRUE(scheduler.TryStart([] {}));
    scheduler.JoinAll();
    const ruvqr::app::TScanCounts counts = scheduler.Counts();
    EXPECT_EQ(counts.started, limit + 1);
    EXPECT_EQ(counts.finished, limit + 1);
    EXPECT_EQ(counts.failed, 0u);
    EXPECT_EQ(counts.skipped, 1u);
  }
}

TEST(TScanScheduler, ThrowingJobEndsQuietlyAndFreesItsPlace) {
  TScanScheduler scheduler(1);
  ASSERT_TRUE(scheduler.TryStart([] { throw std::runtime_error("Format exception"); }));
  ASSERT_TRUE(PumpUntil([&] { return scheduler.Running() == 0; }));
  std::atomic<bool> ran{false};
  ASSERT_TRUE(scheduler.TryStart([&] { ran = true; }));
  scheduler.JoinAll();
  EXPECT_TRUE(ran);
  // The failed job counts as finished: no scan is lost.
  EXPECT_EQ(scheduler.Counts().started, 2u);
  EXPECT_EQ(scheduler.Counts().finished, 2u);
  EXPECT_EQ(scheduler.Counts().failed, 1u);
}

TEST(TMainThreadGate, CallRunsStepOnTheMainThreadAndWaitsForIt) {
  QObject context;
  const auto gate = TMainThreadGate::Create(&context);
  std::atomic<bool> stepOnMain{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> result{false};
  int value = 0;
  TScanScheduler scheduler(1);
  ASSERT_TRUE(scheduler.TryStart([&] {
    result = gate->Call([&] {
      stepOnMain = QThread::currentThread() == context.thread();
      value = 42;
    });
    returned = true;
  }));
  // Without the event loop the step cannot run, so the worker keeps waiting.
  QThread::msleep(50);
  EXPECT_FALSE(returned);
  ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
  scheduler.JoinAll();
  EXPECT_TRUE(result);
  EXPECT_TRUE(stepOnMain);
  EXPECT_EQ(value, 42);
}

TEST(TMainThreadGate, ClosingReleasesAWaitingWorkerWithoutRunningItsStep) {
  std::atomic<bool> stepRan{false};
  std::atomic<bool> result{true};
  {
    auto context = std::make_unique<QObject>();
    const auto gate = TMainThreadGate::Create(context.get());
    TScanScheduler scheduler(1);
    std::atomic<bool> calling{false};
    ASSERT_TRUE(scheduler.TryStart([&, gate] {
      calling = true;
      result = gate->Call([&] { stepRan = true; });
    }));
    while (!calling)
      QThread::msleep(1);
    QThread::msleep(20); // the worker now waits inside Call
    // Shutdown as the window does it: close, then wait for the workers, with no
    // event loop running. This must not deadlock.
    gate->Close();
    scheduler.JoinAll();
    context.reset(); // the step's event dies with its receiver
    EXPECT_FALSE(gate->Call([&] { stepRan = true; }));
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(result);
  EXPECT_FALSE(stepRan);
}

TEST(TMainThreadGate, StepPostedBeforeCloseDoesNotRunAfterIt) {
  QObject context;
  const auto gate = TMainThreadGate::Create(&context);
  std::atomic<bool> stepRan{false};
  std::atomic<bool> posted{false};
  TScanScheduler scheduler(1);
  ASSERT_TRUE(scheduler.TryStart([&] {
    posted = true;
    gate->Call([&] { stepRan = true; });
  }));
  while (!posted)
    QThread::msleep(1);
  QThread::msleep(20);
  gate->Close();
  scheduler.JoinAll();
  // The queued step is still in the event queue; delivering it now must not run it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(stepRan);
}

} // namespace
