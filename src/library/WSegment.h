#pragma once

#include "library/WSearch.h"
#include "progress/Watched.h"

#include <QJsonObject>
#include <QPair>
#include <QVector>

#include <functional>

class QVBoxLayout;
class Seen;
class WContent;
class WSegHead;
struct CourseRef;

// A segment of the course view: a head that expands and collapses a body of contents.
class WSegment : public WSearch {
  Q_OBJECT

public:
  // course is what its head's menu needs of the course, the download list and the ids (none, or
  // none of a download list: no menu); it outlives the segment.
  explicit WSegment(const QJsonObject& item, const CourseRef* course = nullptr);

  bool Search(const QString& text) override;
  // Makes the segment's rows if they are not made yet.
  void Fill();
  // Puts row at the end of the body. While the row is marked the segment is open and held open.
  void Add(WContent* row);
  // Shows in the head how many of its media are watched, now and whenever seen has a new figure
  // for one of them.
  void Watch(Seen* seen);

  QString name;
  QString desc;
  bool expanded = false;
  // A content of the segment is being played: the segment stays open.
  bool held = false;
  const CourseRef* course;
  WSegHead* head;
  QWidget* body;
  QVBoxLayout* layout;
  // Its media, from the item list, for the head's count.
  QVector<Watched::Media> media;
  // What makes the rows, until it has run.
  std::function<void()> fill;
  // Lower-case name and description of each row not made yet, for searching.
  QVector<QPair<QString, QString>> pending;

private:
  // The head asks for the body to be opened or closed.
  void Flip();
  // A row of the body was marked (on) or unmarked.
  void Hold(bool on);
  void Count();
  // Adds what is missing of its media to the download list.
  void Download();
};
