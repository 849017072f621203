// The settings page's audio devices are the ones the playback engine opens: a device chosen in
// the list is where the next playback's sound goes, recorded from that null sink's monitor.
#include "support/Need.h"
#include "support/TestEnv.h"
#include "engine/Sink.h"
#include "downloads/SDownloads.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "settings/AudioOutputs.h"
#include "settings/SSettings.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace {

const QByteArray kId = QByteArray::fromHex("00112233445566778899aabb");

}  // namespace

class TestOutputs : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    CONFS->pcont = false;
  }

  // Every entry after the default one is found by the engine as itself.
  void listIsTheEnginesDevices() {
    NEED(Sink::Available(), "a PulseAudio server");
    const QStringList names = AudioOutputs::Names();
    QVERIFY2(names.contains("test_sink"), qPrintable(names.join(", ")));
    for (const QString& name : names) QCOMPARE(Decoder::Device(name).deviceName(), name);
    SDownloads list;
    SSettings page(&list);
    page.show();
    QStringList items;
    for (int i = 0; i < page.device->count(); ++i) items << page.device->itemText(i);
    QCOMPARE(items, QStringList("Default Output Device") + names);
  }

  // The sound of the next playback goes to the chosen sink and to no other.
  void chosenDevicePlays_data() {
    QTest::addColumn<bool>("other");
    QTest::newRow("the other sink") << true;
    QTest::newRow("the default entry") << false;
  }
  void chosenDevicePlays() {
    NEED(Sink::Available(), "a PulseAudio server");
    QFETCH(bool, other);
    OtherSink extra;
    QVERIFY(!extra.module.isEmpty());
    // The platform learns of a new sink through the sound server's events.
    QTRY_VERIFY_WITH_TIMEOUT(AudioOutputs::Names().contains(extra.name), 10000);

    SDownloads list;
    SSettings page(&list);
    page.show();
    page.device->setCurrentText(extra.name);
    if (!other) page.device->setCurrentIndex(0);
    const QString chosen = other ? extra.name : QString("Default Output Device");
    QCOMPARE(CONFS->adevice, chosen);
    QSqlQuery q("SELECT val FROM configs WHERE key='adevice'");
    QVERIFY(q.next());
    QCOMPARE(QString::fromLocal8Bit(q.value(0).toByteArray()), chosen);

    Decoder d;
    QThread thread;
    d.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    const QString dest = course.filePath(kId.toHex() + ".kivo");
    QFile::remove(dest);
    QVERIFY(QFile::copy(KIVO_MEDIA "/a.kivo", dest));
    MediaItem item;
    item.id = kId;
    item.size[0] = QFileInfo(dest).size();
    item.cdn[0] = 1;
    d.folder = QDir(course.path());

    QSignalSpy playing(&d, &Decoder::Playing), errors(&d, &Decoder::Error);
    Sink there, here;
    there.Start(extra.name);
    here.Start("test_sink");
    const int serial = d.Start(item, 0, CONFS->vgpu);
    QTRY_VERIFY_WITH_TIMEOUT(playing.contains({-2, false, serial}), 30000);
    const QVector<float> toOther = there.Stop(), toDefault = here.Stop();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
    QCOMPARE(d.player->device.deviceName(), other ? extra.name : QString("test_sink"));
    const QVector<float>& silent = other ? toDefault : toOther;
#ifndef __SANITIZE_THREAD__  // too slow there to keep the device fed
    const QVector<float>& heard = other ? toOther : toDefault;
    QVERIFY2(Sink::Tone(heard, 440) > 0.3, qPrintable(QString::number(Sink::Tone(heard, 440))));
    QVERIFY2(Sink::Loud(heard, 0.02f) > 2.0, qPrintable(QString::number(Sink::Loud(heard))));
#endif
    QCOMPARE(Sink::Loud(silent, 0.02f), 0.0);

    d.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(d.Pending(), 0, 10000);
    thread.quit();
    thread.wait();
  }
};

QTEST_MAIN(TestOutputs)
#include "tst_outputs.moc"
