#include "WSide.h"

#include "downloads/SDownloads.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/WLogo.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

WSide::WSide() {
  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  courses = new SCourses;
  layout->addWidget(courses);
}

Win* WSide::Window() {
  if (!win) win = qobject_cast<Win*>(window());
  return win;
}

void WSide::Init() {
  Window();
  connect(courses->download, &QPushButton::clicked, this, &WSide::Download);
  connect(courses->setting, &QPushButton::clicked, this, &WSide::Setting);
  connect(courses->add, &QPushButton::clicked, this, &WSide::Adding);

  add = new SAdd(win ? &win->nam : nullptr);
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

  downloads = new SDownloads;
  layout->addWidget(downloads);
  connect(downloads->back, &QPushButton::clicked, this, &WSide::Home);

  // It gives the download list its night window.
  settings = new SSettings(downloads);
  layout->addWidget(settings);
  connect(settings->back, &QPushButton::clicked, this, &WSide::Home);

  course = new SCourse(downloads);
  layout->addWidget(course);
  connect(course->back, &QPushButton::clicked, this, &WSide::Close);
  connect(course, &SCourse::Rebuilding, this, [this] {
    if (Win* w = Window()) downloads->Synced(w->lid, w->cid);
  });
}

void WSide::Home() {
  for (QWidget* page : {static_cast<QWidget*>(course), static_cast<QWidget*>(settings),
                        static_cast<QWidget*>(downloads), static_cast<QWidget*>(add)})
    if (page) page->hide();
  courses->hide();
  courses->CloseSearch();
  courses->Fill(Window());
  // A link's code that came while a course was open is waiting on the add page.
  if (add && (!courses->count || add->Waiting())) {
    courses->hide();
    add->Welcome(!courses->count);
    add->show();
  }
}

void WSide::Adding() {
  if (Win* w = Window()) {
    w->main->HideAll();
    w->main->logo->show();
  }
  courses->hide();
  add->Welcome(false);
  add->show();
}

void WSide::Download() {
  if (Win* w = Window()) {
    w->main->HideAll();
    w->main->logo->show();
  }
  courses->hide();
  if (add) add->hide();
  downloads->show();
}

void WSide::Setting() {
  if (Win* w = Window()) {
    w->main->HideAll();
    w->main->logo->show();
  }
  courses->hide();
  downloads->hide();
  if (add) add->hide();
  settings->show();
}

void WSide::Close() {
  Win* w = Window();
  if (!w || !w->course || w->ExamActive()) return;
  w->Stop(true, false);
  w->course = false;
  QCoreApplication::processEvents();
  w->main->HideAll();
  w->main->logo->show();
  show();
  w->main->sideOn = true;
  w->main->SideIcons();
  Home();
}
