// The playback controller alone, with the real decoder and no window: start, seconds, pause,
// seek, end, the saved position and what the next start resumes from, and the reports of a
// playback other than the current one, which change nothing.
#include "support/ClipTrack.h"
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "control/Controller.h"
#include "control/Positions.h"
#include "playback/Decoder.h"
#include "progress/Seen.h"
#include "service/Uploads.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSqlError>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kLid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
const QByteArray kCid = QByteArray::fromHex("cccccccccccccccccccccccc");

}  // namespace

class TstController : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;
  QNetworkAccessManager nam;
  std::unique_ptr<Uploads> uploads;
  std::unique_ptr<Seen> seen;
  std::unique_ptr<Controller> ctl;
  int made = 0;

  // A track whose complete cache file is a copy of the clip (long.kivo: 60 s, av.kivo: 4 s);
  // missing: no file, so that the playback waits for its download (no host answers).
  Track Clip(const QString& clip, bool missing = false) {
    const QString source =
        QString(clip == "long.kivo" ? CONTROL_MEDIA : KIVO_MEDIA) + "/" + clip;
    const QByteArray id =
        QByteArray::fromHex(QString("%1").arg(++made, 24, 16, QChar('0')).toLatin1());
    Track t = ClipTrack(id, source, clip == "long.kivo" ? 60 : 4, kLid, kCid);
    if (!missing) QFile::copy(source, course.filePath(MediaItem::File(t.item.Name(false))));
    t.name = clip;
    return t;
  }

  void Stopped() {
    ctl->Stop(false);
    QTRY_COMPARE_WITH_TIMEOUT(ctl->Pending(), 0, 10000);
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    QVERIFY(env.Open());
    CONFS->pcont = true;
    uploads = std::make_unique<Uploads>(&nam, nullptr);
    seen = std::make_unique<Seen>();
    ctl = std::make_unique<Controller>(uploads.get(), seen.get(), nullptr, nullptr);
    ctl->decoder->folder = QDir(course.path());
    // The pictures a window would paint.
    connect(ctl.get(), &Controller::Picture, this, [](AVFrame* f) { av_frame_free(&f); });
  }

  void cleanup() { Stopped(); }

  // Start, seconds, pause and play, a seek, and the stop's save of position and ranges, from
  // which the next start resumes.
  void playsPausesSeeksAndResumes() {
    const Track t = Clip("long.kivo");
    QSignalSpy started(ctl.get(), &Controller::Started), playing(ctl.get(), &Controller::Playing),
        seconds(ctl.get(), &Controller::Second), seeked(ctl.get(), &Controller::Seeked),
        failed(ctl.get(), &Controller::Failed);
    ctl->Start(t, false);
    QVERIFY(ctl->Current());
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
    QCOMPARE(started[0], (QList<QVariant>{160, 90}));
    QCOMPARE(playing.first(), QList<QVariant>{true});
    // Long enough for a watched range of its own.
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second >= 7, 15000);

    ctl->PlayTog();
    QCOMPARE(playing.last(), QList<QVariant>{false});
    QVERIFY(!ctl->playing);
    QTest::qWait(300);
    const int paused = ctl->second;
    QTest::qWait(1500);
    QCOMPARE(ctl->second, paused);
    ctl->PlayTog();
    QVERIFY(ctl->playing);
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second > paused, 5000);

    QVERIFY(ctl->Seekable());
    // Within the 31 s before the end a start begins at 0: this stays before.
    ctl->Jump(20);
    QTRY_COMPARE_WITH_TIMEOUT(seeked.size(), 1, 10000);
    QVERIFY2(seeked[0][0].toInt() >= 19 && seeked[0][0].toInt() <= 21,
             qPrintable(seeked[0][0].toString()));
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second >= 21, 10000);
    const int at = ctl->second;
    QVERIFY(failed.isEmpty());

    ctl->Stop(false);
    QVERIFY(!ctl->Current());
    QVERIFY(!ctl->playing);
    QCOMPARE(ctl->second, 0);
    QVERIFY(Positions::Load(t.item.id) >= at);
    // Watched from the start to the seek: 0-5 s at least, in 5-second units.
    QVERIFY(!Seen::Load(t.item.id).isEmpty());
    QCOMPARE(Seen::Load(t.item.id).first().first, qint16(0));
    QTRY_COMPARE_WITH_TIMEOUT(ctl->Pending(), 0, 10000);

    seconds.clear();
    const int stored = Positions::Load(t.item.id);
    ctl->Start(t, false);
    QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty(), 15000);
    // Sound interleaved before the picture sought to may belong to the second before.
    QVERIFY2(seconds[0][0].toInt() >= stored - 1 && seconds[0][0].toInt() <= stored,
             qPrintable(seconds[0][0].toString()));
  }

  // Played to its end: reported once, paused at its start, its ranges kept at once.
  void ends() {
    const Track t = Clip("av.kivo");
    QSignalSpy ended(ctl.get(), &Controller::Ended);
    ctl->Start(t, false);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QVERIFY(!ctl->playing);
    QVERIFY(ctl->Current());
  }

  // Every kind of report with the serial of a playback stopped before the current one changes
  // nothing; the same report of the current playback is taken.
  void staleReportsDropped_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("current");
    for (const char* kind : {"started", "second", "began", "end", "downloading", "loading",
                             "picture", "error"}) {
      QTest::addRow("%s of the playback before", kind) << kind << false;
      QTest::addRow("%s of the current playback", kind) << kind << true;
    }
  }
  void staleReportsDropped() {
    QFETCH(QString, kind);
    QFETCH(bool, current);
    ctl->Start(Clip("long.kivo", true), false);
    const int before = ctl->serial;
    Stopped();
    // The current playback waits for its file: it reports no second of its own.
    const Track t = Clip("long.kivo", true);
    QSignalSpy begun(ctl.get(), &Controller::Began);
    ctl->Start(t, false);
    QVERIFY(ctl->serial != before);
    QTRY_COMPARE_WITH_TIMEOUT(begun.size(), 1, 10000);
    const int serial = current ? ctl->serial : before;
    QSignalSpy started(ctl.get(), &Controller::Started), second(ctl.get(), &Controller::Second),
        began(ctl.get(), &Controller::Began), ended(ctl.get(), &Controller::Ended),
        downloading(ctl.get(), &Controller::Downloading),
        loading(ctl.get(), &Controller::Loading), failed(ctl.get(), &Controller::Failed);
    int pictures = 0;
    const auto counted = connect(ctl.get(), &Controller::Picture, this, [&](AVFrame*) {
      ++pictures;
    });
    Decoder* d = ctl->decoder;
    // From another thread, as the engine's threads send them: queued to the controller's.
    const auto report = [&](const std::function<void()>& emitIt) {
      std::unique_ptr<QThread> sender(QThread::create(emitIt));
      sender->start();
      QVERIFY(sender->wait(5000));
      QCoreApplication::processEvents();
    };
    if (kind == "started") report([=] { emit d->Started(160, 90, serial); });
    if (kind == "second") report([=] { emit d->Playing(50, true, serial); });
    if (kind == "began") report([=] { emit d->Playing(-1, false, serial); });
    if (kind == "end") report([=] { emit d->Playing(-2, false, serial); });
    if (kind == "downloading") report([=] { emit d->Downloading(12, serial); });
    if (kind == "loading") report([=] { emit d->Loading(0.5, "status", false, serial); });
    if (kind == "picture") report([=] { emit d->Paint(av_frame_alloc(), serial); });
    if (kind == "error") report([=] { emit d->Error(602, -1, QString(), serial); });
    disconnect(counted);
    // The waiting playback's own loading reports may come meanwhile: only this one counts.
    int loaded = 0;
    for (const QList<QVariant>& l : loading) loaded += l[1].toString() == "status";
    const int taken = started.size() + second.size() + began.size() + ended.size() +
                      downloading.size() + loaded + failed.size() + pictures;
    QCOMPARE(taken, current ? 1 : 0);
    QCOMPARE(ctl->second, current && kind == "second" ? 50 : 0);
    QCOMPARE(ctl->failed.isEmpty(), !(current && kind == "error"));
    ctl->failed.clear();
    Stopped();
    // A stale second is never stored as the current media's position.
    QCOMPARE(Positions::Load(t.item.id), current && kind == "second" ? 50 : 0);
  }
};

QTEST_GUILESS_MAIN(TstController)
#include "tst_controller.moc"
