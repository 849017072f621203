#pragma once

#include "library/WContent.h"
#include "playback/MediaItem.h"
#include "window/Chapter.h"

#include <QDir>

class QLabel;
class WShare;
struct CourseRef;

// A video or audio content. Its file lives in the course folder under the cache name of its
// variant; a right click or a long press offers to fetch it in advance or to delete it.
class WMedia : public WContent {
  Q_OBJECT

public:
  // course is what the row needs of its course: its download list, its ids and its watched
  // figures (none: no menu entry acts, no figures); it outlives the row.
  WMedia(int n, const QJsonObject& item, WSegment* segment, WExam* preq, const CourseRef* course,
         const QDir& folder);

  // The media menu at pos, in global coordinates.
  void Menu(const QPoint& pos);
  // The file of the variant that would be played: the low one when "vlow" asks for it and the
  // content offers one.
  bool Low() const;
  QString File() const;
  // Shows the watched share and, from the mark on, the check as stored; again whenever a
  // playback of this media stops or reaches its end.
  void Figure();

  bool audio;
  MediaItem item;
  QString name;
  QString img;
  const CourseRef* course;
  QDir folder;
  Chapters chapters;
  WShare* share;
  QLabel* done;

signals:
  // The user confirmed deleting the media's cache files; the course view forwards it.
  void Remove();

protected:
  bool event(QEvent* e) override;

private:
  void Add(bool low);
  void Delete();
};
