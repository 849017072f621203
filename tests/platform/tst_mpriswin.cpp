// End to end: a window playing a course answers the desktop's media controls, driven by
// playerctl on a session bus of the test's own: it comes to the front, plays the next and
// previous media, stops, closes, and its sliders follow a client's volume and speed. The
// controls' own behaviour is tst_mpris's.
#include "support/MprisBus.h"
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "control/Controller.h"
#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "platform/Mpris.h"
#include "playback/Decoder.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "window/Win.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Twelve bytes each, from 24 hex digits, the same length as the media ids below.
const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");

}  // namespace

// The slots share one window and one playback and run in the order they are declared. Those up to
// raise() expect a playing clip and leave it playing; nextPreviousStop() leaves nothing loaded, so
// quit() starts a clip itself, and it must stay last because it closes the window.
class TstMprisWin : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;
  MprisBus bus;
  std::unique_ptr<Win> win;
  // The list entries of the two clips, in course order. They are owned by the window's course
  // list, so they must not be used once the window is gone.
  QList<WMedia*> rows;

private slots:
  // The private bus is started before the window is made, since the window's controls take their
  // service name on the session bus as it is constructed.
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    NEED(bus.Start(), "a session bus of the test's own (dbus-daemon)");
    NEED(!QStandardPaths::findExecutable("playerctl").isEmpty(), "playerctl");
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->pratea = true;
    CONFS->pcont = false;
    // The first entry is a section heading, not a media: three items give two rows.
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}}};
    for (const char* id : {"000000000000000000000001", "000000000000000000000002"}) {
      const QString file = course.filePath(QString(id) + ".kivo");
      QVERIFY(QFile::copy(CONTROL_MEDIA "/long.kivo", file));
      // The digit at index 23, the last of the id, numbers the clip: an id ending in 2 is named
      // "Clip 2". The size is that of the copy just made, and the time is in milliseconds, 60
      // seconds here.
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
    QVERIFY(bus.Listen(win->mpris->Service()));
    win->folder = QDir(course.path());
    // The decoder keeps a folder of its own, so it is pointed at the copies along with the window,
    // before anything starts.
    win->ctl->decoder->folder = win->folder;
    win->lid = kLid;
    win->cid = kCid;
    win->name = "Course A";
    win->Surface();
    win->side->course->Course(QDir(course.path()), {{"name", "Course A"}}, items, {});
    rows = win->side->course->findChildren<WMedia*>();
    QCOMPARE(rows.size(), 2);
    win->show();
    win->Start(rows[0]);
    // Waiting for the first second shows that the clip really advances, not just that a start was
    // asked for.
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->ctl->playing && win->ctl->second >= 1,
                             60000);
  }

  void cleanupTestCase() {
    // Also runs when initTestCase() skipped or failed before making the window, hence the check.
    if (win) win->Stop(false, true);
    win.reset();
  }

  void metadataAndStatus() {
    QCOMPARE(MprisBus::Ctl({"metadata", "--format", "{{xesam:title}}|{{xesam:album}}"}),
             QString("Clip 1|Course A"));
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Playing"));
    // The listener was attached before the start, so this announcement was recorded even though no
    // client had asked yet.
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Playing"));
  }

  // A pause from the controls is the window's own pause, and the window tells it.
  void playPause() {
    MprisBus::Ctl({"play-pause"});
    QTRY_VERIFY(!win->ctl->playing);
    // The record isn't cleared first: the earlier "Playing" is still in it until the pause is
    // announced.
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Paused"));
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Paused"));
    MprisBus::Ctl({"play-pause"});
    QTRY_VERIFY(win->ctl->playing);
    QTRY_COMPARE(bus.Announced("PlaybackStatus").toString(), QString("Playing"));
  }

  // A speed slider's step is (rate - 0.5) / 0.1: 1.5 gives 10 and 1.0 gives 5. Rates outside 0.5
  // to 4.0 are clamped, so 9.0 ends at step 35 and 0.25 at step 0.
  void slidersFollow() {
    MprisBus::Ctl({"volume", "0.2"});
    QTRY_COMPARE(win->main->foot->gain->slider->value(), 20);
    QCOMPARE(MprisBus::Ctl({"volume"}).toDouble(), 0.2);
    WRate* speed = win->main->foot->rate;
    QVERIFY(bus.Set("Rate", 1.5));
    QTRY_COMPARE(speed->slider->value(), 10);
    QCOMPARE(speed->label->text(), QString("1.5x"));
    QVERIFY(bus.Set("Rate", 9.0));
    QTRY_COMPARE(speed->slider->value(), 35);
    QVERIFY(bus.Set("Rate", 0.25));
    QTRY_COMPARE(speed->slider->value(), 0);
    QVERIFY(bus.Set("Rate", 1.0));
    QTRY_COMPARE(speed->slider->value(), 5);
    QCOMPARE(speed->label->text(), QString("1.0x"));
    // And the other way: the window's slider is what a client reads.
    speed->slider->setValue(10);
    QCOMPARE(bus.Get("Rate").toDouble(), 1.5);
    speed->slider->setValue(5);
  }

  // The key goes straight to the window, without the bus; the second press resumes the playback
  // for the slots that follow.
  void mediaKey() {
    QVERIFY(win->ctl->playing);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
    QApplication::sendEvent(win.get(), &press);
    QTRY_VERIFY(!win->ctl->playing);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
    QApplication::sendEvent(win.get(), &again);
    QTRY_VERIFY(win->ctl->playing);
  }

  void raise() {
    win->showMinimized();
    QTRY_VERIFY(win->isMinimized());
    QCOMPARE(bus.Call(MprisBus::kRoot, "Raise"), QVariantList());
    QTRY_VERIFY(!win->isMinimized());
    // A minimized widget still counts as visible to Qt, so the check before this one is what
    // proves the restore.
    QVERIFY(win->isVisible());
  }

  void nextPreviousStop() {
    MprisBus::Ctl({"next"});
    // Both conditions are needed: the playing flag alone could still be that of the clip being
    // left.
    QTRY_VERIFY_WITH_TIMEOUT(win->media == rows[1] && win->ctl->playing, 15000);
    QCOMPARE(MprisBus::Ctl({"metadata", "xesam:title"}), QString("Clip 2"));
    MprisBus::Ctl({"previous"});
    QTRY_VERIFY_WITH_TIMEOUT(win->media == rows[0] && win->ctl->playing, 15000);
    MprisBus::Ctl({"stop"});
    QTRY_VERIFY(!win->media);
    QVERIFY(!win->ctl->Current());
    QCOMPARE(MprisBus::Ctl({"status"}), QString("Stopped"));
  }

  // Last: the window closes as its own close does, which ends the playback and its engine and
  // asks the application to quit.
  void quit() {
    win->Start(rows[1]);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->playing, 15000);
    QCOMPARE(bus.Call(MprisBus::kRoot, "Quit"), QVariantList());
    QTRY_VERIFY(!win->isVisible());
    QVERIFY(!win->ctl->Current());
    // True only of a thread that ran and ended, so the decoder's thread must have finished by the
    // time the window is hidden.
    QVERIFY(win->ctl->dthread->isFinished());
  }
};

// A full QApplication is needed for the widgets and for the cast in initTestCase(), whose result
// is dereferenced unchecked.
QTEST_MAIN(TstMprisWin)
#include "tst_mpriswin.moc"
