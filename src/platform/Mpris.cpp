#include "platform/Mpris.h"

#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "platform/MprisAdaptors.h"
#include "playback/Decoder.h"
#include "window/MImage.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "window/Win.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.orvane");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Object paths compare by their text; QVariant cannot compare them itself.
QVariantMap Comparable(QVariantMap map) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it.value().canConvert<QDBusObjectPath>() && it.value().userType() ==
                                                        qMetaTypeId<QDBusObjectPath>())
      it.value() = it.value().value<QDBusObjectPath>().path();
    else if (it.value().type() == QVariant::Map)
      it.value() = Comparable(it.value().toMap());
  }
  return map;
}

QString TrackId(const WMedia* m) {
  return "/org/orvane/media/" + QString::fromLatin1(m->id.toHex());
}

}  // namespace

Mpris::Mpris(Win* w) : QObject(w), win(w) {
#if defined(Q_OS_LINUX)
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  new MprisRoot(this, win);
  auto* player = new MprisPlayer(this);
  connect(this, &Mpris::Seeked, player, &MprisPlayer::Seeked);
  if (!bus.registerObject(kPath, this)) return;
  // A second player on the same desktop takes an instance name, as the protocol lets it.
  for (const QString& name :
       {kName, kName + ".instance" + QString::number(QCoreApplication::applicationPid())})
    if (bus.registerService(name)) {
      service = name;
      break;
    }
  // A seek made in the window (or here) is told once the decoder plays from its new place.
  connect(win->decoder, &Decoder::Playing, this, [this](int second, bool afterSeek) {
    if (second >= 0 && afterSeek) emit Seeked(qlonglong(second) * 1000000);
  });
  if (WFoot* foot = win->main->foot) {
    connect(foot->gain->slider, &QSlider::valueChanged, this, [this] {
      Announce(kPlayer, {{"Volume", Volume()}});
    });
    connect(foot->rate->slider, &QSlider::valueChanged, this, [this] {
      Announce(kPlayer, {{"Rate", Rate()}});
    });
  }
#endif
}

Mpris::~Mpris() {
#if defined(Q_OS_LINUX)
  if (!service.isEmpty()) {
    QDBusConnection::sessionBus().unregisterService(service);
    QDBusConnection::sessionBus().unregisterObject(kPath);
  }
#endif
}

WMedia* Mpris::Playing() const {
  return win->media && win->content == win->media ? win->media : nullptr;
}

WMedia* Mpris::Neighbour(int step) const {
  WMedia* now = Playing();
  if (!now || !win->side->course) return nullptr;
  return win->side->course->Neighbour(now, step);
}

QString Mpris::PlaybackStatus() const {
  if (!Playing()) return QStringLiteral("Stopped");
  return win->playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap Mpris::Metadata() const {
  const WMedia* m = Playing();
  if (!m) return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(
                                        "/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
  QVariantMap data{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId(m)))},
                   {"xesam:title", m->name},
                   {"xesam:album", win->name},
                   {"mpris:length", qlonglong(m->time) * 1000000}};
  const QString picture = m->img.isEmpty() ? win->main->cover : m->img;
  if (!picture.isEmpty()) {
    const QFileInfo file(win->main->image->folder.absoluteFilePath(picture));
    if (file.isFile() && QDir::isAbsolutePath(file.filePath()))
      data["mpris:artUrl"] = QUrl::fromLocalFile(file.absoluteFilePath()).toString();
  }
  return data;
}

qlonglong Mpris::Position() const {
  return Playing() ? qlonglong(win->second) * 1000000 : 0;
}

double Mpris::Rate() const {
  return Mpris::kMinRate + 0.1 * win->main->foot->rate->slider->value();
}

void Mpris::SetRate(double rate) {
  // 0 means pause to a client; other values outside the range are brought into it.
  if (rate <= 0) return Pause();
  const double r = std::clamp(rate, kMinRate, kMaxRate);
  win->main->foot->rate->slider->setValue(int(std::lround((r - kMinRate) * 10)));
}

double Mpris::Volume() const {
  return win->main->foot->gain->slider->value() / 100.0;
}

void Mpris::SetVolume(double volume) {
  WSlider* slider = win->main->foot->gain->slider;
  slider->setValue(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

bool Mpris::CanPlay() const {
  return Playing();
}

bool Mpris::CanSeek() const {
  return Playing() && win->decoder->Opened();
}

void Mpris::Play() {
  if (Playing() && !win->playing) win->PlayTog();
}

void Mpris::Pause() {
  if (Playing() && win->playing) win->PlayTog();
}

void Mpris::PlayPause() {
  if (Playing()) win->PlayTog();
}

void Mpris::Stop() {
  if (Playing()) win->Stop(false, false);
}

void Mpris::Next() {
  if (WMedia* m = Neighbour(1)) win->Start(m);
}

void Mpris::Previous() {
  if (WMedia* m = Neighbour(-1)) win->Start(m);
}

void Mpris::Seek(qlonglong offset) {
  if (!CanSeek()) return;
  const qlonglong target = qlonglong(win->second) * 1000000 + offset;
  // Past the end is the next media, as the protocol has it; before the start is the start.
  if (target >= qlonglong(Playing()->time) * 1000000) return Next();
  win->Jump(int(std::max<qlonglong>(0, target) / 1000000));
}

void Mpris::SetPosition(const QString& track, qlonglong position) {
  const WMedia* m = Playing();
  // A position for a track no longer playing is stale; the protocol says to ignore it.
  if (!m || !CanSeek() || track != TrackId(m) || position < 0 ||
      position > qlonglong(m->time) * 1000000)
    return;
  win->Jump(int(position / 1000000));
}

void Mpris::Update() {
  QVariantMap now{{"PlaybackStatus", PlaybackStatus()},
                  {"Metadata", Metadata()},
                  {"CanGoNext", CanGoNext()},
                  {"CanGoPrevious", CanGoPrevious()},
                  {"CanPlay", CanPlay()},
                  {"CanPause", CanPlay()},
                  {"CanSeek", CanSeek()}};
  QVariantMap changed;
  const QVariantMap same = Comparable(now);
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (told.value(it.key()) != same.value(it.key())) changed.insert(it.key(), it.value());
  told = same;
  if (!changed.isEmpty()) Announce(kPlayer, changed);
}

void Mpris::Announce(const QString& interface, const QVariantMap& changed) {
  if (service.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties",
                                                   "PropertiesChanged");
  signal << interface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}
