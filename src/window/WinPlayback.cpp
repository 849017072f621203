// Playback control: what the player area shows for a chosen content, and the window's side of
// a media's playback (its controls, its surface, keeping the display awake); the playback
// itself is the controller's (src/control/Controller.h). Methods of Win, on the GUI thread.
#include "window/Win.h"

#include "app/Configs.h"
#include "app/WDialog.h"
#include "control/Controller.h"
#include "exams/MExam.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "library/WText.h"
#include "platform/Mpris.h"
#include "platform/Sleep.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"
#include "previews/Previews.h"
#include "window/BButton.h"
#include "window/LTime.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/WFoot.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"

#include <QFileInfo>
#include <QLabel>

void Win::Start(WContent* c) {
  if (!c || c == content || ctl->Pending() > 1 || ExamActive()) return;
  Stop(false, false);
  main->Loading(0, QString());
  exam = c->preq;
  if (exam && !exam->passed) {
    main->HideAll();
    main->error->Show(5, 0, QString());
    return;
  }
  content = c;
  c->Mark(true);
  switch (c->type) {
    case WContent::TEXT:
      main->HideAll();
      main->side->show();
      if (auto* t = qobject_cast<WText*>(c)) main->text->Show(t->name, t->text);
      main->Controls(true);
      break;
    case WContent::EXAM:
      exam = qobject_cast<WExam*>(c);
      main->HideAll();
      main->side->show();
      main->exam->lid = lid;
      main->exam->Show(exam);
      main->Controls(true);
      break;
    case WContent::MEDIA: {
      auto* m = qobject_cast<WMedia*>(c);
      if (!m) break;
      media = m;
      // Opening a course makes the surface; a media started without one still gets its picture.
      if (!main->video) Surface();
      Track t;
      t.item = m->item;
      t.lid = lid;
      t.cid = cid;
      t.time = m->time;
      t.audio = m->audio;
      t.name = m->name;
      t.album = name;
      const QString picture = m->img.isEmpty() ? main->cover : m->img;
      if (!picture.isEmpty()) {
        const QFileInfo file(main->image->folder.absoluteFilePath(picture));
        if (file.isFile() && QDir::isAbsolutePath(file.filePath())) t.art = file.absoluteFilePath();
      }
      t.next = side->course && side->course->Neighbour(m, 1);
      t.previous = side->course && side->course->Neighbour(m, -1);
      // The pictures are made for the surface shown, whatever "vgpu" says meanwhile.
      ctl->Start(t, main->gpu);
      break;
    }
  }
}

void Win::Stop(bool keepView, bool quitting) {
  main->Controls(true);
  if (!keepView) {
    main->HideAll();
    main->image->Show(main->cover);
  }
  if (content) content->Mark(false);
  // Before the decoder's stop: the next start gives the downloader's count to another file.
  if (ctl->Current()) previews->Stop();
  const bool played = ctl->Current();
  ctl->Stop(quitting);
  if (played) main->foot->Playing(0);
  content = nullptr;
  exam = nullptr;
  // The rows these point into may be deleted before the next start.
  media = nullptr;
  WFoot* foot = main->foot;
  foot->chapters = nullptr;
  foot->chapter = nullptr;
  foot->seek->chapters = nullptr;
  foot->seek->update();
  if (mpris) mpris->Update();
}

void Win::Remove(WMedia* m) {
  // Only a playing media is stopped: the one merely started last may have given way to a text
  // or an exam, which stays on screen.
  if (m == content) Stop(false, false);
  ctl->Remove(m->item);
}

void Win::Started(int width, int height) {
  WMedia* m = media;
  if (!m) return;
  main->started = true;
  main->vw = width;
  main->vh = height;

  WFoot* foot = main->foot;
  WSlider* seek = foot->seek;
  const bool was = seek->blockSignals(true);
  seek->setMaximum(m->time);
  seek->setValue(0);
  seek->chapters = &m->chapters;
  seek->blockSignals(was);
  // What the cache file already holds: a report of it may have come before this one.
  Downloading(qMax(0, ctl->Playable()));
  foot->chapters = &m->chapters;
  foot->chapter = nullptr;
  // The downloader counts this media's bytes from its start on, which came before this report.
  previews->Media(m->File(), ctl->Downloaded(), !m->audio);

  foot->title->setText(
      foot->title->fontMetrics().elidedText(QChar(0x200F) + m->name, Qt::ElideRight, 300));
  foot->title->setStyleSheet("font-size: 17px; font-weight: bold");
  foot->chap->hide();
  foot->time->Duration(m->time);

  main->load->Hide();
  main->image->hide();
  if (m->audio)
    main->image->Show(m->img.isEmpty() ? main->cover : m->img);
  else if (main->video)
    main->video->Show(width, height);
  main->Controls(true);
  main->resizeEvent(nullptr);
}

void Win::Downloading(int seconds) {
  WSlider* seek = main->foot->seek;
  seek->fraction = seek->maximum() ? double(seconds) / seek->maximum() : 0;
  seek->update();
}

void Win::Error(int code, int sub, const QString& text) {
  // Stop forgets the current media; Retry and Redownload start it again.
  failed = media;
  Stop(false, false);
  // The notice of an unsupported version is the last thing the player area shows.
  if (unsupported) return;
  SideShow();
  main->HideAll();
  main->error->Show(code, sub, text);
}

void Win::Jump(int s) {
  ctl->Jump(s);
}

void Win::Step(int delta, int mode) {
  ctl->Step(delta, mode);
}

void Win::Gain(int value) {
  ctl->Gain(value);
}

void Win::Rate(int value) {
  ctl->Rate(value);
}

void Win::Rated(int value) {
  WRate* rate = main->foot->rate;
  rate->label->setText(WRate::Text(0.5 + 0.1 * value));
  // A speed set elsewhere (the media controls) moves the slider, whose change comes back here
  // once more: the notice is shown then, once.
  if (rate->slider->value() != value) return rate->slider->setValue(value);
  if (value < 6 || CONFS->pratea) return;
  (new WDialog(this))
      ->Button(tr("Understand"),
               [] {
                 CONFS->pratea = true;
                 CONFS->Update("pratea", 1);
               })
      ->Message(tr("Rate Computation."), true);
}

void Win::PlayTog() {
  main->Controls(true);
  ctl->PlayTog();
}

void Win::Active(bool on) {
  if (!CONFS->ppause) return;
  main->Controls(true);
  ctl->Active(on);
}

void Win::SetPlaying(bool on) {
  ctl->SetPlaying(on);
}

void Win::Surface() {
  if (main->video && main->gpu == CONFS->vgpu && main->hwd == CONFS->vhwd &&
      main->vnum == CONFS->vquality)
    return;
  delete main->video;
  main->video = nullptr;
  main->gpu = CONFS->vgpu;
  main->hwd = CONFS->vhwd;
  main->vnum = CONFS->vquality;
  if (main->gpu)
    main->video = new MVideoG(main, main->vnum);
  else
    main->video = new MVideoC(main);
  main->resizeEvent(nullptr);
}

void Win::Tick() {
  ctl->Tick();
}

