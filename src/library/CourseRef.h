#pragma once

#include <QByteArray>

class SDownloads;
class Seen;

// What the rows of the course view need of the course they show. The view keeps one and hands
// its rows and segments a pointer to it, so that they never need the view itself; news goes up
// from them by signals.
struct CourseRef {
  // The download list that the media and segment menus add to; none: no menu entry acts.
  SDownloads* downloads = nullptr;
  // Where rows read their watched figures and learn of new ones; none: no figures.
  Seen* seen = nullptr;
  // The enrolment and course ids that the rows' downloads are filed under.
  QByteArray lid;
  QByteArray cid;
};
