// TScreenCastPortal against a stand-in portal (FakeScreenCastPortal.cpp) on a
// private session bus: the whole exchange, the user cancelling, a portal that
// refuses, one that never answers, and answers without a usable stream.

#include "ScreenCastPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ruvqr {
namespace {

using namespace std::chrono_literals;

const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// The stand-in portal while the test runs; ended with the test.
class TFakePortal {
public:
  // Succeeds only once the portal's name is on the session bus: a process that has started may not
  // own the name yet, and a request sent too early would find no portal. The bus is polled every
  // 20 ms for up to 5 s.
  bool Start(const QStringList &arguments) {
    FProcess.start(QStringLiteral(RUVQR_FAKE_PORTAL), arguments);
    if (!FProcess.waitForStarted(5000))
      return false;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      if (bus->isServiceRegistered(kPortalName))
        return true;
      QTest::qWait(20);
    }
    return false;
  }
  // What the portal was asked, one call a line.
  QStringList Calls() {
    // Reading empties the process's buffer, so the text is gathered in FOutput and each call
    // returns the whole list since the start. This lets a caller poll it until the list is
    // complete.
    FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
    return FOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  ~TFakePortal() {
    // A case without a portal never starts the process, so there is nothing to stop or wait for.
    if (FProcess.state() == QProcess::NotRunning)
      return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(3000))
      FProcess.kill();
    FProcess.waitForFinished(3000);
    // The name goes with the process; the next case starts a new one.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() &&
           QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortalName))
      QTest::qWait(20);
  }

private:
  QProcess FProcess;
  QString FOutput;
};

struct TCase {
  const char *Name;
  // When false, nothing owns the portal's name, and Arguments and Calls are not used.
  bool PortalRuns;
  QStringList Arguments;
  std::optional<TScreenCastFailure> Failure; // none: the stream is shared
  QStringList Calls; // the portal's calls, in order, the session's Close last
};

const quint32 kNode = 57;
// The answer of a portal that shares a stream; the failing cases append options to it. The width
// and height appear again as plain numbers in the test body, so change both places together.
const QStringList kShared = {QStringLiteral("--node"), QString::number(kNode),
                             QStringLiteral("--width"), QStringLiteral("1024"),
                             QStringLiteral("--height"), QStringLiteral("640")};
const QStringList kAllCalls = {QStringLiteral("CreateSession"), QStringLiteral("SelectSources"),
                               QStringLiteral("Start"), QStringLiteral("OpenPipeWireRemote")};

QStringList With(QStringList list, const QStringList &more) {
  list += more;
  return list;
}

class ScreenCastPortalTest : public testing::TestWithParam<TCase> {};

TEST_P(ScreenCastPortalTest, ExchangeEndsAsThePortalAnswers) {
  const TCase &c = GetParam();
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
      << "no session bus: run the test under dbus-run-session";
  TFakePortal fake;
  if (c.PortalRuns) {
    ASSERT_TRUE(fake.Start(c.Arguments)) << "the stand-in portal did not start";
  }

  TScreenCastLimits limits;
  // Both limits are far below the 5 s wait for an answer, so a silent portal ends in a timeout
  // failure within that wait.
  limits.Step = 400ms;
  limits.Choice = 800ms;
  auto portal = std::make_unique<TScreenCastPortal>(QDBusConnection::sessionBus(), limits);
  QSignalSpy ready(portal.get(), &TScreenCastPortal::Ready);
  QSignalSpy failed(portal.get(), &TScreenCastPortal::Failed);
  portal->Request();
  // Busy must hold as soon as Request returns, even with no portal on the bus, so the outcome has
  // to arrive later, through the event loop that qWaitFor runs.
  EXPECT_TRUE(portal->Busy());
  // Every step has a time limit, so an answer always comes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 5000));
  EXPECT_FALSE(portal->Busy());

  if (c.Failure) {
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(failed.front().front().value<TScreenCastFailure>(), *c.Failure);
  } else {
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    const auto stream = ready.front().front().value<TScreenCastStream>();
    EXPECT_EQ(stream.Node, kNode);
    EXPECT_EQ(stream.Width, 1024);
    EXPECT_EQ(stream.Height, 640);
    EXPECT_TRUE(stream.Remote.isValid());
    // The sharing ends with the object.
    portal.reset();
  }
  // No second answer comes later.
  QTest::qWait(static_cast<int>(limits.Choice.count()) + 100);
  // The wait of 900 ms outlasts both limits, so a timer left running would show up as a second
  // signal. The spies keep their counts after the portal object is gone.
  EXPECT_EQ(ready.count() + failed.count(), 1);
  if (c.PortalRuns) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.Calls() == c.Calls; }, 2000))
        << qUtf8Printable(fake.Calls().join(QLatin1Char(' ')));
  }
}

// Close is expected wherever CreateSession was answered with success, and not where it was refused
// or left unanswered. An answer of 1 to Start counts as cancelled, while a 2 to the earlier steps
// counts as refused. NoStream and NoRemote end in the same failure, but only NoRemote gets as far
// as OpenPipeWireRemote. The table must stay below kShared and kAllCalls, which it copies while
// being initialised.
const TCase kCases[] = {
    {"Shared", true, kShared, std::nullopt, With(kAllCalls, {QStringLiteral("Close")})},
    {"NoPortal", false, {}, TScreenCastFailure::NoPortal, {}},
    {"UserCancels", true, With(kShared, {QStringLiteral("--answer"), QStringLiteral("Start=1")}),
     TScreenCastFailure::Cancelled,
     {QStringLiteral("CreateSession"), QStringLiteral("SelectSources"), QStringLiteral("Start"),
      QStringLiteral("Close")}},
    {"SelectRefused", true,
     With(kShared, {QStringLiteral("--answer"), QStringLiteral("SelectSources=2")}),
     TScreenCastFailure::Refused,
     {QStringLiteral("CreateSession"), QStringLiteral("SelectSources"), QStringLiteral("Close")}},
    {"SessionRefused", true,
     With(kShared, {QStringLiteral("--answer"), QStringLiteral("CreateSession=2")}),
     TScreenCastFailure::Refused, {QStringLiteral("CreateSession")}},
    {"NoAnswerToCreate", true,
     With(kShared, {QStringLiteral("--silent"), QStringLiteral("CreateSession")}),
     TScreenCastFailure::TimedOut, {QStringLiteral("CreateSession")}},
    {"NoChoiceMade", true, With(kShared, {QStringLiteral("--silent"), QStringLiteral("Start")}),
     TScreenCastFailure::TimedOut,
     {QStringLiteral("CreateSession"), QStringLiteral("SelectSources"), QStringLiteral("Start"),
      QStringLiteral("Close")}},
    {"NoStream", true, With(kShared, {QStringLiteral("--no-streams")}),
     TScreenCastFailure::NoStream,
     {QStringLiteral("CreateSession"), QStringLiteral("SelectSources"), QStringLiteral("Start"),
      QStringLiteral("Close")}},
    {"NoRemote", true, With(kShared, {QStringLiteral("--no-remote")}),
     TScreenCastFailure::NoStream, With(kAllCalls, {QStringLiteral("Close")})},
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Portal, ScreenCastPortalTest, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
} // namespace ruvqr
