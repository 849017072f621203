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

  // n is the content's number across the course; preq the exam that must be passed first, and
  // gate the same exam as a content (the base cannot see the exam's header: the subclasses pass
  // both).
  WContent(int n, const QJsonObject& item, WSegment* segment, WExam* preq, const WContent* gate,
           TYPE type);

  // Highlights the row as the content being played, or not; its segment learns of it by Marked.
  void Mark(bool on);
  // Shows what the row's state is now: a lock while its prerequisite exam is not passed (the
  // exam's name in its tool tip), and for an exam a check once it is passed.
  virtual void Marks();
  // Whether contents that wait for this one may open: only an exam can hold them back.
  virtual bool Passed() const { return true; }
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
  // The segment that holds the row (none: it stands on the page itself). The row does not reach
  // into it: the segment follows the row's signals.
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
  // Mark was called: the row is now the content being played (on), or no longer.
  void Marked(bool on);

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  // preq as a content; none without one.
  const WContent* gate;
};
