// Playback control: what the player area shows for a chosen content, and the control of a
// media's playback (pause, seek, speed, volume, resume positions, watched ranges, keeping the
// display awake). Methods of Win, on the GUI thread.
#include "window/Win.h"

#include "app/Configs.h"
#include "app/Transaction.h"
#include "app/WDialog.h"
#include "exams/MExam.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "library/WText.h"
#include "platform/Mpris.h"
#include "platform/Sleep.h"
#include "progress/Seen.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"
#include "playback/Player.h"
#include "previews/Previews.h"
#include "service/Uploads.h"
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

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

void Win::Start(WContent* c) {
  if (!c || c == content || decoder->Pending() > 1 || ExamActive()) return;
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
      if (dlPause) dlPause(true, m->id);
      media = m;
      // Opening a course makes the surface; a media started without one still gets its picture.
      if (!main->video) Surface();
      decoder->Start(m, m->item);
      break;
    }
  }
}

void Win::Stop(bool keepView, bool quitting) {
  main->Controls(true);
  if (!decoder->stop && decoder->player->running) decoder->player->Pause();
  SetPlaying(false);
  if (!keepView) {
    main->HideAll();
    main->image->Show(main->cover);
  }
  if (content) {
    content->Mark(false);
    if (content->type == WContent::MEDIA) {
      // Whatever "pcont" says: it decides only whether the next start uses the position.
      const QByteArray record = Save();
      if (check.row && !quitting)
        uploads->Post(check.row, record);
      else if (!check.row && !record.isEmpty())
        // The row could not be stored: queued as a new event, which is posted all the same.
        uploads->Queue(record, quitting);
      seen->Stopped(lid, cid, content->id);
      check = Checkpoint();
      ranges.clear();
      rangeStart = 0;
      second = 0;
      main->foot->Playing(0);
      // Before the decoder's stop: the next start gives the downloader's count to another file.
      previews->Stop();
      decoder->Stop();
      if (dlPause) dlPause(false, QByteArray());
    }
  }
  if (quitting) {
    // Also without a media shown. A start still queued behind the thread's current call clears
    // the stop flag when it begins, so the flag is set again until the thread has ended.
    decoder->Stop();
    dthread->quit();
    while (!dthread->wait(100)) decoder->Stop();
  }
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
  // A download-list transfer of the file would go on writing through its open handle into a
  // file no longer on disk, and report it complete.
  const QStringList files{folder.absoluteFilePath(MediaItem::File(m->item.Name(false))),
                          folder.absoluteFilePath(MediaItem::File(m->item.Name(true)))};
  const auto remove = [files] {
    for (const QString& f : files) QFile::remove(f);
  };
  if (dlRelease)
    dlRelease(m->id, remove);
  else
    remove();
}

void Win::Started(WMedia* m, int width, int height) {
  // A report from a playback stopped meanwhile: its content may be gone already.
  if (m != content || m != media || decoder->stop) return;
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
  Downloading(qMax(0, decoder->DlTimeEmit()));
  foot->chapters = &m->chapters;
  foot->chapter = nullptr;
  // The downloader counts this media's bytes from its start on, which came before this report.
  previews->Media(m->File(), &decoder->downloader->downloaded, !m->audio);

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

void Win::Playing(int s, bool afterSeek) {
  if (s >= 0) {
    // Late reports of a playback already stopped.
    if (decoder->stop) return;
    if (afterSeek) {
      ranges = Watched(ranges, rangeStart, second);
      rangeStart = s;
    }
    second = s;
    check.heard = true;
    main->foot->Playing(s);
    return;
  }
  main->Controls(true);
  Player* player = decoder->player;
  if (s == -1 && !decoder->stop) {
    player->Play();
    SetPlaying(true);
  } else {
    if (player->running) player->Pause();
    SetPlaying(false);
    // The end of the media: its ranges are kept now, so that its row's check and share and its
    // segment's count show what was watched while it waits at its start.
    if (s == -2 && !decoder->stop && content && content == media && check.heard) {
      Save();
      seen->Stopped(lid, cid, content->id);
    }
  }
  SideShow();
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
  if (decoder->Seeking() || !decoder->Opened()) return;
  // The seek bar keeps the handle within the playable part; a target beyond it is ignored.
  if (decoder->DlTimeEmit() < s) return;
  if (decoder->SeekTo(s, 0)) decoder->player->Flush();
}

void Win::Step(int delta, int mode) {
  if (decoder->Seeking() || !decoder->Opened()) return;
  // The second last reported by the decoder; one before the start is taken as the start.
  const int target = second + delta;
  if (decoder->DlTimeEmit() < target) return;
  if (decoder->SeekTo(target, mode)) decoder->player->Flush();
}

void Win::Gain(int value) {
  CONFS->pgain = value;
  decoder->Volume(value * 0.01);
}

void Win::Rate(int value) {
  CONFS->prate = value;
  const double tempo = 0.5 + 0.1 * value;
  decoder->Tempo(tempo);
  main->foot->rate->label->setText(WRate::Text(tempo));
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
  if (!decoder) return;
  main->Controls(true);
  Player* player = decoder->player;
  if (decoder->stop) {
    SetPlaying(false);
  } else if (!player->playing) {
    player->Play();
    SetPlaying(true);
  } else {
    player->Pause();
    SetPlaying(false);
  }
}

void Win::Active(bool on) {
  if (!CONFS->ppause || !decoder) return;
  main->Controls(true);
  Player* player = decoder->player;
  if (!on) {
    if (!decoder->stop && player->running) player->Pause();
    SetPlaying(false);
  } else if (!decoder->stop) {
    // Also a media the user had paused before leaving the window.
    player->Play();
    SetPlaying(true);
  } else {
    SetPlaying(false);
  }
}

void Win::SetPlaying(bool on) {
  playing = on;
  WFoot* foot = main->foot;
  foot->play->setIcon(on ? foot->iPause : foot->iPlay);
  sleep->Hold(on && media && !media->audio);
  if (mpris) mpris->Update();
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
  if (content && content == media && check.Due(second)) Save();
}

QByteArray Win::Save() {
  // The position and the ranges of one moment, whenever the process ends: all of it or, when a
  // step fails, none of it (the last save's stays).
  Transaction t;
  QSqlError err = t.Error();
  // Only a second this playback reached: one that never began (a failed start, a stop before
  // its first report) is at 0 and keeps the position it started from.
  if (check.heard) {
    QSqlQuery q;
    q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
    q.addBindValue(content->id);
    q.addBindValue(second);
    if (t.Began() && !q.exec()) err = q.lastError();
  }
  const QList<QPair<qint16, qint16>> watched = Watched(ranges, rangeStart, second);
  const QByteArray record = watched.isEmpty()
                                ? QByteArray()
                                : Uploads::Record(-1, lid, cid, Ranges(content->id, watched));
  if (!err.isValid() && !watched.isEmpty()) Seen::Keep(content->id, watched, &err);
  const int row = check.row;
  // The queue reports its own failures.
  bool reported = false;
  if (!err.isValid() && !record.isEmpty()) {
    const int kept = uploads->Keep(row, record);
    reported = kept == 0;
    if (kept) check.row = kept;
  } else if (!err.isValid() && row) {
    uploads->Drop(row);
    check.row = 0;
  }
  if (err.isValid() || reported)
    t.Fail(err);
  else if (!t.Commit())
    err = t.Error();
  if (err.isValid() || reported) {
    if (!reported) DbError(err);
    // A row made in the rolled back transaction does not exist; a row dropped in it does.
    if (check.row != row) {
      if (check.row) uploads->Drop(check.row);
      if (row) uploads->Reopen(row);
    }
    check.row = row;
  }
  return record;
}

QList<QPair<qint16, qint16>> Win::Watched(const QList<QPair<qint16, qint16>>& ranges,
                                          int rangeStart, int second) {
  QList<QPair<qint16, qint16>> out = ranges;
  if (second - rangeStart > 5) out.append({::Watched::Unit(rangeStart), ::Watched::Unit(second)});
  return out;
}

QByteArray Win::Ranges(const QByteArray& id, const QList<QPair<qint16, qint16>>& list) {
  QByteArray body = id.left(12);
  QDataStream out(&body, QIODevice::Append);
  out.setByteOrder(QDataStream::BigEndian);
  for (const auto& r : list) out << r.first << r.second;
  return body;
}
