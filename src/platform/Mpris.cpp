#include "platform/Mpris.h"

#include "control/Controller.h"
#include "platform/MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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

QString TrackId(const Track& t) {
  return "/org/orvane/media/" + QString::fromLatin1(t.item.id.toHex());
}

}  // namespace

Mpris::Mpris(Controller* controller, QObject* parent) : QObject(parent), ctl(controller) {
#if defined(Q_OS_LINUX)
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  new MprisRoot(this);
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
  connect(ctl, &Controller::Seeked, this,
          [this](int second) { emit Seeked(qlonglong(second) * 1000000); });
  connect(ctl, &Controller::VolumeChanged, this,
          [this] { Announce(kPlayer, {{"Volume", Volume()}}); });
  connect(ctl, &Controller::RateChanged, this, [this] { Announce(kPlayer, {{"Rate", Rate()}}); });
  // A playback reports playing before its file is open; seeking becomes possible only when it
  // opens, which the window's updates at a pause, resume or stop would tell too late.
  connect(ctl, &Controller::Started, this, &Mpris::Update);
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

bool Mpris::CanGoNext() const {
  return ctl->Current() && ctl->track.next;
}

bool Mpris::CanGoPrevious() const {
  return ctl->Current() && ctl->track.previous;
}

QString Mpris::PlaybackStatus() const {
  if (!ctl->Current()) return QStringLiteral("Stopped");
  return ctl->playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap Mpris::Metadata() const {
  if (!ctl->Current()) return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(
                                                "/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
  const Track& t = ctl->track;
  QVariantMap data{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId(t)))},
                   {"xesam:title", t.name},
                   {"xesam:album", t.album},
                   {"mpris:length", qlonglong(t.time) * 1000000}};
  if (!t.art.isEmpty()) data["mpris:artUrl"] = QUrl::fromLocalFile(t.art).toString();
  return data;
}

qlonglong Mpris::Position() const {
  return ctl->Current() ? qlonglong(ctl->second) * 1000000 : 0;
}

double Mpris::Rate() const {
  return Mpris::kMinRate + 0.1 * ctl->rate;
}

void Mpris::SetRate(double rate) {
  // 0 means pause to a client; other values outside the range are brought into it.
  if (rate <= 0) return Pause();
  const double r = std::clamp(rate, kMinRate, kMaxRate);
  ctl->Rate(int(std::lround((r - kMinRate) * 10)));
}

double Mpris::Volume() const {
  return ctl->gain / 100.0;
}

void Mpris::SetVolume(double volume) {
  ctl->Gain(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

bool Mpris::CanPlay() const {
  return ctl->Current();
}

bool Mpris::CanSeek() const {
  return ctl->Seekable();
}

void Mpris::Play() {
  if (ctl->Current() && !ctl->playing) ctl->PlayTog();
}

void Mpris::Pause() {
  if (ctl->Current() && ctl->playing) ctl->PlayTog();
}

void Mpris::PlayPause() {
  if (ctl->Current()) ctl->PlayTog();
}

void Mpris::Stop() {
  if (ctl->Current()) emit Halt();
}

void Mpris::Next() {
  if (CanGoNext()) emit Go(1);
}

void Mpris::Previous() {
  if (CanGoPrevious()) emit Go(-1);
}

void Mpris::Seek(qlonglong offset) {
  if (!CanSeek()) return;
  const qlonglong target = qlonglong(ctl->second) * 1000000 + offset;
  // Past the end is the next media, as the protocol has it; before the start is the start.
  if (target >= qlonglong(ctl->track.time) * 1000000) return Next();
  ctl->Jump(int(std::max<qlonglong>(0, target) / 1000000));
}

void Mpris::SetPosition(const QString& track, qlonglong position) {
  // A position for a track no longer playing is stale; the protocol says to ignore it.
  if (!CanSeek() || track != TrackId(ctl->track) || position < 0 ||
      position > qlonglong(ctl->track.time) * 1000000)
    return;
  ctl->Jump(int(position / 1000000));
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
