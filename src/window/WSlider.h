#pragma once

#include "window/Chapter.h"

#include <QColor>
#include <QSlider>
#include <QStyleOptionSlider>

// The thin slider of the bars (seek, volume, speed) and the settings panel. Besides the value
// it can show how much of a media is on disk (the playable part, which also bounds where the
// handle may go) and the chapter starts as two-column gaps in its band.
class WSlider : public QSlider {
  Q_OBJECT

public:
  WSlider(int minimum, int maximum, int value);

  // Owned by the playing media; set by the foot bar on every start, then update().
  const Chapters* chapters = nullptr;
  QColor track{"#555"};
  QColor playable{"#CCC"};
  QColor played{"#369ecc"};
  // A handle always shown, not only under the pointer or with the keys: for a slider that
  // sets a value (the settings panel's buffer) rather than following a playback.
  bool knob = false;
  // Share of the length that may be used: the seek bar follows the download with it.
  double fraction = 1.0;
  // What assistive technology is told: the value as value * unit + base (seconds, percent, a
  // speed), and its text (the plain number when unset).
  double unit = 1.0;
  double base = 0.0;
  QString (*say)(double told) = nullptr;

  // The value as told, and as text.
  double Told() const { return value() * unit + base; }
  QString Spoken() const;
  // The option the slider paints and maps a press with: the part under the pointer as it last
  // saw it, the handle pressed.
  QStyleOptionSlider Option() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return opt;
  }

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};
