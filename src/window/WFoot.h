#pragma once

#include "window/Chapter.h"

#include <QFrame>
#include <QIcon>

class BButton;
class LTime;
class QLabel;
class WGain;
class WRate;
class WSlider;

// The foot bar over the player: time, title and chapter, the seek bar and the playback
// controls. Shown only while a media has started.
class WFoot : public QFrame {
  Q_OBJECT

public:
  explicit WFoot(QWidget* parent);

  // A new position: the seek bar (unless the user holds it), the time and the chapter title.
  void Playing(int second);

  bool seeking = false;
  const Chapters* chapters = nullptr;
  const Chapter* chapter = nullptr;
  BButton* side;
  BButton* play;
  WSlider* seek;
  LTime* time;
  WRate* rate;
  WGain* gain;
  QIcon iPlay{":/img/play.svg"};
  QIcon iPause{":/img/pause.svg"};
  QLabel* title;
  QLabel* chap;
};
