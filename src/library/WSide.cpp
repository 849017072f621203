/*
 * Switches between the panel's pages by hiding and showing widgets that share one layout. The
 * constructor makes only the course list; Init adds the other pages, whose pointers are null until
 * then. Back buttons lead to Home, except the course page's, which goes through Close because the
 * window may refuse. Download, Setting and Adding emit Logo before they change the page.
 */
#include "WSide.h"

#include "downloads/SDownloads.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/Shell.h"

#include <QLabel>
#include <QVBoxLayout>

WSide::WSide(Seen* seen) {
  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  courses = new SCourses;
  courses->seen = seen;
  layout->addWidget(courses);
  // A signal wired to a signal: a choice in the list is passed on to whoever listens to the panel.
  connect(courses, &SCourses::Chosen, this, &WSide::Open);
  connect(courses, &SCourses::Download, this, &WSide::AddCourse);
  connect(courses, &SCourses::Deleted, this, &WSide::Home);
}

void WSide::Init(QNetworkAccessManager* nam, Shell* shell) {
  this->shell = shell;
  connect(courses->download, &QPushButton::clicked, this, &WSide::Download);
  connect(courses->setting, &QPushButton::clicked, this, &WSide::Setting);
  connect(courses->add, &QPushButton::clicked, this, &WSide::Adding);

  add = new SAdd(nam);
  layout->addWidget(add);
  connect(add->back, &QPushButton::clicked, this, &WSide::Home);
  connect(add->download, &QPushButton::clicked, this, &WSide::Download);
  connect(add->setting, &QPushButton::clicked, this, &WSide::Setting);
  connect(add, &SAdd::Added, this, &WSide::Home);
  // The list was filled before this page existed.
  if (!courses->count) {
    add->Welcome(true);
    add->show();
  }

  // Has to exist before the settings and course pages, whose constructors take its pointer.
  downloads = new SDownloads;
  layout->addWidget(downloads);
  connect(downloads->back, &QPushButton::clicked, this, &WSide::Home);

  // It gives the download list its night window.
  settings = new SSettings(downloads, shell);
  layout->addWidget(settings);
  connect(settings->back, &QPushButton::clicked, this, &WSide::Home);

  course = new SCourse(downloads);
  layout->addWidget(course);
  connect(course->back, &QPushButton::clicked, this, &WSide::Close);
}

void WSide::Home() {
  // Before Init these four are null, and Home may already be called then, hence the check. The
  // casts give the list one element type.
  for (QWidget* page : {static_cast<QWidget*>(course), static_cast<QWidget*>(settings),
                        static_cast<QWidget*>(downloads), static_cast<QWidget*>(add)})
    if (page) page->hide();
  // Nothing below shows the list again; that is left to Fill.
  courses->hide();
  courses->CloseSearch();
  courses->Fill();
  // A link's code that came while a course was open is waiting on the add page.
  if (add && (!courses->count || add->Waiting())) {
    // count is read after Fill, so deleting the last course leads from the list straight to the
    // welcome page.
    courses->hide();
    add->Welcome(!courses->count);
    add->show();
  }
}

void WSide::Adding() {
  emit Logo();
  courses->hide();
  add->Welcome(false);
  add->show();
}

void WSide::Download() {
  emit Logo();
  courses->hide();
  if (add) add->hide();
  downloads->show();
}

void WSide::Setting() {
  emit Logo();
  courses->hide();
  downloads->hide();
  if (add) add->hide();
  settings->show();
}

void WSide::Close() {
  // Without a shell, or when the window refuses, the course page simply stays as it is.
  if (!shell || !shell->CloseCourse()) return;
  Home();
}

void WSide::AddCourse(const QByteArray& lid, const QByteArray& cid) {
  // A true result means the files could be added at once, and no course needs opening.
  if (!downloads || downloads->AddCourse(lid, cid)) return;
  // Its files are known only once the course is synchronised, which opening it does.
  downloads->waitLid = lid;
  // Both ids are stored before Open is emitted, since a directly connected slot runs inside the
  // emit and may already look for them.
  downloads->waitCid = cid;
  emit Open(lid, cid, false);
}
