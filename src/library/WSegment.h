#pragma once

#include "library/WSearch.h"
#include "progress/Watched.h"

#include <QJsonObject>
#include <QPair>
#include <QVector>

#include <functional>

class QVBoxLayout;
class SCourse;
class WSegHead;

// A segment of the course view: a head that expands and collapses a body of contents.
class WSegment : public WSearch {
  Q_OBJECT

public:
  // course is the view that holds it, whose download list its head's menu adds to; none: no
  // menu.
  explicit WSegment(const QJsonObject& item, SCourse* course = nullptr);

  bool Search(const QString& text) override;
  // Makes the segment's rows if they are not made yet.
  void Fill();

  QString name;
  QString desc;
  bool expanded = false;
  // A content of the segment is being played: the segment stays open.
  bool held = false;
  SCourse* course;
  WSegHead* head;
  QWidget* body;
  QVBoxLayout* layout;
  // Its media, from the item list, for the head's count.
  QVector<Watched::Media> media;
  // What makes the rows, until it has run.
  std::function<void()> fill;
  // Lower-case name and description of each row not made yet, for searching.
  QVector<QPair<QString, QString>> pending;
};
