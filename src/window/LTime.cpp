/*
 * Writes position and duration in one format, chosen by Duration, which therefore comes before
 * Playing; a click redraws from the last second given.
 */
#include "LTime.h"

#include <QTime>

LTime::LTime() : QLabel("00:00:00") {
  setFixedSize(110, 18);
  setContentsMargins(0, 0, 0, 0);
  setStyleSheet("font-size: 14px");
}

void LTime::Duration(int d) {
  duration = d;
  format = d < 60 ? "ss" : d < 600 ? "m:ss" : d < 3600 ? "mm:ss" : "h:mm:ss";
}

void LTime::Playing(int second) {
  last = second;
  const QTime zero(0, 0);
  // With a duration of 754, second 65 reads "-11:29/12:34" while the time left is shown.
  setText((remain ? "-" : "") + zero.addSecs(remain ? duration - second : second).toString(format) +
          "/" + zero.addSecs(duration).toString(format));
}

void LTime::mouseReleaseEvent(QMouseEvent*) {
  remain = !remain;
  Playing(last);
}
