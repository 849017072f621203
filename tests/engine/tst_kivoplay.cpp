// `kivo play`: the built tool plays the generated clips through the real engine, without a
// device (where the counts are exact) and into the PulseAudio null sink, and reports what it
// played in its one closing line.
#include "support/Need.h"
#include "Sink.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Outcome {
  int status = -1;
  QByteArray out;
  QString err;
};

Outcome Run(const QStringList& args) {
  QProcess p;
  p.start(KIVO_TOOL, QStringList{"play"} + args);
  Outcome o;
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return o;
  o.status = p.exitCode();
  o.out = p.readAllStandardOutput();
  o.err = QString::fromUtf8(p.readAllStandardError());
  return o;
}

struct Line {
  bool ok = false;
  qint64 frames = 0, painted = 0, samples = 0;
  double seconds = 0;
  QString error;
};

Line Parse(const QByteArray& out) {
  static const QRegularExpression re(
      "^video_frames=(\\d+) painted=(\\d+) audio_samples=(\\d+) seconds=(\\d+\\.\\d{3}) "
      "error=(-?\\d+/-?\\d+)\\n$");
  Line l;
  auto m = re.match(QString::fromUtf8(out));
  if (!m.hasMatch()) return l;
  l.ok = true;
  l.frames = m.captured(1).toLongLong();
  l.painted = m.captured(2).toLongLong();
  l.samples = m.captured(3).toLongLong();
  l.seconds = m.captured(4).toDouble();
  l.error = m.captured(5);
  return l;
}

}  // namespace

class TestKivoPlay : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  const QString av = KIVO_MEDIA "/av.kivo", ogop = KIVO_MEDIA "/ogop.kivo",
                a = KIVO_MEDIA "/a.kivo";

private slots:
  void initTestCase() {
    QFile junk(dir.filePath("junk.kivo"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200000, 'z'));
  }

  // Without a device nothing is late and frames are released one at a time, so the counts
  // follow from the media and the speed alone, whatever else the machine is doing. av.kivo and ogop.kivo: 4 s, 100 pictures (the last ones held back by the
  // decoder for reordering included); a.kivo: 3 s of sound.
  void null_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("painted");
    QTest::addColumn<double>("seconds");
    QTest::newRow("video") << QStringList{av} << 100 << 100 << 4.0;
    QTest::newRow("open GOP") << QStringList{ogop} << 100 << 100 << 4.0;
    // The first picture is always kept, then every second one.
    QTest::newRow("speed 2") << QStringList{av, "--speed", "2"} << 100 << 51 << 2.0;
    QTest::newRow("speed 1.5") << QStringList{av, "--speed", "1.5"} << 100 << 67 << 2.67;
    QTest::newRow("speed 0.5") << QStringList{av, "--speed", "0.5", "--volume", "3"} << 100 << 100
                               << 8.0;
    QTest::newRow("sound only") << QStringList{a} << 0 << 0 << 3.0;
    // The seek point nearest 2 s is near 1.95 s.
    QTest::newRow("seek") << QStringList{av, "--seek", "2"} << 50 << 50 << 2.0;
    // Begins at 0, back to 0 after a second, then forward to the seek point after 0, near
    // 1 s: 25 + 25 + 75 pictures.
    QTest::newRow("seeks") << QStringList{av, "--seek", "0", "--seek", "0:1", "--seek", "0:16"}
                           << 125 << 125 << 5.0;
    QTest::newRow("sound only, seek") << QStringList{a, "--seek", "2"} << 0 << 0 << 1.0;
  }
  void null() {
    QFETCH(QStringList, args);
    QFETCH(int, frames);
    QFETCH(int, painted);
    QFETCH(double, seconds);
    const Outcome o = Run(args << "--null");
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    const Line l = Parse(o.out);
    QVERIFY2(l.ok, o.out.constData());
    QCOMPARE(l.error, QString("0/0"));
    QCOMPARE(l.frames, qint64(frames));
    QCOMPARE(l.painted, qint64(painted));
    // atempo keeps a little of the sound back at the end, more at low speeds.
    QVERIFY2(std::abs(l.seconds - seconds) < 0.1, o.out.constData());
    QVERIFY(std::abs(l.samples / 48000.0 - l.seconds) <= 0.0005);
  }

  // Into the null sink at the device's pace: the start may drop a few late pictures.
  void device_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::addColumn<double>("seconds");
    QTest::newRow("video") << QStringList{av} << 100 << 85 << 100 << 4.0;
    QTest::newRow("speed 2") << QStringList{av, "--speed", "2"} << 100 << 40 << 51 << 2.0;
    QTest::newRow("sound only") << QStringList{a} << 0 << 0 << 0 << 3.0;
  }
  void device() {
    QFETCH(QStringList, args);
    QFETCH(int, frames);
    QFETCH(int, least);
    QFETCH(int, most);
    QFETCH(double, seconds);
    NEED(Sink::Available(), "a PulseAudio server");
    const Outcome o = Run(args);
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    const Line l = Parse(o.out);
    QVERIFY2(l.ok, o.out.constData());
    QCOMPARE(l.error, QString("0/0"));
    QCOMPARE(l.frames, qint64(frames));
    QVERIFY2(l.painted >= least && l.painted <= most, o.out.constData());
    // Whole device periods only: the last part of one may stay unwritten.
    QVERIFY2(l.seconds <= seconds + 0.01 && l.seconds > seconds - 0.1, o.out.constData());
  }

  // The Big Buck Bunny excerpt, packed: every picture decoded and released, the whole
  // minute of sound; at speed 2 the first picture and then every second one.
  void realMedia() {
    const QString mp4 = REAL_MEDIA "/bbb-640x360-60s.mp4";
    NEED(QFile::exists(mp4), "the real media");
    const QString kivo = dir.filePath("bbb.kivo");
    QProcess p;
    p.start(KIVO_TOOL, {"pack", mp4, kivo});
    QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
    p.start(KIVO_TOOL, {"info", kivo});
    QVERIFY(p.waitForFinished(10000) && p.exitCode() == 0);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto nv = QRegularExpression("nv=(\\d+)").match(info);
    const auto duration = QRegularExpression("duration_s=(\\d+)").match(info);
    QVERIFY(nv.hasMatch() && duration.hasMatch());
    const qint64 pictures = nv.captured(1).toLongLong();
    QVERIFY(pictures > 1000);

    Outcome o = Run({kivo, "--null"});
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    Line l = Parse(o.out);
    QVERIFY2(l.ok && l.error == "0/0", o.out.constData());
    QCOMPARE(l.frames, pictures);
    QCOMPARE(l.painted, pictures);
    QVERIFY2(std::abs(l.seconds - duration.captured(1).toInt()) < 1.0, o.out.constData());

    o = Run({kivo, "--null", "--speed", "2"});
    l = Parse(o.out);
    QVERIFY2(o.status == 0 && l.ok, o.out.constData());
    QCOMPARE(l.frames, pictures);
    QCOMPARE(l.painted, 1 + pictures / 2);
  }

  // A playback error: the line with the engine's code, the reason on standard error, exit
  // status 1.
  void playbackError() {
    const Outcome o = Run({dir.filePath("junk.kivo"), "--null"});
    QCOMPARE(o.status, 1);
    const Line l = Parse(o.out);
    QVERIFY2(l.ok, o.out.constData());
    QVERIFY2(l.error.startsWith("602/-"), qPrintable(l.error));
    QCOMPARE(l.frames + l.painted + l.samples, qint64(0));
    QVERIFY2(o.err.startsWith("kivo: ") && o.err.contains("playback error 602/") &&
                 o.err.count('\n') == 1,
             qPrintable(o.err));
  }

  // Unusable arguments or file: one line on standard error, nothing on standard output.
  void fails_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{dir.filePath("none.kivo")} << "no such file";
    QTest::newRow("no file") << QStringList{"--speed", "2"} << "FILE is missing";
    QTest::newRow("two files") << QStringList{a, av} << "one FILE only";
    QTest::newRow("speed out of range") << QStringList{a, "--speed", "0.2"} << "--speed";
    QTest::newRow("volume out of range") << QStringList{a, "--volume", "11"} << "--volume";
    QTest::newRow("bad seek mode") << QStringList{a, "--seek", "1:2"} << "--seek";
    QTest::newRow("seek without value") << QStringList{a, "--seek"} << "needs a value";
    QTest::newRow("unknown option") << QStringList{a, "--tempo", "2"} << "unknown option --tempo";
  }
  void fails() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Outcome o = Run(args);
    QCOMPARE(o.status, 1);
    QCOMPARE(o.out, QByteArray());
    const QStringList err = o.err.split('\n');
    QCOMPARE(err.size(), 2);
    QVERIFY2(err[0].startsWith("kivo: ") && err[0].contains(message), qPrintable(err[0]));
  }

  void help() {
    QProcess p;
    p.start(KIVO_TOOL, {"play", "--help"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains(
        "video_frames=N painted=N audio_samples=N seconds=S error=CODE/SUB"));
  }
};

QTEST_GUILESS_MAIN(TestKivoPlay)
#include "tst_kivoplay.moc"
