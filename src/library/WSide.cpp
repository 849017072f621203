#include "WSide.h"

#include "app/Configs.h"
#include "downloads/SDownloads.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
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

  downloads = new SDownloads;
  layout->addWidget(downloads);
  // The stored window applies from the start.
  downloads->Set(CONFS->dlfrom, CONFS->dltill);
  connect(downloads->back, &QPushButton::clicked, this, &WSide::Home);

  settings = new WPane;
  settings->title->setText(tr("Settings"));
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
                        static_cast<QWidget*>(downloads)})
    if (page) page->hide();
  courses->hide();
  courses->CloseSearch();
  courses->Fill(Window());
}

void WSide::Download() {
  if (Win* w = Window()) {
    w->main->HideAll();
    w->main->logo->show();
  }
  courses->hide();
  downloads->show();
}

void WSide::Setting() {
  if (Win* w = Window()) {
    w->main->HideAll();
    w->main->logo->show();
  }
  courses->hide();
  downloads->hide();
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
