/*
 * Desktop media controls reach the application through these two objects, which Qt exposes on
 * D-Bus under the interface names in Q_CLASSINFO. Properties and public slots appear there by
 * their C++ names, so renaming one changes the bus interface. The root interface answers from
 * constants and turns its two calls into signals of the Mpris object, while the player interface
 * keeps no playback state and passes requests on to that object.
 */
#pragma once

#include "platform/Mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>

// The two MPRIS interfaces as Qt's D-Bus adaptors: each forwards to Mpris.

class MprisRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
  explicit MprisRoot(Mpris* mpris);

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Orvane"); }
  QString DesktopEntry() const { return QStringLiteral("orvane"); }
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

public slots:
  void Raise();
  void Quit();

private:
  // Also the QObject parent, which deletes this adaptor, so nothing is freed here.
  Mpris* m;
};

class MprisPlayer : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ MinimumRate)
  Q_PROPERTY(double MaximumRate READ MaximumRate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPlay)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

public:
  explicit MprisPlayer(Mpris* mpris);

  QString PlaybackStatus() const { return m->PlaybackStatus(); }
  double Rate() const { return m->Rate(); }
  void SetRate(double rate) { m->SetRate(rate); }
  QVariantMap Metadata() const { return m->Metadata(); }
  double Volume() const { return m->Volume(); }
  void SetVolume(double volume) { m->SetVolume(volume); }
  // qlonglong travels as a signed 64-bit D-Bus integer, the type MPRIS prescribes for its
  // microsecond times; a plain int would change the signature.
  qlonglong Position() const { return m->Position(); }
  double MinimumRate() const { return Mpris::kMinRate; }
  double MaximumRate() const { return Mpris::kMaxRate; }
  bool CanGoNext() const { return m->CanGoNext(); }
  bool CanGoPrevious() const { return m->CanGoPrevious(); }
  // Answers the CanPause property as well, so clients see the same value for both.
  bool CanPlay() const { return m->CanPlay(); }
  bool CanSeek() const { return m->CanSeek(); }
  bool CanControl() const { return true; }

public slots:
  void Next() { m->Next(); }
  void Previous() { m->Previous(); }
  void Pause() { m->Pause(); }
  void PlayPause() { m->PlayPause(); }
  void Stop() { m->Stop(); }
  void Play() { m->Play(); }
  void Seek(qlonglong offset) { m->Seek(offset); }
  // MPRIS clients name the track they mean, so that a request for an earlier track can be told
  // apart; its object path is passed on as plain text.
  void SetPosition(const QDBusObjectPath& track, qlonglong position) {
    m->SetPosition(track.path(), position);
  }
  // Courses come through the library, not through addresses.
  void OpenUri(const QString&) {}

signals:
  // MPRIS clients work out the running position from the rate themselves, so a jump has to be
  // announced by this signal.
  void Seeked(qlonglong position);

private:
  Mpris* m;
};
