// The window's keyboard: the key table's dispatch (the table itself is src/window/Keys.h).
#include "Win.h"

#include "library/WSide.h"
#include "platform/Mpris.h"
#include "window/Keys.h"
#include "window/MKeys.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"

#include <QKeyEvent>

bool Win::Key(QKeyEvent* e) {
  main->Controls(true);
  const Keys::Key* k = Keys::Find(e->key());
  if (!k || !main->foot) return false;
  // The side panel's own keys (arrows through its rows, Space and Return on them) that it did
  // not take must not seek or change the volume behind the user's back.
  if (k->scope == Keys::Player && side->isAncestorOf(focusWidget())) return false;
  Act(k->act);
  return true;
}

void Win::Act(int act) {
  WSlider* volume = main->foot->gain->slider;
  WSlider* speed = main->foot->rate->slider;
  switch (Keys::Act(act)) {
    case Keys::FullOff:
      if (isFullScreen()) showNormal();
      break;
    case Keys::FullTog:
      FullTog();
      break;
    case Keys::Back:
      Step(-10, 1);
      break;
    case Keys::Forward:
      Step(10, 16);
      break;
    case Keys::Louder:
      volume->setValue(volume->value() + 1);
      break;
    case Keys::Softer:
      volume->setValue(volume->value() - 1);
      break;
    case Keys::PlayTog:
      PlayTog();
      break;
    case Keys::Slower:
      speed->setValue(speed->value() - 1);
      break;
    case Keys::Faster:
      speed->setValue(speed->value() + 1);
      break;
    case Keys::Sheet:
      MKeys::Open(this);
      break;
    case Keys::MediaPlayPause:
      mpris->PlayPause();
      break;
    case Keys::MediaPause:
      mpris->Pause();
      break;
    case Keys::MediaStop:
      mpris->Stop();
      break;
    case Keys::MediaNext:
      mpris->Next();
      break;
    case Keys::MediaPrevious:
      mpris->Previous();
      break;
    case Keys::MediaLouder:
      mpris->SetVolume(mpris->Volume() + 0.05);
      break;
    case Keys::MediaSofter:
      mpris->SetVolume(mpris->Volume() - 0.05);
      break;
  }
}
