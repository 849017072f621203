#pragma once

#include <QLabel>

// The foot bar's position and duration ("01:05/12:34"); a click switches between the time
// played and the time left.
class LTime : public QLabel {
public:
  LTime();

  // A new media: keeps its duration and picks the shortest format that holds it.
  void Duration(int seconds);
  void Playing(int second);

  int duration = 0;
  int last = 0;
  bool remain = false;
  QString format;

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};
