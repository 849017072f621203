// `kivo play`: the built tool plays the generated clips through the real engine into the
// PulseAudio null sink and reports what it played.
#include "Sink.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestKivoPlay : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

private slots:
  void initTestCase() {
    QFile junk(dir.filePath("junk.kivo"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200000, 'z'));
  }

  void play_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("seconds");  // the second= lines
    QTest::addColumn<int>("least");           // pictures painted, at least
    QTest::addColumn<int>("most");            // and at most
    const QString av = KIVO_MEDIA "/av.kivo", a = KIVO_MEDIA "/a.kivo";
    // av.kivo: 4 s, 100 pictures; a.kivo: 3 s of sound.
    QTest::newRow("video") << QStringList{av} << QList<int>{0, 1, 2, 3} << 80 << 100;
    QTest::newRow("sound only") << QStringList{a} << QList<int>{0, 1, 2} << 0 << 0;
    QTest::newRow("tempo 2") << QStringList{av, "--tempo", "2"} << QList<int>{0, 1, 2, 3} << 30
                             << 65;
    QTest::newRow("scaled") << QStringList{av, "--size", "1280x720", "--volume", "0.5"}
                            << QList<int>{0, 1, 2, 3} << 80 << 100;
    // The sound's packet at or before 2 s starts at 1.99 s.
    QTest::newRow("seek") << QStringList{"--seek", "2", a} << QList<int>{1, 2} << 0 << 0;
    QTest::newRow("for 2 seconds")
        << QStringList{av, "--seconds", "2"} << QList<int>{0, 1} << 20 << 60;
  }
  void play() {
    QFETCH(QStringList, args);
    QFETCH(QList<int>, seconds);
    QFETCH(int, least);
    QFETCH(int, most);
    if (!Sink::Available()) QSKIP("no PulseAudio server");
    QProcess p;
    p.start(KIVO_TOOL, QStringList{"play"} + args);
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.isEmpty(), qPrintable(err));

    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QRegularExpression second("^second=(\\d+) frames=(\\d+)$"),
        end("^end frames=(\\d+) seconds=(\\d+)$");
    auto last = end.match(lines.takeLast());
    QVERIFY(last.hasMatch());
    QList<int> got;
    int frames = 0;
    for (const QString& line : lines) {
      auto m = second.match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      got << m.captured(1).toInt();
      QVERIFY(m.captured(2).toInt() >= frames);
      frames = m.captured(2).toInt();
    }
    QCOMPARE(got, seconds);
    QCOMPARE(last.captured(2).toInt(), seconds.size());
    const int painted = last.captured(1).toInt();
    QVERIFY(painted >= frames);
    QVERIFY2(painted >= least && painted <= most, qPrintable(QString::number(painted)));
  }

  // Errors: one line on standard error, nothing on standard output, exit status 1.
  void fails_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{dir.filePath("none.kivo")} << "no such file";
    QTest::newRow("not a kivo file")
        << QStringList{dir.filePath("junk.kivo")} << "playback error 602/";
    QTest::newRow("no file") << QStringList{"--tempo", "2"} << "FILE is missing";
    QTest::newRow("tempo out of range")
        << QStringList{KIVO_MEDIA "/a.kivo", "--tempo", "0.2"} << "--tempo";
    QTest::newRow("bad seek mode")
        << QStringList{KIVO_MEDIA "/a.kivo", "--seek", "1:2"} << "--seek";
    QTest::newRow("unknown option")
        << QStringList{KIVO_MEDIA "/a.kivo", "--speed", "2"} << "unknown option --speed";
  }
  void fails() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(KIVO_TOOL, QStringList{"play"} + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n');
    QCOMPARE(err.size(), 2);
    QVERIFY2(err[0].startsWith("kivo: ") && err[0].contains(message), qPrintable(err[0]));
  }

  void help() {
    QProcess p;
    p.start(KIVO_TOOL, {"play", "--help"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("end frames=N seconds=M"));
  }
};

QTEST_GUILESS_MAIN(TestKivoPlay)
#include "tst_kivoplay.moc"
