#include "support/Need.h"
#include "Sink.h"
#include "support/TestEnv.h"

#include "playback/Decoder.h"
#include "playback/Player.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kId = QByteArray::fromHex("00112233445566778899aabb");

// A decoder on its own thread, as the window runs it, that frees every painted frame.
struct Engine {
  Engine() {
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    // Queued to this thread, where the test reads the sizes.
    QObject::connect(&decoder, &Decoder::Paint, &receiver, [this](AVFrame* f) {
      sizes << QSize(f->width, f->height);
      av_frame_free(&f);
    });
  }
  ~Engine() {
    decoder.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
    thread.quit();
    thread.wait();
  }
  QObject receiver;
  Decoder decoder;
  QThread thread;
  QList<QSize> sizes;
};

}  // namespace

class TestEngine : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;

  // A complete cache file of the clip, so no request is made.
  MediaItem Cached(const QString& clip, Decoder& d) {
    QString dest = course.filePath(kId.toHex() + ".kivo");
    QFile::remove(dest);
    QFile::copy(QString(KIVO_MEDIA) + "/" + clip, dest);
    MediaItem item;
    item.id = kId;
    item.size[0] = QFileInfo(dest).size();
    item.cdn[0] = 1;
    d.folder = QDir(course.path());
    return item;
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    CONFS->pcont = false;
  }

  void numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2.0 << "2";
    QTest::newRow("1.5") << (2 + 1) * 0.5 << "1.5";
    QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3 << "0.333333";
    QTest::newRow("large") << 1234567.0 << "1.23457e+06";
  }
  void numbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Decoder::Number(value), text);
  }

  void resume_data() {
    QTest::addColumn<int>("playable");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("resume");
    QTest::addColumn<int>("start");
    QTest::newRow("resumes") << 100 << 200 << 50 << 50;
    QTest::newRow("not yet playable") << 50 << 200 << 50 << 0;
    QTest::newRow("within 30 s of the end") << 200 << 200 << 170 << 0;
    QTest::newRow("exactly 31 s before") << 200 << 200 << 169 << 169;
    QTest::newRow("nothing known") << -1 << 200 << 10 << 0;
  }
  void resume() {
    QFETCH(int, playable);
    QFETCH(int, duration);
    QFETCH(int, resume);
    QFETCH(int, start);
    QCOMPARE(Decoder::Resume(playable, duration, resume), start);
  }

  void outputFormat_data() {
    QTest::addColumn<int>("prefType");
    QTest::addColumn<int>("prefSize");
    QTest::addColumn<QString>("asample");
    QTest::addColumn<int>("amono");
    QTest::addColumn<int>("arate");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("fmt");
    const int S = QAudioFormat::SignedInt, U = QAudioFormat::UnSignedInt, F = QAudioFormat::Float,
              X = QAudioFormat::Unknown;
    QTest::newRow("auto keeps s16")
        << S << 16 << "Auto" << 0 << 0 << S << 16 << 2 << 48000 << "s16";
    QTest::newRow("24-bit corrected")
        << S << 24 << "Auto" << 0 << 0 << S << 16 << 2 << 48000 << "s16";
    QTest::newRow("auto s32") << S << 32 << "Auto" << 0 << 0 << S << 32 << 2 << 48000 << "s32";
    QTest::newRow("unknown type") << X << 24 << "Auto" << 0 << 0 << S << 16 << 2 << 48000 << "s16";
    QTest::newRow("UInt8") << S << 16 << "UInt8" << 0 << 0 << U << 8 << 2 << 48000 << "u8";
    QTest::newRow("Float") << S << 16 << "Float" << 0 << 0 << F << 32 << 2 << 48000 << "flt";
    QTest::newRow("Int32") << F << 32 << "Int32" << 0 << 0 << S << 32 << 2 << 48000 << "s32";
    QTest::newRow("Int16") << F << 32 << "Int16" << 0 << 0 << S << 16 << 2 << 48000 << "s16";
    QTest::newRow("mono") << S << 16 << "Auto" << 1 << 0 << S << 16 << 1 << 48000 << "s16";
    QTest::newRow("22050") << S << 16 << "Auto" << 0 << 22050 << S << 16 << 2 << 22050 << "s16";
  }
  void outputFormat() {
    QFETCH(int, prefType);
    QFETCH(int, prefSize);
    QFETCH(QString, asample);
    QFETCH(int, amono);
    QFETCH(int, arate);
    QAudioFormat pref;
    pref.setSampleRate(48000);
    pref.setChannelCount(2);
    pref.setSampleType(QAudioFormat::SampleType(prefType));
    pref.setSampleSize(prefSize);
    MediaConfs c;
    c.asample = asample;
    c.amono = amono;
    c.arate = arate;
    const char* fmt = nullptr;
    QAudioFormat f = Decoder::Output(pref, c, 2, &fmt);
    QTEST(int(f.sampleType()), "type");
    QTEST(f.sampleSize(), "bits");
    QTEST(f.channelCount(), "channels");
    QTEST(f.sampleRate(), "rate");
    QTEST(QString(fmt), "fmt");
    QCOMPARE(f.codec(), QString("audio/pcm"));
  }

  // A device is found by its name among the sound server's, beside the default one; a name no
  // device has, and the default's own text, give the default device.
  void unknownDeviceFallsBack() {
    NEED(Sink::Available(), "a PulseAudio server");
    OtherSink other;
    QVERIFY(!other.module.isEmpty());
    auto listed = [&] {
      for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        if (d.deviceName() == other.name) return true;
      return false;
    };
    // The platform learns of a new sink through the sound server's events.
    QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
    const QString fallback = QAudioDeviceInfo::defaultOutputDevice().deviceName();
    QVERIFY(fallback != other.name);
    QCOMPARE(Decoder::Device(other.name).deviceName(), other.name);
    QCOMPARE(Decoder::Device("No Such Device").deviceName(), fallback);
    QCOMPARE(Decoder::Device(QLatin1String(Configs::DefaultDevice)).deviceName(), fallback);
  }

  // Sound reaches the device, pictures are painted, seconds are reported, and the end rewinds
  // and pauses; playing again starts over without reopening.
  void playsToTheEndAndRewinds() {
    NEED(Sink::Available(), "a PulseAudio server");
    Engine e;
    Decoder& d = e.decoder;
    QSignalSpy started(&d, &Decoder::Started), playing(&d, &Decoder::Playing),
        errors(&d, &Decoder::Error);
    Sink sink;
    sink.Start();
    const int serial = d.Start(Cached("av.kivo", d), 0, CONFS->vgpu);
    QTRY_VERIFY_WITH_TIMEOUT(playing.contains({-2, false, serial}), 30000);
    QVector<float> sound = sink.Stop();

    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toInt(), 160);
    QCOMPARE(started[0][1].toInt(), 90);
    // Every report names its playback.
    QCOMPARE(started[0][2].toInt(), serial);
    QList<int> seconds;
    for (const auto& p : playing) {
      seconds << p[0].toInt();
      QCOMPARE(p[2].toInt(), serial);
    }
    // The rewind after the end reads the start again: its second comes as after a seek.
    QCOMPARE(seconds, (QList<int>{-1, 0, 1, 2, 3, -2, 0}));
    QCOMPARE(playing.last()[1].toBool(), true);
    QVERIFY2(e.sizes.size() > 50, qPrintable(QString::number(e.sizes.size())));
    QCOMPARE(e.sizes.first(), QSize(160, 90));
#ifndef __SANITIZE_THREAD__  // too slow there to keep the device fed
    QVERIFY2(Sink::Tone(sound, 440) > 0.3, qPrintable(QString::number(Sink::Tone(sound, 440))));
    QVERIFY2(Sink::Loud(sound, 0.02f) > 3.0, qPrintable(QString::number(Sink::Loud(sound, 0.02f))));
#endif

    // Paused at the start with the first picture queued.
    QTRY_VERIFY(!d.player->playing);
    QTRY_VERIFY(d.player->Queued() > 0);
    playing.clear();
    d.player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(playing.contains({-2, false, serial}), 30000);
    QCOMPARE(playing.first(), (QList<QVariant>{1, false, serial}));
    QCOMPARE(started.size(), 1);
  }

  void audioOnlyAndSeek() {
    NEED(Sink::Available(), "a PulseAudio server");
    Engine e;
    Decoder& d = e.decoder;
    QSignalSpy started(&d, &Decoder::Started), playing(&d, &Decoder::Playing);
    d.Start(Cached("a.kivo", d), 0, CONFS->vgpu);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
    QCOMPARE(started[0][0].toInt(), 0);
    QCOMPARE(started[0][1].toInt(), 0);
    QVERIFY(d.SeekTo(2, 0));
    QVERIFY(!d.SeekTo(1, 0));  // one seek at a time
    // The seek lands on the audio packet at or before 2 s (1.99 s in this clip).
    auto afterSeek = [&] {
      for (const auto& p : playing)
        if (p[1].toBool()) return p[0].toInt();
      return -9;
    };
    QTRY_VERIFY_WITH_TIMEOUT(afterSeek() != -9, 30000);
    QVERIFY2(afterSeek() == 1 || afterSeek() == 2, qPrintable(QString::number(afterSeek())));
    QVERIFY(e.sizes.isEmpty());
  }

  void stopIsNeverReported() {
    NEED(Sink::Available(), "a PulseAudio server");
    Engine e;
    Decoder& d = e.decoder;
    QSignalSpy started(&d, &Decoder::Started), errors(&d, &Decoder::Error);
    d.Start(Cached("av.kivo", d), 0, CONFS->vgpu);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
    d.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(d.Pending(), 0, 5000);
    QVERIFY(!d.Opened());
    QVERIFY(errors.isEmpty());
  }

  // Starts and stops in quick succession, as a user clicking through a course: the last stop
  // holds, whatever start was under way when it came. Nothing plays afterwards, and the
  // decoder is idle and ready.
  void startStopPairs() {
    Engine e;
    Decoder& d = e.decoder;
    d.player->nullOutput = true;  // as fast as it can go: no device to wait for
    const MediaItem item = Cached("av.kivo", d);
    QSignalSpy errors(&d, &Decoder::Error);
    for (int i = 0; i < 60; ++i) {
      d.Start(item, 0, CONFS->vgpu);
      if (i % 3 == 0) QTest::qWait(i % 7);  // sometimes while it opens or plays
      d.Stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(d.Pending(), 0, 30000);
    QSignalSpy started(&d, &Decoder::Started), playing(&d, &Decoder::Playing);
    QTest::qWait(300);
    QVERIFY(started.isEmpty());
    QVERIFY(playing.isEmpty());
    QVERIFY(d.stop);
    QVERIFY(!d.Opened());
    QVERIFY(!d.player->running);
    QVERIFY(errors.isEmpty());
    d.player->nullOutput = false;
  }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
