#pragma once

#include "library/WSearch.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>

class QHBoxLayout;
class QLabel;
class WExam;
class WSegment;

// A row of the course view: a numbered content with its time and type icon, and its
// description while it is the current content. Clicking it asks for it to be started.
class WContent : public WSearch {
  Q_OBJECT

public:
  enum TYPE { MEDIA = 0, TEXT = 1, EXAM = 2 };

  // n is the content's number across the course; preq the exam that must be passed first.
  WContent(int n, const QJsonObject& item, WSegment* segment, WExam* preq, TYPE type);

  // Highlights the row as the content being played (and holds its segment open), or not.
  void Mark(bool on);
  // Shows what the row's state is now: a lock while its prerequisite exam is not passed (the
  // exam's name in its tool tip), and for an exam a check once it is passed.
  virtual void Marks();
  bool Search(const QString& text) override;

  // Lower case, for searching.
  QString lname;
  QString ldesc;
  TYPE type;
  // Shown duration in seconds; 0 shows none.
  int time;
  QByteArray id;
  // The name as the item list gives it.
  QString title;
  WExam* preq;
  WSegment* segment;
  QLabel* desc = nullptr;
  // Shown while the prerequisite exam is not passed; none without one.
  QLabel* lock = nullptr;
  // The row's menu at a global point, for the menu key; none when empty.
  std::function<void(const QPoint&)> menu;
  // The first line: name, a stretch, time and type icon.
  QHBoxLayout* top;

signals:
  // A click or Return asks for the content to be shown or played; the course view forwards it.
  void Chosen();

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
