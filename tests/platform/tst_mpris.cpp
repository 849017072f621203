// The desktop's media controls: playerctl, a real MPRIS client, drives a window playing a
// course, and a second bus connection of the test hears what the window announces. The test
// brings up a session bus of its own: other test programs' windows take the same player name
// on the shared one.
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "platform/Mpris.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");

}  // namespace

// Collects the signals another connection receives.
class Listener : public QObject {
  Q_OBJECT

public:
  QList<qlonglong> seeked;
  QList<QVariantMap> changed;

public slots:
  void Seeked(qlonglong position) { seeked << position; }
  void Changed(const QString&, const QVariantMap& props, const QStringList&) { changed << props; }
};

class TstMpris : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;
  std::unique_ptr<Win> win;
  QList<WMedia*> rows;
  Listener heard;
  QProcess bus;

  // playerctl's answer to args, for the player the window registered.
  QString Ctl(const QStringList& args) {
    QProcess p;
    p.start("playerctl", QStringList{"-p", "orvane"} + args);
    // The window answers the client's calls: the event loop has to run meanwhile.
    QDeadlineTimer deadline(10000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(20);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    // Before the first use of the session bus in this process, which connects to the address
    // in the environment.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    NEED(bus.waitForStarted(), "dbus-daemon");
    NEED(bus.waitForReadyRead(10000), "a session bus of the test's own");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    NEED(QDBusConnection::sessionBus().isConnected(), "a session bus");
    NEED(!QStandardPaths::findExecutable("playerctl").isEmpty(), "playerctl");
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->pratea = true;
    CONFS->pcont = false;
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}}};
    for (const char* id : {"000000000000000000000001", "000000000000000000000002"}) {
      const QString file = course.filePath(QString(id) + ".kivo");
      QVERIFY(QFile::copy(CONTROL_MEDIA "/long.kivo", file));
      items.append(QJsonObject{{"_id", id},
                               {"type", "vid"},
                               {"name", QString("Clip ") + id[23]},
                               {"stat", 1},
                               {"time", 60000},
                               {"size", QJsonArray{QFileInfo(file).size(), 0}},
                               {"cdn", QJsonArray{1, 0}}});
    }
    win = std::make_unique<Win>();
    QCOMPARE(win->mpris->Service(), QString("org.mpris.MediaPlayer2.orvane"));
    win->folder = QDir(course.path());
    win->ctl->decoder->folder = win->folder;
    win->lid = kLid;
    win->cid = kCid;
    win->name = "Course A";
    win->Surface();
    win->side->course->Course(QDir(course.path()), {{"name", "Course A"}}, items, {});
    rows = win->side->course->findChildren<WMedia*>();
    QCOMPARE(rows.size(), 2);

    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    QVERIFY(probe.connect(win->mpris->Service(), "/org/mpris/MediaPlayer2",
                          "org.mpris.MediaPlayer2.Player", "Seeked", &heard,
                          SLOT(Seeked(qlonglong))));
    QVERIFY(probe.connect(win->mpris->Service(), "/org/mpris/MediaPlayer2",
                          "org.freedesktop.DBus.Properties", "PropertiesChanged", &heard,
                          SLOT(Changed(QString, QVariantMap, QStringList))));

    win->Start(rows[0]);
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->ctl->playing && win->ctl->second >= 1,
                             60000);
  }

  void cleanupTestCase() {
    if (win) win->Stop(false, true);
    win.reset();
    bus.kill();
    bus.waitForFinished();
  }

  void metadataAndStatus() {
    QCOMPARE(Ctl({"metadata", "--format", "{{xesam:title}}|{{xesam:album}}|{{mpris:length}}"}),
             QString("Clip 1|Course A|60000000"));
    QCOMPARE(Ctl({"status"}), QString("Playing"));
    QTRY_VERIFY(!heard.changed.isEmpty());
    QCOMPARE(heard.changed.last().value("PlaybackStatus").toString(), QString("Playing"));
  }

  // Announcements follow changes: a second of unchanged playback announces nothing.
  void quietWhileNothingChanges() {
    heard.changed.clear();
    const int at = win->ctl->second;
    QTest::qWait(1500);
    QVERIFY(win->ctl->second > at);
    QVERIFY(heard.changed.isEmpty());
  }

  void playPause() {
    Ctl({"play-pause"});
    QTRY_VERIFY(!win->ctl->playing);
    QVERIFY(!win->ctl->decoder->player->playing);
    QCOMPARE(Ctl({"status"}), QString("Paused"));
    const int at = win->ctl->second;
    QTest::qWait(1200);
    QCOMPARE(win->ctl->second, at);
    Ctl({"play-pause"});
    QTRY_VERIFY(win->ctl->playing);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second > at, 5000);
    QCOMPARE(Ctl({"status"}), QString("Playing"));
  }

  void seek() {
    heard.seeked.clear();
    Ctl({"position", "30"});
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= 30 && win->ctl->second <= 33, 10000);
    QTRY_VERIFY(!heard.seeked.isEmpty());
    // A seek made in the window is told as well.
    heard.seeked.clear();
    win->Jump(10);
    QTRY_VERIFY_WITH_TIMEOUT(!heard.seeked.isEmpty(), 10000);
    // Where the decoder really went on: the key picture at or before the target.
    QVERIFY2(qAbs(heard.seeked.last() - qlonglong(10) * 1000000) <= 1000000,
             qPrintable(QString::number(heard.seeked.last())));
  }

  void volume() {
    Ctl({"volume", "0.2"});
    QTRY_COMPARE(win->main->foot->gain->slider->value(), 20);
    QCOMPARE(Ctl({"volume"}).toDouble(), 0.2);
  }

  // Speeds map onto the window's steps; the protocol's 0 pauses, the rest is kept in range.
  void rate() {
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    // Asynchronous calls only: the window answers on this very thread.
    auto set = [&](double rate) {
      QDBusMessage m = QDBusMessage::createMethodCall(win->mpris->Service(),
                                                      "/org/mpris/MediaPlayer2",
                                                      "org.freedesktop.DBus.Properties", "Set");
      m << "org.mpris.MediaPlayer2.Player" << "Rate" << QVariant::fromValue(QDBusVariant(rate));
      QDBusPendingCall call = probe.asyncCall(m);
      QTRY_VERIFY(call.isFinished());
      QVERIFY(!call.isError());
    };
    WSlider* speed = win->main->foot->rate->slider;
    set(1.5);
    QTRY_COMPARE(speed->value(), 10);
    QCOMPARE(win->main->foot->rate->label->text(), QString("1.5x"));
    set(9.0);
    QTRY_COMPARE(speed->value(), 35);
    set(0.25);
    QTRY_COMPARE(speed->value(), 0);
    set(1.0);
    QTRY_COMPARE(speed->value(), 5);
    set(0.0);
    QTRY_VERIFY(!win->ctl->playing);
    Ctl({"play"});
    QTRY_VERIFY(win->ctl->playing);
  }

  void mediaKey() {
    QVERIFY(win->ctl->playing);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
    QApplication::sendEvent(win.get(), &press);
    QTRY_VERIFY(!win->ctl->playing);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
    QApplication::sendEvent(win.get(), &again);
    QTRY_VERIFY(win->ctl->playing);
  }

  void next() {
    Ctl({"next"});
    QTRY_VERIFY_WITH_TIMEOUT(win->media == rows[1] && win->ctl->playing, 15000);
    QCOMPARE(Ctl({"metadata", "xesam:title"}), QString("Clip 2"));
    Ctl({"previous"});
    QTRY_VERIFY_WITH_TIMEOUT(win->media == rows[0] && win->ctl->playing, 15000);
    Ctl({"stop"});
    QTRY_VERIFY(!win->media);
    QCOMPARE(Ctl({"status"}), QString("Stopped"));
  }
};

QTEST_MAIN(TstMpris)
#include "tst_mpris.moc"
