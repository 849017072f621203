#include "platform/MprisAdaptors.h"

MprisRoot::MprisRoot(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m(mpris) {}

void MprisRoot::Raise() {
  emit m->Raise();
}

void MprisRoot::Quit() {
  // The window's own close, which respects a running exam and saves the playback.
  emit m->Quit();
}

MprisPlayer::MprisPlayer(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m(mpris) {}
