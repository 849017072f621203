#pragma once

#include "progress/Watched.h"

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

// The clickable head of a segment: its name, how many of its media are watched, and an arrow that
// says whether it is open. It asks its segment by signals; the segment sets what it shows.
class WSegHead : public QWidget {
  Q_OBJECT

public:
  // name is the segment's; offers: whether the head has its menu, whose one entry adds the
  // segment's media to the download list.
  WSegHead(const QString& name, bool offers);

  // Points the arrow down when expanded, up when collapsed.
  void Expand(bool expanded);
  // Shows how many of the segment's media are watched ("3 of 7 watched": its exams and texts
  // are not counted); nothing for a segment without media.
  void Tally(const Watched::Count& c);
  // Asks for the segment's body to be opened or closed, unless it is held open.
  void Toggle();

  // Cleared while a content of the segment is marked: the segment is then held open.
  bool clickable = true;
  QLabel* arrow;
  QLabel* count;
  QGraphicsOpacityEffect* effect;

signals:
  // A click, Return, Space or Toggle asks for the body to be opened or closed.
  void Flip();
  // The menu's entry asks for the segment's media to be added to the download list.
  void Download();

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

private:
  // The segment menu at pos, in global coordinates.
  void Menu(const QPoint& pos);

  bool offers;
};
