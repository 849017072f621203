// The window's side of a course's opening: the entry point, the waiting view, and the course
// view built from what the synchronisation (src/service/Sync.h) reports.
#include "window/Win.h"

#include "control/Controller.h"
#include "exams/MExam.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WSide.h"
#include "service/Sync.h"
#include "settings/SSettings.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/WMain.h"

#include <QApplication>

void Win::Image(const QString& name, const std::function<void()>& then) {
  sync->Image(name, then);
}

void Win::Images(const QJsonArray& items) {
  sync->Images(items);
}

QByteArray Win::Num2Buf(long long value) {
  return Sync::Num2Buf(value);
}

QString Win::BasePath(const QByteArray& l, const QByteArray& key, const QByteArray& c) {
  return Sync::BasePath(l, key, c);
}

void Win::Course(const QByteArray& l, const QByteArray& c, bool) {
  if (course) return;
  course = true;
  sync->Open(l, c);
}

void Win::Opening(const QByteArray& l, const QByteArray& c) {
  setCursor(Qt::WaitCursor);
  side->setEnabled(false);
  main->Loading(0, QString());
  QApplication::processEvents();
  lid = l;
  cid = c;
}

void Win::Opened(const SyncCourse& c) {
  folder = c.folder;
  base = c.base;
  ctl->Course(folder, base);
  main->text->folder = QDir(folder.filePath("data"));
  // The previous course's cover is not this one's, nor in its folder.
  main->image->folder = main->text->folder;
  main->exam->folder = main->text->folder;
  main->cover.clear();
  desc = c.info;
  name = c.name;
  side->courses->hide();
  side->settings->hide();
  side->downloads->hide();
  side->course->Course(folder, c.info, c.data, c.user);
  side->course->Offline(c.offline);
  unsetCursor();
  side->setEnabled(true);
  side->course->Focus();
  QApplication::processEvents();
}

void Win::Cover(const QString& cover) {
  // Its course was left meanwhile; its view only while nothing has been started over it.
  if (!course) return;
  main->cover = cover;
  if (content) return;
  if (!main->load->hidden) main->load->Hide();
  main->image->Show(cover);
  Surface();
}

void Win::CourseLoad(int code, int sub, const QString& text) {
  QApplication::processEvents();
  if (code != 0) {
    main->HideAll();
    if (code > 0) main->error->Show(code, sub, text);
    course = false;
  }
  unsetCursor();
  side->setEnabled(true);
  QApplication::processEvents();
}
