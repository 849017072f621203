#include "control/Controller.h"

#include "app/Configs.h"
#include "app/Transaction.h"
#include "control/Positions.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/Player.h"
#include "progress/Seen.h"
#include "progress/Watched.h"
#include "service/Uploads.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QMetaMethod>
#include <QThread>

extern "C" {
#include <libavutil/frame.h>
}

Controller::Controller(
    Uploads* u, Seen* s, std::function<void(bool, const QByteArray&)> pause,
    std::function<void(const QByteArray&, const std::function<void()>&)> release, QObject* parent)
    : QObject(parent),
      uploads(u),
      seen(s),
      dlPause(std::move(pause)),
      dlRelease(std::move(release)) {
  // The decoder makes its presentation thread and its downloader (with the downloader's
  // thread) and sets the media library's logging to quiet; it runs playbacks on a thread of
  // its own.
  decoder = new Decoder;
  dthread = new QThread(this);
  decoder->moveToThread(dthread);
  dthread->start(QThread::TimeCriticalPriority);
  connect(decoder, &Decoder::Started, this, &Controller::Opened);
  connect(decoder, &Decoder::Playing, this, &Controller::Heard);
  connect(decoder, &Decoder::Downloading, this, &Controller::Fetched);
  connect(decoder, &Decoder::Loading, this, &Controller::Waiting);
  connect(decoder, &Decoder::Paint, this, &Controller::Painted);
  connect(decoder, &Decoder::Error, this, &Controller::Broke);
}

Controller::~Controller() {
  EndThread();
  delete decoder;
  // Pictures still on their way are freed, not lost with the event queue.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Controller::Start(const Track& t, bool gpu) {
  if (dlPause) dlPause(true, t.item.id);
  track = t;
  const int resume = CONFS->pcont ? Positions::Load(t.item.id) : 0;
  serial = decoder->Start(t.item, resume, gpu);
}

void Controller::Stop(bool quitting) {
  if (!decoder->stop && decoder->player->running) decoder->player->Pause();
  SetPlaying(false);
  if (serial) {
    // Whatever "pcont" says: it decides only whether the next start uses the position.
    const QByteArray record = Save();
    if (check.row && !quitting)
      uploads->Post(check.row, record);
    else if (!check.row && !record.isEmpty())
      // The row could not be stored: queued as a new event, which is posted all the same.
      uploads->Queue(record, quitting);
    seen->Stopped(track.lid, track.cid, track.item.id);
    check = Checkpoint();
    ranges.clear();
    rangeStart = 0;
    second = 0;
    // From here on, every report of this playback is stale.
    serial = 0;
    track = Track();
    decoder->Stop();
    if (dlPause) dlPause(false, QByteArray());
  }
  // Also without a playback.
  if (quitting) EndThread();
}

void Controller::EndThread() {
  // A start still queued behind the thread's current call clears the stop flag when it
  // begins, so the flag is set again until the thread has ended.
  decoder->Stop();
  dthread->quit();
  while (!dthread->wait(100)) decoder->Stop();
}

void Controller::Remove(const MediaItem& item) {
  // A download-list transfer of the file would go on writing through its open handle into a
  // file no longer on disk, and report it complete.
  const QStringList files{decoder->folder.absoluteFilePath(MediaItem::File(item.Name(false))),
                          decoder->folder.absoluteFilePath(MediaItem::File(item.Name(true)))};
  const auto remove = [files] {
    for (const QString& f : files) QFile::remove(f);
  };
  if (dlRelease)
    dlRelease(item.id, remove);
  else
    remove();
}

int Controller::Pending() const {
  return decoder->Pending();
}

bool Controller::Seekable() const {
  return serial && decoder->Opened();
}

int Controller::Playable() const {
  return decoder->DlTimeEmit();
}

void Controller::Retry() {
  decoder->downloader->Retry();
}

void Controller::Course(const QDir& folder, const QString& base) {
  decoder->folder = folder;
  decoder->downloader->Base(base);
}

const std::atomic<qint64>* Controller::Downloaded() const {
  return &decoder->downloader->downloaded;
}

void Controller::Size(int width, int height) {
  decoder->Size(width, height);
}

void Controller::Opened(int width, int height, int playback) {
  // A report from a playback stopped meanwhile.
  if (playback != serial) return;
  emit Started(width, height);
}

void Controller::Heard(int s, bool afterSeek, int playback) {
  if (playback != serial) return;
  if (s >= 0) {
    if (afterSeek) {
      ranges = Watched(ranges, rangeStart, second);
      rangeStart = s;
    }
    second = s;
    check.heard = true;
    emit Second(s);
    if (afterSeek) emit Seeked(s);
    return;
  }
  Player* player = decoder->player;
  if (s == -1 && !decoder->stop) {
    player->Play();
    SetPlaying(true);
  } else {
    if (player->running) player->Pause();
    SetPlaying(false);
    // The end of the media: its ranges are kept now, so that its row's check and share and its
    // segment's count show what was watched while it waits at its start.
    if (s == -2 && !decoder->stop && check.heard) {
      Save();
      seen->Stopped(track.lid, track.cid, track.item.id);
    }
  }
  if (s == -2)
    emit Ended();
  else
    emit Began();
}

void Controller::Fetched(int seconds, int playback) {
  if (playback == serial) emit Downloading(seconds);
}

void Controller::Waiting(double progress, const QString& status, bool offline, int playback) {
  if (playback == serial) emit Loading(progress, status, offline);
}

void Controller::Painted(AVFrame* frame, int playback) {
  if (playback == serial && isSignalConnected(QMetaMethod::fromSignal(&Controller::Picture)))
    emit Picture(frame);
  else
    av_frame_free(&frame);
}

void Controller::Broke(int code, int sub, const QString& text, int playback) {
  // An error of a playback already stopped: whatever is shown now is not its.
  if (playback != serial) return;
  failed = track.item.id;
  emit Failed(code, sub, text);
}

void Controller::PlayTog() {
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

void Controller::Active(bool on) {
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

void Controller::SetPlaying(bool on) {
  playing = on;
  emit Playing(on);
}

void Controller::Jump(int s) {
  if (decoder->Seeking() || !decoder->Opened()) return;
  // The seek bar keeps the handle within the playable part; a target beyond it is ignored.
  if (decoder->DlTimeEmit() < s) return;
  if (decoder->SeekTo(s, 0)) decoder->player->Flush();
}

void Controller::Step(int delta, int mode) {
  if (decoder->Seeking() || !decoder->Opened()) return;
  // The second last reported by the decoder; one before the start is taken as the start.
  const int target = second + delta;
  if (decoder->DlTimeEmit() < target) return;
  if (decoder->SeekTo(target, mode)) decoder->player->Flush();
}

void Controller::Gain(int value) {
  gain = value;
  CONFS->pgain = value;
  decoder->Volume(value * 0.01);
  emit VolumeChanged(value);
}

void Controller::Rate(int value) {
  rate = value;
  CONFS->prate = value;
  decoder->Tempo(0.5 + 0.1 * value);
  emit RateChanged(value);
}

void Controller::Tick() {
  if (serial && check.Due(second)) Save();
}

QByteArray Controller::Save() {
  // The position and the ranges of one moment, whenever the process ends: all of it or, when a
  // step fails, none of it (the last save's stays).
  Transaction t;
  QSqlError err = t.Error();
  const QByteArray& id = track.item.id;
  // Only a second this playback reached: one that never began (a failed start, a stop before
  // its first report) is at 0 and keeps the position it started from.
  if (check.heard && t.Began()) Positions::Store(id, second, &err);
  const QList<QPair<qint16, qint16>> watched = Watched(ranges, rangeStart, second);
  const QByteArray record = watched.isEmpty() ? QByteArray()
                                              : Uploads::Record(-1, track.lid, track.cid,
                                                                Ranges(id, watched));
  if (!err.isValid() && !watched.isEmpty()) Seen::Keep(id, watched, &err);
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
    if (!reported) emit DbError(err);
    // A row made in the rolled back transaction does not exist; a row dropped in it does.
    if (check.row != row) {
      if (check.row) uploads->Drop(check.row);
      if (row) uploads->Reopen(row);
    }
    check.row = row;
  }
  return record;
}

QList<QPair<qint16, qint16>> Controller::Watched(const QList<QPair<qint16, qint16>>& ranges,
                                                 int rangeStart, int second) {
  QList<QPair<qint16, qint16>> out = ranges;
  if (second - rangeStart > 5) out.append({::Watched::Unit(rangeStart), ::Watched::Unit(second)});
  return out;
}

QByteArray Controller::Ranges(const QByteArray& id, const QList<QPair<qint16, qint16>>& list) {
  QByteArray body = id.left(12);
  QDataStream out(&body, QIODevice::Append);
  out.setByteOrder(QDataStream::BigEndian);
  for (const auto& r : list) out << r.first << r.second;
  return body;
}
