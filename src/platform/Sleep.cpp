/*
 * Holds and gives up the display-sleep block, with the platform's branch picked at compile time.
 * On macOS the hold is in place as soon as the call succeeds; on Linux it is requested over D-Bus
 * and counts only once the reply delivers a cookie. Release hands that cookie back, so it is
 * called only while held is true.
 */
#include "Sleep.h"

#if defined(Q_OS_MACOS)
#include <IOKit/pwr_mgt/IOPMLib.h>
#elif defined(Q_OS_LINUX)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

#if defined(Q_OS_LINUX)
QDBusMessage Call(const char* method) {
  return QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
                                        "/org/freedesktop/ScreenSaver",
                                        "org.freedesktop.ScreenSaver", method);
}
#endif

}  // namespace

Sleep::Sleep(QObject* parent) : QObject(parent) {}

Sleep::~Sleep() {
  if (held) Release();
}

#if defined(Q_OS_MACOS)

void Sleep::Hold(bool on) {
  if (!on) {
    if (held) Release();
    return;
  }
  if (held) return;
  IOPMAssertionID id = 0;
  if (IOPMAssertionCreateWithName(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn,
                                  CFSTR("Palying Video"), &id) == kIOReturnSuccess) {
    cookie = id;
    held = true;
  }
}

void Sleep::Release() {
  IOPMAssertionRelease(cookie);
  held = false;
}

#elif defined(Q_OS_LINUX)

// The screen saver is asked without waiting for it, so a slow or absent one never holds up the
// window; the answer is matched with what is wanted by then.
void Sleep::Hold(bool on) {
  wanted = on;
  if (!on) {
    if (held) Release();
    return;
  }
  if (held || asking) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage m = Call("Inhibit");
  m << QCoreApplication::applicationName() << QStringLiteral("Palying Video");
  asking = true;
  // A reply missing for 5000 ms finishes the watcher with an error, which clears asking and lets a
  // later Hold(true) ask again.
  auto* watch = new QDBusPendingCallWatcher(bus.asyncCall(m, 5000), this);
  connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking = false;
    QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) return;
    cookie = reply.value();
    held = true;
    // A Hold(false) during the request found held still false and released nothing, so the grant
    // is given back here. After true, false, true before the answer, wanted is true and the single
    // request serves.
    if (!wanted) Release();
  });
}

void Sleep::Release() {
  QDBusMessage m = Call("UnInhibit");
  m << cookie;
  QDBusConnection::sessionBus().send(m);
  held = false;
}

#else

void Sleep::Hold(bool) {}

void Sleep::Release() {
  held = false;
}

#endif
