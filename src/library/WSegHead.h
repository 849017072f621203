#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class Seen;
class WSegment;

// The clickable head of a segment: its name and an arrow that says whether it is open.
class WSegHead : public QWidget {
  Q_OBJECT

public:
  explicit WSegHead(WSegment* segment);

  // Points the arrow down when expanded, up when collapsed.
  void Expand(bool expanded);
  // Shows how many of the segment's media are watched ("3 of 7 watched": its exams and texts
  // are not counted), now and whenever a playback of one of them stops or ends; nothing for a
  // segment without media.
  void Watch(Seen* seen);
  void Count();
  // Opens or closes the segment's body, unless it is held open.
  void Toggle();

  // Cleared while a content of the segment is marked: the segment is then held open.
  bool clickable = true;
  QLabel* arrow;
  QLabel* count;
  WSegment* segment;
  QGraphicsOpacityEffect* effect;

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

private:
  // The segment menu at pos, in global coordinates.
  void Menu(const QPoint& pos);
  void AddDownloads();
};
