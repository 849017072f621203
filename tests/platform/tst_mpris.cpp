// The desktop's media controls over the playback controller, with the real decoder, real media
// into the null sink and no window: playerctl and a second bus connection drive them on a
// session bus of the test's own and hear what they announce. What is the window's (to come to
// the front, to close, to stop, to play another media) is asked by signals, which this test
// watches; tst_mpriswin shows that the window answers them.
#include "support/MprisBus.h"
#include "support/ClipTrack.h"
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "control/Controller.h"
#include "platform/Mpris.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "progress/Seen.h"
#include "service/Uploads.h"

#include <QDBusObjectPath>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");

}  // namespace

class TstMpris : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;
  MprisBus bus;
  // Made once the test's own bus is up: the network access manager's first use of the session
  // bus fixes the address for the process.
  std::unique_ptr<QNetworkAccessManager> nam;
  std::unique_ptr<Uploads> uploads;
  std::unique_ptr<Seen> seen;
  std::unique_ptr<Controller> ctl;
  std::unique_ptr<Mpris> mpris;
  int made = 0;

  // A 60-second clip of "Course A" whose complete cache file is a copy of the control tests'
  // long clip, with or without a media after and before it.
  Track Clip(bool next = true, bool previous = true) {
    const QByteArray id =
        QByteArray::fromHex(QString("%1").arg(++made, 24, 16, QChar('0')).toLatin1());
    Track t = ClipTrack(id, CONTROL_MEDIA "/long.kivo", 60, kLid, kCid);
    QFile::copy(CONTROL_MEDIA "/long.kivo", course.filePath(MediaItem::File(t.item.Name(false))));
    t.name = QString("Clip %1").arg(made);
    t.album = "Course A";
    t.art = course.filePath("cover.png");
    t.next = next;
    t.previous = previous;
    return t;
  }

  static QString TrackId(const Track& t) {
    return "/org/orvane/media/" + QString::fromLatin1(t.item.id.toHex());
  }

  // Started and playing from its start, its first second reported.
  void Playing(const Track& t) {
    ctl->Start(t, false);
    QTRY_VERIFY_WITH_TIMEOUT(ctl->playing && ctl->second >= 1 && ctl->Seekable(), 30000);
  }

  // The window's part of a stop: the playback ends and the controls are told.
  void Stopped() {
    ctl->Stop(false);
    mpris->Update();
    bus.Settle();
    QTRY_COMPARE_WITH_TIMEOUT(ctl->Pending(), 0, 10000);
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    NEED(bus.Start(), "a session bus of the test's own (dbus-daemon)");
    NEED(!QStandardPaths::findExecutable("playerctl").isEmpty(), "playerctl");
    QVERIFY(env.Open());
    CONFS->pcont = false;
    QFile cover(course.filePath("cover.png"));
    QVERIFY(cover.open(QIODevice::WriteOnly));
    nam = std::make_unique<QNetworkAccessManager>();
    uploads = std::make_unique<Uploads>(nam.get(), nullptr);
    seen = std::make_unique<Seen>();
    ctl = std::make_unique<Controller>(uploads.get(), seen.get(), nullptr, nullptr);
    ctl->decoder->folder = QDir(course.path());
    connect(ctl.get(), &Controller::Picture, this, [](AVFrame* f) { av_frame_free(&f); });
    mpris = std::make_unique<Mpris>(ctl.get(), nullptr);
    QCOMPARE(mpris->Service(), QString("org.mpris.MediaPlayer2.orvane"));
    // As the window does: every pause and resume is told.
    connect(ctl.get(), &Controller::Playing, mpris.get(), &Mpris::Update);
    QVERIFY(bus.Listen(mpris->Service()));
  }

  void cleanupTestCase() {
    if (ctl) ctl->Stop(true);
  }

  // Nothing plays: stopped, no track, and no call plays, stops or asks for another media.
  void nothingPlaying() {
    QSignalSpy playing(ctl.get(), &Controller::Playing), halt(mpris.get(), &Mpris::Halt),
        go(mpris.get(), &Mpris::Go);
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Stopped"));
    QCOMPARE(mpris->Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
             QString("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    for (const char* p : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
      QVERIFY2(!bus.Get(p).toBool(), p);
    QCOMPARE(bus.Get("Position").toLongLong(), qlonglong(0));
    for (const char* call : {"Play", "PlayPause", "Pause", "Stop", "Next", "Previous"})
      QCOMPARE(bus.Call(MprisBus::kPlayer, call), QVariantList());
    bus.Call(MprisBus::kPlayer, "Seek", {qlonglong(5000000)});
    QVERIFY(playing.isEmpty());
    QVERIFY(!ctl->playing);
    QVERIFY(!ctl->Current());
    QVERIFY(halt.isEmpty());
    QVERIFY(go.isEmpty());
  }

  // The track's values as a client reads them, and the start announced.
  void metadataAndStatus() {
    bus.changed.clear();
    const Track t = Clip();
    Playing(t);
    QCOMPARE(MprisBus::Ctl({"metadata", "--format",
                            "{{mpris:trackid}}|{{xesam:title}}|{{xesam:album}}|{{mpris:length}}"}),
             "'" + TrackId(t) + "'|" + t.name + "|Course A|60000000");
    QCOMPARE(MprisBus::Ctl({"metadata", "mpris:artUrl"}),
             QUrl::fromLocalFile(course.filePath("cover.png")).toString());
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Playing"));
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Playing"));
    QVERIFY(bus.Announced("Metadata").isValid());
    for (const char* p : {"CanPlay", "CanPause", "CanSeek"}) QVERIFY2(bus.Get(p).toBool(), p);
    for (const char* p : {"CanPlay", "CanPause"}) QVERIFY2(bus.Announced(p).toBool(), p);
    // A playback reports playing before its file is open: seeking, possible only once it is,
    // is told when the file opens, not at the next pause.
    QTRY_VERIFY_WITH_TIMEOUT(bus.Announced("CanSeek").toBool(), 1000);
    const qlonglong at = bus.Get("Position").toLongLong();
    QVERIFY2(at >= 1000000 && at <= qlonglong(ctl->second) * 1000000,
             qPrintable(QString::number(at)));
  }

  // Announcements follow changes: a second of unchanged playback announces nothing.
  void quietWhileNothingChanges() {
    // What the start left untold is told now.
    mpris->Update();
    bus.Settle();
    bus.changed.clear();
    const int at = ctl->second;
    QTest::qWait(1500);
    mpris->Update();
    bus.Settle();
    QVERIFY(ctl->second > at);
    QVERIFY(bus.changed.isEmpty());
  }

  // Play and Pause lead to one state whatever the state was; PlayPause toggles.
  void playPause() {
    QVERIFY(ctl->playing);
    QSignalSpy playing(ctl.get(), &Controller::Playing);
    bus.Call(MprisBus::kPlayer, "Play");
    QVERIFY(playing.isEmpty());
    bus.changed.clear();
    MprisBus::Ctl({"play-pause"});
    QTRY_VERIFY(!ctl->playing);
    QVERIFY(!ctl->decoder->player->playing);
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Paused"));
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Paused"));
    const int at = ctl->second;
    QTest::qWait(1200);
    QCOMPARE(ctl->second, at);
    bus.Call(MprisBus::kPlayer, "Pause");
    QCOMPARE(playing.size(), 1);
    QVERIFY(!ctl->playing);
    MprisBus::Ctl({"play"});
    QTRY_VERIFY(ctl->playing);
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second > at, 5000);
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Playing"));
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Playing"));
    MprisBus::Ctl({"play-pause"});
    QTRY_VERIFY(!ctl->playing);
    MprisBus::Ctl({"play-pause"});
    QTRY_VERIFY(ctl->playing);
    QCOMPARE(playing.size(), 4);
  }

  // A position, an offset, and a seek made elsewhere; each is told once the decoder plays from
  // its new place. A position for another track, or before the start, is ignored.
  void seek() {
    bus.seeked.clear();
    MprisBus::Ctl({"position", "30"});
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second >= 30 && ctl->second <= 33, 10000);
    QTRY_VERIFY(!bus.seeked.isEmpty());
    bus.seeked.clear();
    MprisBus::Ctl({"position", "15-"});
    QTRY_VERIFY_WITH_TIMEOUT(!bus.seeked.isEmpty(), 10000);
    QVERIFY2(ctl->second >= 14 && ctl->second <= 20, qPrintable(QString::number(ctl->second)));
    // A seek made in the window (or anywhere else) is told as well.
    bus.seeked.clear();
    ctl->Jump(10);
    QTRY_VERIFY_WITH_TIMEOUT(!bus.seeked.isEmpty(), 10000);
    // Where the decoder really went on: the key picture at or before the target.
    QVERIFY2(qAbs(bus.seeked.last() - qlonglong(10) * 1000000) <= 1000000,
             qPrintable(QString::number(bus.seeked.last())));
    // Before the start is the start.
    bus.seeked.clear();
    bus.Call(MprisBus::kPlayer, "Seek", {qlonglong(-40) * 1000000});
    QTRY_VERIFY_WITH_TIMEOUT(!bus.seeked.isEmpty(), 10000);
    QVERIFY2(bus.seeked.last() <= 1000000, qPrintable(QString::number(bus.seeked.last())));

    bus.seeked.clear();
    const QString track = TrackId(ctl->track);
    for (const QVariantList& args :
         {QVariantList{QVariant::fromValue(QDBusObjectPath("/org/orvane/media/0")),
                       qlonglong(40) * 1000000},
          QVariantList{QVariant::fromValue(QDBusObjectPath(track)), qlonglong(-1)}})
      QCOMPARE(bus.Call(MprisBus::kPlayer, "SetPosition", args), QVariantList());
    QTest::qWait(1500);
    QVERIFY(bus.seeked.isEmpty());
    QVERIFY2(ctl->second < 10, qPrintable(QString::number(ctl->second)));
  }

  // Both ways: a client's volume reaches the controller, the controller's reaches the clients.
  void volume() {
    MprisBus::Ctl({"volume", "0.2"});
    QTRY_COMPARE(ctl->gain, 20);
    QCOMPARE(CONFS->pgain, 20);
    QCOMPARE(MprisBus::Ctl({"volume"}).toDouble(), 0.2);
    // Kept within the range.
    QVERIFY(bus.Set("Volume", 1.7));
    QCOMPARE(ctl->gain, 100);
    bus.changed.clear();
    ctl->Gain(50);
    QTRY_COMPARE(bus.Announced("Volume").toDouble(), 0.5);
    QCOMPARE(MprisBus::Ctl({"volume"}).toDouble(), 0.5);
  }

  // Speeds map onto the controller's steps (0.5 + 0.1 × step) and are announced; the rest is
  // kept in range.
  void rate_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("told");
    QTest::newRow("1.5") << 1.5 << 10 << 1.5;
    QTest::newRow("above the range") << 9.0 << 35 << 4.0;
    QTest::newRow("below the range") << 0.25 << 0 << 0.5;
    QTest::newRow("1.0") << 1.0 << 5 << 1.0;
  }
  void rate() {
    QFETCH(double, rate);
    QFETCH(int, step);
    QFETCH(double, told);
    bus.changed.clear();
    QVERIFY(bus.Set("Rate", rate));
    QCOMPARE(ctl->rate, step);
    QCOMPARE(CONFS->prate, step);
    QTRY_COMPARE(bus.Announced("Rate").toDouble(), told);
    QCOMPARE(bus.Get("Rate").toDouble(), told);
  }

  // The protocol's 0 pauses and keeps the speed; the controller's speed reaches the clients.
  void rateZeroAndBack() {
    QVERIFY(ctl->playing);
    const int step = ctl->rate;
    QVERIFY(bus.Set("Rate", 0.0));
    QTRY_VERIFY(!ctl->playing);
    QCOMPARE(ctl->rate, step);
    MprisBus::Ctl({"play"});
    QTRY_VERIFY(ctl->playing);
    bus.changed.clear();
    ctl->Rate(10);
    QTRY_COMPARE(bus.Announced("Rate").toDouble(), 1.5);
    ctl->Rate(5);
  }

  // Next and Previous, and a seek past the end, ask the window for the neighbour only when the
  // track has one; what a client can do is told.
  void neighbours_data() {
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("previous");
    QTest::newRow("first of two") << true << false;
    QTest::newRow("last of two") << false << true;
    QTest::newRow("between two") << true << true;
    QTest::newRow("alone") << false << false;
  }
  void neighbours() {
    QFETCH(bool, next);
    QFETCH(bool, previous);
    Stopped();
    bus.changed.clear();
    QSignalSpy go(mpris.get(), &Mpris::Go);
    Playing(Clip(next, previous));
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Playing"));
    QCOMPARE(bus.Get("CanGoNext").toBool(), next);
    QCOMPARE(bus.Get("CanGoPrevious").toBool(), previous);
    // Announced when it differs from the stopped state's false.
    QCOMPARE(bus.Announced("CanGoNext").toBool(), next);
    QCOMPARE(bus.Announced("CanGoPrevious").toBool(), previous);
    QCOMPARE(bus.Announced("CanGoNext").isValid(), next);
    QCOMPARE(bus.Announced("CanGoPrevious").isValid(), previous);
    bus.Call(MprisBus::kPlayer, "Next");
    bus.Call(MprisBus::kPlayer, "Previous");
    bus.Call(MprisBus::kPlayer, "Seek", {qlonglong(70) * 1000000});
    QList<int> asked;
    for (const QList<QVariant>& g : go) asked << g[0].toInt();
    QList<int> expected;
    if (next) expected << 1;
    if (previous) expected << -1;
    if (next) expected << 1;
    QCOMPARE(asked, expected);
    // The requests are the window's: the controller plays on.
    QVERIFY(ctl->playing);
  }

  // Stop asks the window once; the window's stop is then told.
  void stop() {
    QVERIFY(ctl->Current());
    QSignalSpy halt(mpris.get(), &Mpris::Halt);
    QCOMPARE(bus.Call(MprisBus::kPlayer, "Stop"), QVariantList());
    QCOMPARE(halt.size(), 1);
    QVERIFY(ctl->Current());
    bus.changed.clear();
    Stopped();
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Stopped"));
    QCOMPARE(bus.Announced("CanPlay").toBool(), false);
    QVERIFY(bus.Announced("Metadata").isValid());
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Stopped"));
  }

  // The root interface's Raise and Quit are requests to the window, nothing more.
  void raiseAndQuit() {
    Playing(Clip());
    QSignalSpy raise(mpris.get(), &Mpris::Raise), quit(mpris.get(), &Mpris::Quit);
    QCOMPARE(bus.Call(MprisBus::kRoot, "Raise"), QVariantList());
    QCOMPARE(raise.size(), 1);
    QVERIFY(quit.isEmpty());
    QCOMPARE(bus.Call(MprisBus::kRoot, "Quit"), QVariantList());
    QCOMPARE(quit.size(), 1);
    QCOMPARE(raise.size(), 1);
    QVERIFY(ctl->playing);
    Stopped();
  }
};

QTEST_GUILESS_MAIN(TstMpris)
#include "tst_mpris.moc"
