#pragma once

#include "control/Checkpoint.h"
#include "playback/MediaItem.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlError>
#include <QString>

#include <atomic>
#include <functional>

class Decoder;
class QThread;
class Seen;
class Uploads;
struct AVFrame;

// The plain values of the media a playback plays, taken from its row when it starts.
struct Track {
  MediaItem item;
  // The course it belongs to.
  QByteArray lid;
  QByteArray cid;
  // Its length in seconds, whether it is sound alone, its title, the course's name and the
  // absolute path of its picture (empty: none).
  int time = 0;
  bool audio = false;
  QString name;
  QString album;
  QString art;
  // Whether the course has a media after (next) and before (previous) it.
  bool next = false;
  bool previous = false;
};

// The playback: the decoder on its own thread and the state of the one playback at a time
// (its serial, its track, the second reached, the watched ranges, the saves, playing or
// paused). The engine's reports carry the serial of their playback; any other than the
// current one is dropped here. It reports by signals and knows no widget. GUI thread.
class Controller : public QObject {
  Q_OBJECT

public:
  // dlPause: the download list pauses the file of a starting media (true, its identifier) and
  // resumes when the playback stops (false, empty). dlRelease: the list lets go of a media's
  // file (its identifier) before the function given removes it.
  Controller(Uploads* uploads, Seen* seen,
             std::function<void(bool, const QByteArray&)> dlPause,
             std::function<void(const QByteArray&, const std::function<void()>&)> dlRelease,
             QObject* parent = nullptr);
  // Ends the decoder thread if Stop(true) has not.
  ~Controller() override;

  // Plays the track, resuming where "pcont" says, its pictures made for the GPU surface (gpu)
  // or the painter one: the kind of the surface shown.
  void Start(const Track& track, bool gpu);
  // Ends the playback: saves it, posts its ranges and tells the rows; quitting also ends the
  // decoder thread.
  void Stop(bool quitting);
  // Deletes the media's cache files (the playback is stopped first by the caller).
  void Remove(const MediaItem& item);
  // A playback is current (started and not stopped).
  bool Current() const { return serial != 0; }
  // Starts queued and not finished.
  int Pending() const;
  // The current playback's file is open: seeks are taken.
  bool Seekable() const;
  // Playable seconds of the current media (reported by Downloading as well).
  int Playable() const;
  // Asks the download hosts again now (offline).
  void Retry();
  // The open course: the folder its cache files are in and its download base path.
  void Course(const QDir& folder, const QString& base);
  // Bytes of the current media's cache file the downloader has written (any thread reads it).
  const std::atomic<qint64>* Downloaded() const;
  // The video area's size in device pixels.
  void Size(int width, int height);

  void PlayTog();
  // Window activation with "ppause" on: resumes (true) or pauses (false).
  void Active(bool on);
  // The common end of every pause and resume.
  void SetPlaying(bool on);
  // Seeks to a second, or delta seconds from the second reached (mode 1 backward, 16 forward).
  void Jump(int second);
  void Step(int delta, int mode);
  // Volume (0…100) and speed step (0.5 + 0.1 × value), stored in the settings.
  void Gain(int value);
  void Rate(int value);
  // The housekeeping tick: saves the playing media when it is due.
  void Tick();
  // Saves the playing media in one transaction: its resume position (only once the playback
  // has reported a second of its own), its ranges so far in the playback's one upload row
  // (made when there first are some; deleted when there are none), which is not posted here,
  // and the same ranges merged into the media's kept ones (Seen). All of it or none: a failed
  // step or commit keeps the last save's, and is reported. Returns that row's record (empty:
  // no ranges yet).
  QByteArray Save();
  // The watched ranges with the open one closed at second, when it is long enough to count.
  static QList<QPair<qint16, qint16>> Watched(const QList<QPair<qint16, qint16>>& ranges,
                                              int rangeStart, int second);
  // The body of a watched-ranges event: the media's 12 identifier bytes, then each range's
  // start and end as big-endian 16-bit numbers.
  static QByteArray Ranges(const QByteArray& id, const QList<QPair<qint16, qint16>>& ranges);

  // The engine's reports, each with the serial of its playback.
  void Opened(int width, int height, int playback);
  void Heard(int second, bool afterSeek, int playback);
  void Fetched(int seconds, int playback);
  void Waiting(double progress, const QString& status, bool offline, int playback);
  void Painted(AVFrame* frame, int playback);
  void Broke(int code, int sub, const QString& text, int playback);

  // The engine: the decoder on its own thread, which owns the presentation thread and the
  // downloader.
  Decoder* decoder = nullptr;
  QThread* dthread = nullptr;
  // The current playback's serial (0: none) and what it plays.
  int serial = 0;
  Track track;
  // The identifier of the media whose playback failed last.
  QByteArray failed;
  bool playing = false;
  // The second last reported, and where the open watched stretch began.
  int second = 0;
  int rangeStart = 0;
  // Watched stretches of the playing media, in 5-second units.
  QList<QPair<qint16, qint16>> ranges;
  // Saves of the playing media between its start and its stop.
  Checkpoint check;
  // The volume and speed values last set.
  int gain = 100;
  int rate = 5;

signals:
  // The current playback opened its media (width 0: sound alone).
  void Started(int width, int height);
  // A second of the current playback; Seeked also for the first one after a seek.
  void Second(int second);
  void Seeked(int second);
  // Playing or paused.
  void Playing(bool on);
  // The current playback began (before its file is open), or played to its end.
  void Began();
  void Ended();
  void Downloading(int seconds);
  void Loading(double progress, const QString& status, bool offline);
  // A picture of the current playback; the receiver takes it (freed when there is none).
  void Picture(AVFrame* frame);
  // The current playback failed (it is not stopped here).
  void Failed(int code, int sub, const QString& text);
  void DbError(const QSqlError& err);
  void VolumeChanged(int value);
  void RateChanged(int value);

private:
  // Stops the playback and ends the decoder thread, waiting for it.
  void EndThread();

  Uploads* uploads;
  Seen* seen;
  std::function<void(bool, const QByteArray&)> dlPause;
  std::function<void(const QByteArray&, const std::function<void()>&)> dlRelease;
};
