// A stand-in for the desktop's ScreenCast portal on a private session bus, for
// the tests of TScreenCastPortal. It answers as xdg-desktop-portal does
// (request objects named after the caller and its handle_token, answers as
// Response signals) and can be told to misbehave:
//
//   --node N --width W --height H   the stream Start hands out
//   --answer STEP=CODE              STEP's Response carries CODE (1 cancelled)
//   --silent STEP                   STEP never gets its Response
//   --no-streams                    Start answers without a stream
//   --no-remote                     OpenPipeWireRemote fails
//
// STEP is CreateSession, SelectSources or Start. A SelectSources without
// "types" = 1 (a monitor) or for an unknown session is answered with code 2.
// Each call and the session's Close are written to standard output, one line
// each.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct TStream {
  quint32 Node = 0;
  QVariantMap Properties;
};
struct TSize {
  int Width = 0;
  int Height = 0;
};

QDBusArgument &operator<<(QDBusArgument &argument, const TStream &stream) {
  argument.beginStructure();
  argument << stream.Node << stream.Properties;
  argument.endStructure();
  return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, TStream &stream) {
  argument.beginStructure();
  argument >> stream.Node >> stream.Properties;
  argument.endStructure();
  return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const TSize &size) {
  argument.beginStructure();
  argument << size.Width << size.Height;
  argument.endStructure();
  return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, TSize &size) {
  argument.beginStructure();
  argument >> size.Width >> size.Height;
  argument.endStructure();
  return argument;
}

} // namespace

Q_DECLARE_METATYPE(TStream)
Q_DECLARE_METATYPE(TSize)
Q_DECLARE_METATYPE(QList<TStream>)

namespace {

void Log(const QString &line) {
  std::printf("%s\n", qUtf8Printable(line));
  std::fflush(stdout);
}

struct TBehaviour {
  quint32 Node = 0;
  TSize Size;
  QMap<QString, uint> Answers; // step -> response code
  QStringList Silent;
  bool NoStreams = false;
  bool NoRemote = false;
};

class TFakeSession : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public slots:
  void Close() { Log(QStringLiteral("Close")); }
};

class TFakeScreenCast : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
public:
  explicit TFakeScreenCast(TBehaviour behaviour) : FBehaviour(std::move(behaviour)) {}

public slots:
  QDBusObjectPath CreateSession(const QVariantMap &options) {
    Log(QStringLiteral("CreateSession"));
    FSession = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                   .arg(Caller(), options.value(QStringLiteral("session_handle_token")).toString());
    QDBusConnection::sessionBus().registerObject(FSession, &FSessionObject,
                                                 QDBusConnection::ExportAllSlots);
    QVariantMap results;
    results.insert(QStringLiteral("session_handle"), FSession);
    return Answer(QStringLiteral("CreateSession"), options, 0, results);
  }

  QDBusObjectPath SelectSources(const QDBusObjectPath &session, const QVariantMap &options) {
    Log(QStringLiteral("SelectSources"));
    const bool monitor = options.value(QStringLiteral("types")).toUInt() == 1;
    return Answer(QStringLiteral("SelectSources"), options,
                  monitor && session.path() == FSession ? 0 : 2, {});
  }

  QDBusObjectPath Start(const QDBusObjectPath &session, const QString &, const QVariantMap &options) {
    Log(QStringLiteral("Start"));
    QVariantMap results;
    if (!FBehaviour.NoStreams) {
      TStream stream;
      stream.Node = FBehaviour.Node;
      stream.Properties.insert(QStringLiteral("size"), QVariant::fromValue(FBehaviour.Size));
      results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<TStream>{stream}));
    }
    return Answer(QStringLiteral("Start"), options, session.path() == FSession ? 0 : 2, results);
  }

  QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath &session, const QVariantMap &) {
    Log(QStringLiteral("OpenPipeWireRemote"));
    if (FBehaviour.NoRemote || session.path() != FSession) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("no remote"));
      return {};
    }
    // Any descriptor serves: the tests only see that one arrives.
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    QDBusUnixFileDescriptor remote(fd);
    close(fd);
    return remote;
  }

private:
  QString Caller() const {
    QString sender = message().service();
    sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return sender;
  }

  // The request object's path; its Response follows shortly after the reply.
  QDBusObjectPath Answer(const QString &step, const QVariantMap &options, uint code,
                         const QVariantMap &results) {
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(Caller(), options.value(QStringLiteral("handle_token")).toString());
    if (!FBehaviour.Silent.contains(step)) {
      const uint answer = FBehaviour.Answers.value(step, code);
      QTimer::singleShot(20, this, [path, answer, results] {
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << answer << results;
        QDBusConnection::sessionBus().send(response);
      });
    }
    return QDBusObjectPath(path);
  }

  TBehaviour FBehaviour;
  QString FSession;
  TFakeSession FSessionObject;
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<TStream>();
  qDBusRegisterMetaType<TSize>();
  qDBusRegisterMetaType<QList<TStream>>();
  TBehaviour behaviour;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString &arg = args[i];
    const QString next = i + 1 < args.size() ? args[i + 1] : QString();
    if (arg == QStringLiteral("--node"))
      behaviour.Node = next.toUInt(), ++i;
    else if (arg == QStringLiteral("--width"))
      behaviour.Size.Width = next.toInt(), ++i;
    else if (arg == QStringLiteral("--height"))
      behaviour.Size.Height = next.toInt(), ++i;
    else if (arg == QStringLiteral("--answer"))
      behaviour.Answers.insert(next.section(QLatin1Char('='), 0, 0),
                               next.section(QLatin1Char('='), 1).toUInt()),
          ++i;
    else if (arg == QStringLiteral("--silent"))
      behaviour.Silent.append(next), ++i;
    else if (arg == QStringLiteral("--no-streams"))
      behaviour.NoStreams = true;
    else if (arg == QStringLiteral("--no-remote"))
      behaviour.NoRemote = true;
    else {
      std::fprintf(stderr, "fake portal: unknown argument %s\n", qUtf8Printable(arg));
      return 2;
    }
  }
  TFakeScreenCast portal(behaviour);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
    std::fprintf(stderr, "fake portal: cannot register: %s\n",
                 qUtf8Printable(bus.lastError().message()));
    return 3;
  }
  // Ends when the test ends it; a time limit in case the test cannot.
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  return app.exec();
}

#include "FakeScreenCastPortal.moc"
