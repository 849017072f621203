#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QSet>

// A stand-in for the desktop's screen saver on the session bus, on a connection of its own: it
// grants inhibitions, counts them and remembers the most held at once. With `hold` set it keeps
// its answers to Inhibit back until Answer().
class FakeSaver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
  FakeSaver() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-saver")) {}
  ~FakeSaver() override {
    Down();
    QDBusConnection::disconnectFromBus("fake-saver");
  }

  bool Up() {
    return bus.isConnected() &&
           bus.registerObject("/org/freedesktop/ScreenSaver", this,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService("org.freedesktop.ScreenSaver");
  }
  void Down() {
    bus.unregisterService("org.freedesktop.ScreenSaver");
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
  }
  // Sends the answers kept back.
  void Answer() {
    for (const QDBusMessage& m : kept) bus.send(m.createReply(Grant()));
    kept.clear();
  }
  void Reset() {
    inhibits = uninhibits = most = 0;
    live.clear();
  }

  int inhibits = 0;
  int uninhibits = 0;
  int most = 0;
  QSet<uint> live;
  QString app;
  QString reason;
  bool hold = false;

public slots:
  uint Inhibit(const QString& name, const QString& why) {
    ++inhibits;
    app = name;
    reason = why;
    if (!hold) return Grant();
    setDelayedReply(true);
    kept << message();
    return 0;
  }
  void UnInhibit(uint cookie) {
    ++uninhibits;
    live.remove(cookie);
  }

private:
  uint Grant() {
    live.insert(++next);
    most = qMax(most, live.size());
    return next;
  }

  QDBusConnection bus;
  QList<QDBusMessage> kept;
  uint next = 0;
};
