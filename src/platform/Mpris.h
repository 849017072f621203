#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class Controller;

// The desktop's media controls (MPRIS) on the session bus, as "org.mpris.MediaPlayer2.orvane":
// the root and Player interfaces drive the playback through its controller as the window's own
// controls do, ask the window by signals for what is the window's (to come to the front, to
// close, to stop, to play the next or previous media), and tell the desktop what changed when
// it changed. On other systems than Linux it does nothing.
class Mpris : public QObject {
  Q_OBJECT

public:
  Mpris(Controller* controller, QObject* parent);
  ~Mpris() override;

  // The bus name taken; empty when there is no session bus or the name is refused.
  QString Service() const { return service; }

  // The playback changed (started, paused, resumed, stopped): properties that now differ from
  // what was last told are announced.
  void Update();

  // The Player interface's calls.
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // offset and position in microseconds.
  void Seek(qlonglong offset);
  void SetPosition(const QString& track, qlonglong position);

  QString PlaybackStatus() const;
  QVariantMap Metadata() const;
  qlonglong Position() const;
  double Rate() const;
  void SetRate(double rate);
  double Volume() const;
  void SetVolume(double volume);
  bool CanGoNext() const;
  bool CanGoPrevious() const;
  bool CanPlay() const;
  bool CanSeek() const;

  // Speeds the window offers: its speed steps map 0.5 … 4.0.
  static constexpr double kMinRate = 0.5;
  static constexpr double kMaxRate = 4.0;

signals:
  void Seeked(qlonglong position);
  // Asks the window to come to the front, to close as its own close does, to stop what plays,
  // and to play the media step places after (1) or before (-1) the one playing.
  void Raise();
  void Quit();
  void Halt();
  void Go(int step);

private:
  void Announce(const QString& interface, const QVariantMap& changed);

  Controller* ctl;
  QString service;
  QVariantMap told;
};
