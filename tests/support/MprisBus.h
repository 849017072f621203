#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

// A session bus of the test's own for the desktop's media controls (other test programs' players
// take the same name on the shared one), playerctl, a real client, to drive the player
// "orvane" on it, and a second connection that calls the player and hears what it announces.
// The player answers on the test's thread: every call here runs the event loop while it waits.
class MprisBus : public QObject {
  Q_OBJECT

public:
  static constexpr const char* kPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRoot = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

  // What the player announced since the test last cleared them.
  QList<qlonglong> seeked;
  QList<QVariantMap> changed;

  ~MprisBus() override {
    daemon.kill();
    daemon.waitForFinished();
  }

  // Starts the bus and points this process at it: before the process's first use of the session
  // bus, which connects to the address in the environment.
  bool Start() {
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed());
    return QDBusConnection::sessionBus().isConnected();
  }

  // Hears the player service's Seeked and PropertiesChanged on the second connection.
  bool Listen(const QString& player) {
    service = player;
    return Probe().connect(service, kPath, kPlayer, "Seeked", this, SLOT(Seeked(qlonglong))) &&
           Probe().connect(service, kPath, "org.freedesktop.DBus.Properties",
                           "PropertiesChanged", this,
                           SLOT(Changed(QString, QVariantMap, QStringList)));
  }

  // playerctl's output for args.
  static QString Ctl(const QStringList& args) {
    QProcess p;
    p.start("playerctl", QStringList{"-p", "orvane"} + args);
    QDeadlineTimer deadline(10000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(20);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // A method of the player's object from the second connection; the reply's arguments, or an
  // error's name in place of them.
  QVariantList Call(const QString& interface, const QString& method,
                    const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, kPath, interface, method);
    m.setArguments(args);
    QDBusPendingCall call = Probe().asyncCall(m);
    QDeadlineTimer deadline(10000);
    while (!call.isFinished() && !deadline.hasExpired()) QTest::qWait(10);
    if (!call.isFinished()) return {QStringLiteral("timeout")};
    if (call.isError()) return {call.error().name()};
    return call.reply().arguments();
  }

  // A property of the Player interface as a client reads and writes it.
  QVariant Get(const QString& property) {
    const QVariant v = Call("org.freedesktop.DBus.Properties", "Get",
                            {QString(kPlayer), property}).value(0);
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
  }
  bool Set(const QString& property, const QVariant& value) {
    return Call("org.freedesktop.DBus.Properties", "Set",
                {QString(kPlayer), property, QVariant::fromValue(QDBusVariant(value))})
        .isEmpty();
  }

  // Returns once every announcement the player sent before it has been heard: a connection's
  // messages arrive in the order sent, and the player answers this after them.
  void Settle() { Get("PlaybackStatus"); }

  // The last announced value of a property (invalid: never announced since the last clear).
  QVariant Announced(const QString& property) const {
    for (int i = changed.size() - 1; i >= 0; --i)
      if (changed[i].contains(property)) return changed[i].value(property);
    return {};
  }

public slots:
  void Seeked(qlonglong position) { seeked << position; }
  void Changed(const QString&, const QVariantMap& props, const QStringList&) { changed << props; }

private:
  static QDBusConnection Probe() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
  }

  QProcess daemon;
  QString service;
};
