#pragma once
// The desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast) over
// D-Bus: the way a Wayland desktop shares its screen with a program. One
// exchange is CreateSession, SelectSources (one monitor), Start (the desktop
// may ask the user which screen to share) and OpenPipeWireRemote; the result
// is a PipeWire connection (a file descriptor) and the node of the screen's
// stream in it, for pipewiresrc.
//
// Every step has a time limit: a portal that never answers ends in
// TScreenCastFailure::TimedOut instead of a window that waits for ever.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

class QDBusPendingCallWatcher;

namespace ruvqr {

struct TScreenCastStream {
  QDBusUnixFileDescriptor Remote; // the PipeWire connection
  quint32 Node = 0;               // the screen's stream in it
  int Width = 0;                  // 0 when the portal did not say
  int Height = 0;
};

enum class TScreenCastFailure {
  NoPortal,  // no ScreenCast portal on the session bus
  Cancelled, // the user closed the portal's dialog
  Refused,   // the portal answered with an error
  TimedOut,  // a step got no answer in time
  NoStream,  // Start succeeded without a stream, or no PipeWire connection
};

struct TScreenCastLimits {
  std::chrono::milliseconds Step{10000};   // each call and each plain answer
  std::chrono::milliseconds Choice{120000}; // Start: the user picks a screen
};

class TScreenCastPortal : public QObject {
  Q_OBJECT
public:
  explicit TScreenCastPortal(const QDBusConnection &bus, TScreenCastLimits limits = {},
                             QObject *parent = nullptr);
  // Closes the portal session: the desktop stops sharing.
  ~TScreenCastPortal() override;

  // Begins an exchange; ends with one Ready or one Failed. Ignored while an
  // exchange runs.
  void Request();
  bool Busy() const { return FStep != TStep::Idle; }
  // Ends the exchange or the sharing (no signal).
  void Close();

signals:
  void Ready(const ruvqr::TScreenCastStream &stream);
  void Failed(ruvqr::TScreenCastFailure failure, const QString &detail);

private slots:
  void OnResponse(uint code, const QVariantMap &results);
  void OnTimeOut();

private:
  enum class TStep { Idle, CreateSession, SelectSources, Start, OpenRemote };

  QString NewToken();
  // Calls `method` expecting a request handle; its Response comes to OnResponse.
  void CallWithRequest(TStep step, const QString &method, QList<QVariant> arguments,
                       std::chrono::milliseconds limit);
  void Listen(const QString &requestPath);
  void StopListening();
  void OnRequestReply(QDBusPendingCallWatcher *watcher);
  void OpenRemote();
  void Fail(TScreenCastFailure failure, const QString &detail);

  QDBusConnection FBus;
  TScreenCastLimits FLimits;
  TStep FStep = TStep::Idle;
  QString FRequestPath;
  QString FSession;
  TScreenCastStream FStream;
  QTimer FTimer;
  unsigned FTokens = 0;
};

} // namespace ruvqr

Q_DECLARE_METATYPE(ruvqr::TScreenCastStream)
Q_DECLARE_METATYPE(ruvqr::TScreenCastFailure)
