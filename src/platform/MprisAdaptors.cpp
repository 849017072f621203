#include "platform/MprisAdaptors.h"

#include <QWidget>

MprisRoot::MprisRoot(Mpris* mpris, QWidget* w) : QDBusAbstractAdaptor(mpris), window(w) {}

void MprisRoot::Raise() {
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

void MprisRoot::Quit() {
  // The window's own close, which respects a running exam and saves the playback.
  window->close();
}

MprisPlayer::MprisPlayer(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m(mpris) {}
