// Playback through the real engine: speed, volume, the device format, the picture chain,
// pausing, seeking while paused and damaged files. Sound goes to the PulseAudio null sink and
// is recorded from its monitor where the sound itself is the point.
#include "support/Need.h"
#include "Sink.h"
#include "support/TestEnv.h"

#include "BuildConfig.h"
#include "Service.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/Player.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QProcess>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kId = QByteArray::fromHex("0102030405060708090a0b0c");

// A painted picture: its size, a hash of its pixels, its time, and whether every aligned
// 2x2 block of it is one colour (what nearest-neighbour doubling gives).
struct Picture {
  QSize size;
  uint hash = 0;
  int64_t pts = 0;
  bool blocks = false;
};

Picture Look(const AVFrame* f) {
  Picture p;
  p.size = QSize(f->width, f->height);
  p.pts = f->pts;
  p.blocks = f->width % 2 == 0 && f->height % 2 == 0;
  for (int y = 0; y < f->height; ++y) {
    const auto* row = reinterpret_cast<const quint32*>(f->data[0] + y * f->linesize[0]);
    p.hash =
        qHash(QByteArray::fromRawData(reinterpret_cast<const char*>(row), 4 * f->width), p.hash);
    if (y % 2 == 1) {
      const auto* above = reinterpret_cast<const quint32*>(f->data[0] + (y - 1) * f->linesize[0]);
      for (int x = 0; x + 1 < f->width && p.blocks; x += 2)
        p.blocks = row[x] == row[x + 1] && row[x] == above[x] && row[x] == above[x + 1];
    }
  }
  return p;
}

// A decoder on its own thread, as the window runs it: its signals arrive queued on this
// thread, where pictures are looked at and freed. Each engine has its own course folder.
struct Engine {
  Engine() {
    qRegisterMetaType<AVFrame*>("AVFrame*");
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    QObject::connect(&decoder, &Decoder::Paint, &gui, [this](AVFrame* f) {
      if (pictures.isEmpty())
        for (int y = 0; y < f->height; ++y)
          first.append(reinterpret_cast<const char*>(f->data[0] + y * f->linesize[0]),
                       4 * f->width);
      pictures << Look(f);
      av_frame_free(&f);
    });
    QObject::connect(&decoder, &Decoder::Playing, &gui, [this](int second, bool) {
      if (second == -2 && end < 0) end = pictures.size();
      seconds << second;
    });
    QObject::connect(&decoder, &Decoder::Error, &gui,
                     [this](int code, int sub, const QString&) { errors << qMakePair(code, sub); });
    // On the decoder thread, before the first packet is read.
    QObject::connect(
        &decoder, &Decoder::Started, &decoder,
        [this] {
          if (onStart) onStart(decoder);
        },
        Qt::DirectConnection);
  }
  ~Engine() {
    decoder.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
    thread.quit();
    thread.wait();
    decoder.player->wait();
    QCoreApplication::sendPostedEvents(&gui);  // frees the pictures still on their way
  }

  // Plays a copy of the clip as a complete cache file (no request is made).
  void Start(const QString& clip) {
    const QString dest = File();
    QFile::remove(dest);
    QFile::copy(QString(KIVO_MEDIA) + "/" + clip, dest);
    Start(QFileInfo(dest).size());
  }
  void Start(qint64 size) {
    MediaItem item;
    item.id = kId;
    item.size[0] = size;
    decoder.folder = QDir(course.path());
    decoder.Start(item, 0, CONFS->vgpu);
  }
  QString File() const { return course.filePath(MediaItem::File(QString(kId.toHex()))); }

  bool Ended(int ms = 30000) {
    return QTest::qWaitFor([this] { return end >= 0 || !errors.isEmpty(); }, ms);
  }
  bool Reached(int second, int ms = 30000) {
    return QTest::qWaitFor([=] { return seconds.contains(second) || end >= 0; }, ms) &&
           seconds.contains(second);
  }
  // The pictures painted before the end of the media (the rewind shows one more).
  QList<Picture> Played() const { return end >= 0 ? pictures.mid(0, end) : pictures; }

  QTemporaryDir course;
  Decoder decoder;
  QThread thread;
  QObject gui;
  std::function<void(Decoder&)> onStart;
  QList<Picture> pictures;
  QByteArray first;  // the first picture's pixels, row after row
  QList<int> seconds;
  QList<QPair<int, int>> errors;
  int end = -1;
};

// The first picture of the clip's source as the ffmpeg tool scales it with `method`, in the
// painter surface's pixel format.
QByteArray Reference(const QString& clip, QSize size, const QString& method) {
  QProcess p;
  p.start(
      "ffmpeg",
      {"-v", "error", "-nostdin", "-i", QString(KIVO_MEDIA) + "/" + clip, "-frames:v", "1", "-vf",
       QString("scale=%1:%2:flags=%3,format=bgra").arg(size.width()).arg(size.height()).arg(method),
       "-f", "rawvideo", "-"});
  p.waitForFinished(30000);
  return p.readAllStandardOutput();
}

// Mean absolute difference of two pictures' bytes; infinite when their sizes differ.
double Distance(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size() || a.isEmpty()) return 1e9;
  double sum = 0;
  for (int i = 0; i < a.size(); ++i) sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
  return sum / a.size();
}

// The sample format PulseAudio reports for the streams playing into the sink.
QStringList Streams() {
  QProcess p;
  p.start("pactl", {"list", "sink-inputs"});
  p.waitForFinished(5000);
  QStringList formats;
  QRegularExpression re("Sample \\w+: (\\S+ \\d+ch \\d+Hz)");
  auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
  while (it.hasNext()) formats << it.next().captured(1);
  return formats;
}

// What the device format is called there.
QString PulseFormat(const QAudioFormat& f) {
  QString type = f.sampleType() == QAudioFormat::Float         ? "float32le"
                 : f.sampleType() == QAudioFormat::UnSignedInt ? "u8"
                 : f.sampleSize() == 32                        ? "s32le"
                                                               : "s16le";
  return QString("%1 %2ch %3Hz").arg(type).arg(f.channelCount()).arg(f.sampleRate());
}

}  // namespace

class TestPlayback : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    CONFS->pcont = false;
  }

  void init() { NEED(Sink::Available(), "a PulseAudio server"); }

  void cleanup() {
    CONFS->aamp = 0;
    CONFS->amono = 0;
    CONFS->arate = 0;
    CONFS->asample = "Auto";
    CONFS->vquality = 1;
  }

  // Speed 2 from the first packet on, as a run-time command (the graph was built at 1) or
  // built into the graph: about half the pictures, the sound half as long at the same pitch.
  void speedTwo_data() {
    QTest::addColumn<bool>("command");
    QTest::newRow("run-time command") << true;
    QTest::newRow("graph built at 2") << false;
  }
  void speedTwo() {
    QFETCH(bool, command);
    QVector<float> sound[2];
    int painted[2];
    for (int fast : {0, 1}) {
      Engine e;
      if (fast && command) e.onStart = [](Decoder& d) { d.Tempo(2.0); };
      if (fast && !command) e.decoder.Tempo(2.0);
      Sink sink;
      sink.Start();
      QTest::qWait(300);
      e.Start("av.kivo");
      QVERIFY(e.Ended());
      QTest::qWait(400);  // what the device holds plays out
      sound[fast] = sink.Stop();
      QVERIFY(e.errors.isEmpty());
      painted[fast] = e.Played().size();
    }
    const double loud[2] = {Sink::Loud(sound[0], 0.02f), Sink::Loud(sound[1], 0.02f)};
    const QString figures = QString("pictures %1 -> %2, sound %3 s -> %4 s")
                                .arg(painted[0])
                                .arg(painted[1])
                                .arg(loud[0])
                                .arg(loud[1]);
    QVERIFY2(painted[0] > 80, qPrintable(figures));
    QVERIFY2(painted[1] > 0.35 * painted[0] && painted[1] < 0.65 * painted[0], qPrintable(figures));
#ifndef __SANITIZE_THREAD__  // too slow there to keep the device fed
    const double ratio = loud[1] / loud[0];
    QVERIFY2(loud[0] > 3.0, qPrintable(figures));
    QVERIFY2(ratio > 0.4 && ratio < 0.6, qPrintable(figures));
    // The same pitch: a plain speed-up would have doubled it.
    for (const QVector<float>& x : sound) {
      const double pitch = Sink::Dominant(x, 300, 1000);
      QVERIFY2(std::fabs(pitch - 440) <= 2, qPrintable(QString::number(pitch)));
    }
#endif
  }

  // "aamp" 2 and volume 0.5 make the command "1.5": the graph was built at 3 (volume 1), so
  // only the command that reaches "avolume" brings the level to 1.5 times the plain one.
  void volumeCommand() {
    double level[2];
    for (int amplified : {0, 1}) {
      CONFS->aamp = amplified ? 2 : 0;
      Engine e;
      if (amplified) e.onStart = [](Decoder& d) { d.Volume(0.5); };
      Sink sink;
      sink.Start();
      QTest::qWait(300);
      e.Start("a.kivo");
      QVERIFY(e.Ended());
      QTest::qWait(400);
      QVector<float> sound = sink.Stop();
      QVERIFY(e.errors.isEmpty());
      level[amplified] = Sink::Level(sound);
    }
    QCOMPARE(Decoder::Number((2 + 1) * 0.5), QString("1.5"));
    const double ratio = level[1] / level[0];
    QVERIFY2(level[0] > 0.05 && ratio > 1.4 && ratio < 1.6,
             qPrintable(QString("%1 -> %2").arg(level[0]).arg(level[1])));
  }

  // The settings shape the format the device is opened with, and sound flows in it.
  void deviceFormat_data() {
    QTest::addColumn<int>("amono");
    QTest::addColumn<int>("arate");
    QTest::addColumn<QString>("asample");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");  // 0: the device's own
    QTest::addColumn<int>("bits");
    QTest::newRow("amono on a stereo file") << 1 << 0 << "Auto" << 1 << 0 << 16;
    QTest::newRow("arate 22050") << 0 << 22050 << "Auto" << 2 << 22050 << 16;
    QTest::newRow("UInt8") << 0 << 0 << "UInt8" << 2 << 0 << 8;
  }
  void deviceFormat() {
    QFETCH(int, amono);
    QFETCH(int, arate);
    QFETCH(QString, asample);
    QFETCH(int, rate);
    CONFS->amono = amono;
    CONFS->arate = arate;
    CONFS->asample = asample;
    Engine e;
    QSignalSpy started(&e.decoder, &Decoder::Started);
    Sink sink;
    sink.Start();
    e.Start("a.kivo");
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
    const QAudioFormat f = e.decoder.player->format;
    QTEST(f.channelCount(), "channels");
    QTEST(f.sampleSize(), "bits");
    if (rate) QCOMPARE(f.sampleRate(), rate);
    QTRY_VERIFY_WITH_TIMEOUT(Streams().contains(PulseFormat(f)), 5000);
    QTest::qWait(1200);
    QVector<float> sound = sink.Stop();
    QVERIFY(e.errors.isEmpty());
#ifndef __SANITIZE_THREAD__
    QVERIFY2(Sink::Tone(sound, 440) > 0.3, qPrintable(QString::number(Sink::Tone(sound, 440))));
#endif
  }

  // "vquality" picks the scaling method: the first picture is closest to the source's first
  // picture scaled by the same method, of the three (which all differ from one another).
  void scalingMethod_data() {
    QTest::addColumn<int>("vquality");
    QTest::newRow("1 bicubic") << 1;
    QTest::newRow("2 bilinear") << 2;
    QTest::newRow("3 neighbor") << 3;
  }
  void scalingMethod() {
    QFETCH(int, vquality);
    const QStringList methods{"bicubic", "bilinear", "neighbor"};
    const QSize size(320, 180);
    QList<double> distance;
    QByteArray picture;
    {
      CONFS->vquality = vquality;
      Engine e;
      e.decoder.Size(size.width(), size.height());
      e.Start("av.kivo");
      QTRY_VERIFY_WITH_TIMEOUT(!e.pictures.isEmpty(), 30000);
      picture = e.first;
    }
    for (const QString& m : methods) distance << Distance(picture, Reference("av.mp4", size, m));
    const QString figures = QString("%1 %2 %3").arg(distance[0]).arg(distance[1]).arg(distance[2]);
    for (int i = 0; i < 3; ++i)
      if (i != vquality - 1) QVERIFY2(distance[vquality - 1] < distance[i], qPrintable(figures));
  }

  // The painter surface's chain: the picture fits the surface keeping its shape, 0x0 keeps
  // its own size, and "vquality" 3 (nearest neighbour) doubles pixels into one-coloured
  // blocks, the others blend.
  void pictures_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("vquality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("0x0 keeps the picture") << QSize(0, 0) << 1 << QSize(160, 90) << false;
    QTest::newRow("fits into a square") << QSize(100, 100) << 1 << QSize(100, 56) << false;
    QTest::newRow("bicubic") << QSize(320, 180) << 1 << QSize(320, 180) << false;
    QTest::newRow("bilinear") << QSize(320, 180) << 2 << QSize(320, 180) << false;
    QTest::newRow("neighbor") << QSize(320, 180) << 3 << QSize(320, 180) << true;
  }
  void pictures() {
    QFETCH(QSize, surface);
    QFETCH(int, vquality);
    QFETCH(QSize, size);
    QFETCH(bool, blocks);
    CONFS->vquality = vquality;
    Engine e;
    e.decoder.Size(surface.width(), surface.height());
    e.Start("av.kivo");
    QTRY_VERIFY_WITH_TIMEOUT(e.pictures.size() >= 10, 30000);
    for (const Picture& p : e.pictures) {
      QCOMPARE(p.size, size);
      QCOMPARE(p.blocks, blocks);
    }
  }

  // The surface size changes while playing: later pictures come at the new size.
  void resize() {
    Engine e;
    e.Start("av.kivo");
    QTRY_VERIFY_WITH_TIMEOUT(e.pictures.size() >= 3, 30000);
    e.decoder.Size(80, 80);
    QVERIFY(e.Ended());
    QCOMPARE(e.pictures.first().size, QSize(160, 90));
    QCOMPARE(e.Played().last().size, QSize(80, 45));
  }

  // A pause stops the pictures, and playing again goes on with the next one: from the moment
  // both runs are past their start, the paused run paints exactly the pictures of the other.
  void pauseLosesNothing() {
    QList<Picture> runs[2];
    for (int paused : {0, 1}) {
      Engine e;
      e.Start("av.kivo");
      if (paused) {
        QVERIFY(e.Reached(2));
        e.decoder.player->Pause();
        QTest::qWait(150);  // a pause takes effect at the next frame
        const int held = e.pictures.size();
        QTest::qWait(600);
        QCOMPARE(e.pictures.size(), held);
        e.decoder.player->Play();
      }
      QVERIFY(e.Ended());
      QVERIFY(e.errors.isEmpty());
      runs[paused] = e.Played();
    }
    QVERIFY(runs[0].size() > 80);
    // The first pictures depend on how fast the queue fills; the rest is fixed.
    const uint from = runs[0][10].hash;
    int at = -1;
    for (int i = 0; i < runs[1].size() && at < 0; ++i)
      if (runs[1][i].hash == from) at = i;
    QVERIFY(at >= 0);
    QCOMPARE(runs[1].size() - at, runs[0].size() - 10);
    for (int i = 10; i < runs[0].size(); ++i) QCOMPARE(runs[1][at + i - 10].hash, runs[0][i].hash);
  }

  // A seek while paused shows the one picture at the new place and no sound until play.
  void seekWhilePaused() {
    Engine e;
    Decoder& d = e.decoder;
    e.Start("av.kivo");
    QVERIFY(e.Reached(1));
    d.player->Pause();
    QTest::qWait(400);  // what the device held plays out
    Sink quiet;
    quiet.Start();
    QTest::qWait(300);
    const int held = e.pictures.size();
    QVERIFY(d.SeekTo(3, 0));
    d.player->Flush();  // as the window does on a seek
    QTRY_COMPARE_WITH_TIMEOUT(e.pictures.size(), held + 1, 5000);
    QTest::qWait(800);
    QCOMPARE(e.pictures.size(), held + 1);
    const double shown = e.pictures.last().pts / 1e6;
    QVERIFY2(shown > 2.5 && shown < 3.5, qPrintable(QString::number(shown)));
    QVector<float> silence = quiet.Stop();
    QVERIFY2(Sink::Loud(silence, 0.01f) < 0.005,
             qPrintable(QString::number(Sink::Loud(silence, 0.01f))));

    Sink sound;
    sound.Start();
    QTest::qWait(300);
    d.player->Play();
    QTest::qWait(600);
    QVERIFY(Sink::Loud(sound.Stop()) > 0.2);
    QVERIFY(e.pictures.size() > held + 5);
    QVERIFY(e.errors.isEmpty());
  }

  // Damaged or unopenable cache files end the playback with their error code, or (damaged
  // packet data) are played through by skipping what does not decode; never a crash.
  // A playback's end waits for its presentation thread: nothing of the old thread (a late
  // device error, its stop of the running playback) can reach the next one. The thread is
  // held in a picture's hand-over while the playback stops.
  void presentationJoined() {
    Engine e;
    std::atomic<bool> held{false};
    QObject::connect(
        &e.decoder, &Decoder::Paint, &e.decoder,
        [&held](AVFrame*) {
          if (!held.exchange(true)) QThread::msleep(1000);
        },
        Qt::DirectConnection);
    e.Start("av.kivo");
    QVERIFY(QTest::qWaitFor([&] { return held.load(); }, 10000));
    e.decoder.Stop();
    QVERIFY(QTest::qWaitFor([&] { return e.decoder.Pending() == 0; }, 10000));
    QVERIFY(!e.decoder.player->isRunning());
  }

  void damaged_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("code");  // 0: played to the end
    QTest::newRow("empty") << "empty" << 602;
    QTest::newRow("header only") << "head" << 602;
    QTest::newRow("index cut") << "index" << 602;
    QTest::newRow("packets cut") << "packets" << 706;
    QTest::newRow("no audio packets") << "na0" << 602;
    QTest::newRow("payload scrambled") << "scramble" << 0;
    QTest::newRow("a folder") << "folder" << 11;
    QTest::newRow("not kivo at all") << "junk" << 602;
  }
  void damaged() {
    QFETCH(QString, damage);
    QFETCH(int, code);
    Engine e;
    QFile clip(QString(KIVO_MEDIA) + "/av.kivo");
    QVERIFY(clip.open(QIODevice::ReadOnly));
    QByteArray data = clip.readAll();
    if (damage == "empty") data.clear();
    if (damage == "junk") data = QByteArray(300000, 'z');
    if (damage == "head") data.truncate(18);
    if (damage == "index") data.truncate(400);
    if (damage == "packets") data.truncate(data.size() * 2 / 3);
    if (damage == "na0") data.replace(10, 4, QByteArray(4, '\0'));
    if (damage == "scramble") {
      quint32 x = 12345;
      for (int i = data.size() / 4; i < data.size() * 3 / 4; i += 7) {
        x = x * 1103515245 + 12345;
        data[i] = char(x >> 24);
      }
    }
    if (damage == "folder") {
      QVERIFY(QDir().mkpath(e.File()));
    } else {
      QFile f(e.File());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(data);
    }
    e.Start(data.size());
    QVERIFY(e.Ended());
    if (code == 0) {
      QVERIFY(e.errors.isEmpty());
      QVERIFY(e.seconds.contains(-2));
      return;
    }
    QCOMPARE(e.errors.size(), 1);
    QCOMPARE(e.errors[0].first, code);
    QVERIFY(e.errors[0].second != 0);
    // The decoder is idle again, ready for the next start.
    QTRY_COMPARE_WITH_TIMEOUT(e.decoder.Pending(), 0, 5000);
    QVERIFY(!e.decoder.Opened());
  }

  // A cache file longer than what the download host holds of the file (one still being
  // uploaded) is answered "fetch again from 0": the cache is emptied and asked for from the
  // start; the host's shorter file is not the declared one and is refused, and once the host
  // has the whole file the media plays to its end.
  void longerCacheFetchedFromZero() {
    const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
    const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
    const QByteArray key = "enrolment-key";
    QTemporaryDir root, certs;
    svc::Service service(root.path(), certs.path());
    QVERIFY2(service.Start(), qPrintable(service.Error()));
    QNetworkProxy::setApplicationProxy(service.Proxy());
    auto direct = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
    QFile clip(QString(KIVO_MEDIA) + "/av.kivo");
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray whole = clip.readAll();
    const int held = whole.size() / 3, cached = whole.size() / 2;
    QVERIFY(service.Store().AddEnrolment(lid, key));
    QVERIFY(service.Store().AddMedia(lid, cid, kId, false, whole.left(held), {0, 1}));

    Engine e;
    {
      QFile f(e.File());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(cached, 'x'));
    }
    const QString md5 = QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex();
    e.decoder.downloader->Base("." ORVANE_CONTENT_DOMAIN "/" + lid.toHex() + "/" + md5 + "/" +
                               cid.toHex() + "/");
    e.Start(whole.size());
    auto fromStart = [&service] {
      for (const svc::Request& r : service.Log())
        if (QUrlQuery(r.query).queryItemValue("bytes") == "0") return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fromStart(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(e.File()).size(), qint64(0), 20000);
    QVERIFY(service.Store().AddMedia(lid, cid, kId, false, whole, {0, 1}));
    QVERIFY(e.Ended(60000));
    QVERIFY(e.errors.isEmpty());
    QVERIFY(e.seconds.contains(-2));
    QStringList offsets;
    for (const svc::Request& r : service.Log()) offsets << QUrlQuery(r.query).queryItemValue("bytes");
    QCOMPARE(offsets.mid(0, 2), (QStringList{QString::number(cached), "0"}));
    QFile now(e.File());
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), whole);

    Engine complete;
    complete.Start("av.kivo");
    QVERIFY(complete.Ended());
    // As many pictures decoded as from a complete cache; the last one may or may not be
    // decoded before the sound ends, by the device's pace, in either playback.
    const int refetched = e.decoder.decoded.load(), full = complete.decoder.decoded.load();
    QVERIFY2(qAbs(refetched - full) <= 1,
             qPrintable(QString("%1 against %2").arg(refetched).arg(full)));
  }
};

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
