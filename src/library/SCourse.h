#pragma once

#include "library/CourseRef.h"
#include "library/Format.h"
#include "library/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

class QLabel;
class SDownloads;
class Seen;
class WContent;
class WMedia;

// The course view: the open course's segments and contents. A long course makes the rows of a
// segment when it first opens (or when a row of it is needed: a prerequisite exam, the next
// media), so that thousands of contents open at once; rows made later are made the same way.
class SCourse : public WSPane {
  Q_OBJECT

public:
  // Up to this many contents every row is made when the course opens.
  static constexpr int kEager = 300;
  // Set when the course was opened from the keyboard: Focus then gives its first row the focus.
  bool keyed = false;

  // downloads is the download list page, which the media menu adds to.
  explicit SCourse(SDownloads* downloads);

  // (Re)builds the view from the course folder, summary, item list and progress record, and
  // shows the page.
  void Course(const QDir& folder, const QJsonObject& info, const QJsonArray& items,
              const QJsonObject& progress);
  void Search(const QString& text) override;
  // Once the view answers input: the first row (or, without rows, Back) takes the focus if the
  // course was opened from the keyboard, so the keys go on there.
  void Focus();
  // The shown media step places after now in course order (step -1: before it) that is
  // enabled, its row made if need be; null when there is none.
  WMedia* Neighbour(const WMedia* now, int step);
  // The rows made so far show their locks and checks as they are now (after an exam's end).
  void Marks();
  // The quiet mark in the head of a course opened from its stored description because the
  // service could not be reached (true), or none (false).
  void Offline(bool offline);

  SDownloads* downloads;
  QLabel* offlineMark;
  // Where rows read their watched figures and learn of new ones; none: no figures.
  Seen* seen = nullptr;
  // The shown course's enrolment and course ids, for what its rows add to the download list:
  // set by whoever opens the course, before Course (at the latest while Rebuilding is
  // emitted).
  QByteArray lid;
  QByteArray cid;

signals:
  // Before the rows are replaced: nothing may point into them afterwards.
  void Rebuilding();
  // A row asks for its content to be shown or played (WContent::Chosen).
  void Chosen(WContent* content);
  // A media row asks for its cache files to be deleted (WMedia::Remove).
  void Remove(WMedia* media);

private:
  // The row of entry i, made with its segment's rows when it was not made yet.
  QWidget* Make(int i);
  // Makes the rows of the segment of entry s.
  void Fill(int s);
  // Makes the content row of entry i into its segment or the page.
  void Row(int i);

  // What the rows need of the course, from downloads, seen, lid and cid as Course found them.
  CourseRef ref;
  QVector<Format::Entry> entries;
  QVector<QWidget*> made;
  QDir folder;
  QJsonObject progress;
  // The search in force, for rows made after it.
  QString searched;
};
