/*
 * Drives the portal through a chain of asynchronous D-Bus calls, with FStep telling which answer
 * is awaited. CallWithRequest subscribes to a request object's Response and sends the call;
 * OnResponse checks the code and starts the next step, until OpenRemote takes the descriptor from
 * a plain reply and Ready is emitted. One single-shot timer is restarted for each step. Errors and
 * time-outs go through Fail, which closes everything before it emits Failed.
 */
#include "ScreenCastPortal.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ruvqr {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
// SelectSources "types": 1 monitor, 2 window, 4 virtual.
constexpr uint kMonitor = 1;
// Response codes: 0 done, 1 cancelled by the user, 2 ended another way.
constexpr uint kResponseCancelled = 1;

// The request object the portal makes for a call with `token`: its path
// holds our unique bus name without the ':' and with '_' for '.'.
QString RequestPath(const QDBusConnection &bus, const QString &token) {
  // For example, the bus name ":1.42" and the token "ruvqr2" give
  // "/org/freedesktop/portal/desktop/request/1_42/ruvqr2".
  QString sender = bus.baseService();
  if (sender.startsWith(QLatin1Char(':')))
    sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The first stream of a Start answer: a(ua{sv}), each the node and its
// properties ("size" (ii) among them).
bool FirstStream(const QVariantMap &results, TScreenCastStream &stream) {
  const QVariant streams = results.value(QStringLiteral("streams"));
  // A nested container inside a variant map arrives still marshalled, as a QDBusArgument, and has
  // to be taken apart by hand in the order of its signature.
  if (!streams.canConvert<QDBusArgument>())
    return false;
  const QDBusArgument argument = streams.value<QDBusArgument>();
  if (argument.currentType() != QDBusArgument::ArrayType)
    return false;
  bool found = false;
  argument.beginArray();
  while (!argument.atEnd()) {
    quint32 node = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> node >> properties;
    argument.endStructure();
    // Later streams are read but not kept: the argument can only be walked in sequence, so each
    // structure must be consumed to reach the end of the array.
    if (found)
      continue;
    found = true;
    stream.Node = node;
    const QVariant size = properties.value(QStringLiteral("size"));
    if (size.canConvert<QDBusArgument>()) {
      const QDBusArgument pair = size.value<QDBusArgument>();
      if (pair.currentType() == QDBusArgument::StructureType) {
        int width = 0;
        int height = 0;
        pair.beginStructure();
        pair >> width >> height;
        pair.endStructure();
        // The size is optional. When it is absent, of another type or not positive, both fields
        // stay as they were and the stream still counts as found.
        if (width > 0 && height > 0) {
          stream.Width = width;
          stream.Height = height;
        }
      }
    }
  }
  argument.endArray();
  return found;
}

} // namespace

TScreenCastPortal::TScreenCastPortal(const QDBusConnection &bus, TScreenCastLimits limits,
                                     QObject *parent)
    : QObject(parent), FBus(bus), FLimits(limits) {
  // Queued connections copy their arguments by registered type, so both signal types are made
  // known here.
  qRegisterMetaType<TScreenCastStream>();
  qRegisterMetaType<TScreenCastFailure>();
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TScreenCastPortal::OnTimeOut);
}

TScreenCastPortal::~TScreenCastPortal() {
  Close();
}

QString TScreenCastPortal::NewToken() {
  return QStringLiteral("ruvqr%1").arg(++FTokens);
}

void TScreenCastPortal::Request() {
  if (Busy())
    return;
  // Not being busy does not mean that no session exists: after Ready the session stays open. An
  // earlier sharing is therefore ended before a new one begins.
  Close();
  if (!FBus.isConnected()) {
    Fail(TScreenCastFailure::NoPortal, QStringLiteral("no session bus"));
    return;
  }
  QVariantMap options;
  // This token names the session; the one that CallWithRequest adds names the request. NewToken
  // counts up for both, so the two differ.
  options.insert(QStringLiteral("session_handle_token"), NewToken());
  CallWithRequest(TStep::CreateSession, QStringLiteral("CreateSession"), {options}, FLimits.Step);
}

void TScreenCastPortal::Close() {
  FTimer.stop();
  StopListening();
  // Idle, together with the request path just cleared, makes replies still under way find nothing
  // waiting for them, so they are dropped without a signal.
  FStep = TStep::Idle;
  FStream = TScreenCastStream();
  if (!FSession.isEmpty() && FBus.isConnected()) {
    // No answer is awaited: the session goes whatever the portal says.
    FBus.asyncCall(QDBusMessage::createMethodCall(kService, FSession, kSession,
                                                  QStringLiteral("Close")));
  }
  FSession.clear();
}

void TScreenCastPortal::Listen(const QString &requestPath) {
  // At most one request is listened to at a time, so a Response needs no check of which request it
  // belongs to.
  StopListening();
  FRequestPath = requestPath;
  FBus.connect(kService, FRequestPath, kRequest, QStringLiteral("Response"), this,
               SLOT(OnResponse(uint, QVariantMap)));
}

void TScreenCastPortal::StopListening() {
  if (FRequestPath.isEmpty())
    return;
  FBus.disconnect(kService, FRequestPath, kRequest, QStringLiteral("Response"), this,
                  SLOT(OnResponse(uint, QVariantMap)));
  FRequestPath.clear();
}

void TScreenCastPortal::CallWithRequest(TStep step, const QString &method,
                                        QList<QVariant> arguments,
                                        std::chrono::milliseconds limit) {
  FStep = step;
  const QString token = NewToken();
  // The last argument must be the options map, and the list must not be empty: the request token
  // is merged into that map.
  QVariantMap options = arguments.back().toMap();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.back() = options;
  // Listening starts before the call: the answer may come before the reply.
  Listen(RequestPath(FBus, token));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
  call.setArguments(arguments);
  // This limit covers only the reply that carries the request handle, so it is the short one even
  // for Start. The wait for the Response, which may include the user's choice, is bounded by the
  // timer below.
  auto *watcher = new QDBusPendingCallWatcher(
      FBus.asyncCall(call, static_cast<int>(FLimits.Step.count())), this);
  const QString expected = FRequestPath;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, expected](QDBusPendingCallWatcher *done) {
            // A reply that comes after its Response (the next step runs
            // already) says nothing new.
            if (expected == FRequestPath)
              OnRequestReply(done);
            else
              done->deleteLater();
          });
  FTimer.start(limit);
}

void TScreenCastPortal::OnRequestReply(QDBusPendingCallWatcher *watcher) {
  watcher->deleteLater();
  // The watcher can still be read here, because deleteLater only takes effect once control is back
  // in the event loop.
  const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
  if (FStep == TStep::Idle || FStep == TStep::OpenRemote)
    return;
  if (reply.isError()) {
    const QDBusError error = reply.error();
    // These four errors mean that nothing on the bus offers the interface. NoReply is a call that
    // ran out of time, and whatever remains counts as a refusal.
    const bool absent = error.type() == QDBusError::ServiceUnknown ||
                        error.type() == QDBusError::UnknownObject ||
                        error.type() == QDBusError::UnknownInterface ||
                        error.type() == QDBusError::UnknownMethod;
    Fail(absent ? TScreenCastFailure::NoPortal
                : error.type() == QDBusError::NoReply ? TScreenCastFailure::TimedOut
                                                      : TScreenCastFailure::Refused,
         error.message());
    return;
  }
  // Older portals make the request object under another path: listen there.
  const QString handle = reply.value().path();
  if (handle != FRequestPath)
    Listen(handle);
}

void TScreenCastPortal::OnResponse(uint code, const QVariantMap &results) {
  if (FStep == TStep::Idle || FStep == TStep::OpenRemote)
    return;
  // A request answers once, so its subscription and time limit end here, before the next step sets
  // up its own.
  StopListening();
  FTimer.stop();
  if (code == kResponseCancelled) {
    Fail(TScreenCastFailure::Cancelled, QString());
    return;
  }
  if (code != 0) {
    Fail(TScreenCastFailure::Refused, QStringLiteral("response %1").arg(code));
    return;
  }
  switch (FStep) {
  case TStep::CreateSession: {
    // The handle comes as text, while the later calls expect an object path, hence the wrapping in
    // QDBusObjectPath. From here on Close has a session to end.
    FSession = results.value(QStringLiteral("session_handle")).toString();
    if (FSession.isEmpty()) {
      Fail(TScreenCastFailure::Refused, QStringLiteral("no session"));
      return;
    }
    QVariantMap options;
    options.insert(QStringLiteral("types"), kMonitor);
    options.insert(QStringLiteral("multiple"), false);
    CallWithRequest(TStep::SelectSources, QStringLiteral("SelectSources"),
                    {QVariant::fromValue(QDBusObjectPath(FSession)), options}, FLimits.Step);
    return;
  }
  case TStep::SelectSources:
    CallWithRequest(TStep::Start, QStringLiteral("Start"),
                    {QVariant::fromValue(QDBusObjectPath(FSession)), QString(), QVariantMap()},
                    FLimits.Choice);
    return;
  case TStep::Start:
    if (!FirstStream(results, FStream)) {
      Fail(TScreenCastFailure::NoStream, QStringLiteral("no stream"));
      return;
    }
    OpenRemote();
    return;
  // Already turned away at the top; listed so that the switch names each step.
  case TStep::Idle:
  case TStep::OpenRemote:
    return;
  }
}

void TScreenCastPortal::OpenRemote() {
  FStep = TStep::OpenRemote;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                     QStringLiteral("OpenPipeWireRemote"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(FSession)), QVariantMap()});
  // This method answers in its own reply and makes no request object, so a watcher is enough and
  // nothing is listened to.
  auto *watcher = new QDBusPendingCallWatcher(
      FBus.asyncCall(call, static_cast<int>(FLimits.Step.count())), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            // A Close or a time-out in the meantime has left this step, and the late reply is then
            // ignored.
            if (FStep != TStep::OpenRemote)
              return;
            FTimer.stop();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
            if (reply.isError() || !reply.value().isValid()) {
              Fail(reply.isError() && reply.error().type() == QDBusError::NoReply
                       ? TScreenCastFailure::TimedOut
                       : TScreenCastFailure::NoStream,
                   reply.isError() ? reply.error().message() : QStringLiteral("no descriptor"));
              return;
            }
            FStream.Remote = reply.value();
            // Set before the signal, so that a slot sees Busy() as false and can start another
            // exchange without being ignored.
            FStep = TStep::Idle;
            // The session stays open: closing it would end the stream.
            emit Ready(FStream);
          });
  FTimer.start(FLimits.Step);
}

void TScreenCastPortal::OnTimeOut() {
  if (FStep == TStep::Idle)
    return;
  Fail(TScreenCastFailure::TimedOut, QString());
}

void TScreenCastPortal::Fail(TScreenCastFailure failure, const QString &detail) {
  // Closing first means that a slot connected to Failed finds the portal idle and may call
  // Request() again at once.
  Close();
  emit Failed(failure, detail);
}

} // namespace ruvqr
