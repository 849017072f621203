// The widget-free parts of the download list: the night window over a set clock, a transfer's
// speed and time left, and which files a whole course adds.
#include "downloads/Batch.h"
#include "downloads/NightWindow.h"
#include "downloads/Rate.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate kDay(2026, 3, 10);

QDateTime At(const QString& hms) {
  return QDateTime(kDay, QTime::fromString(hms, "HH:mm:ss"));
}

}  // namespace

class TestNight : public QObject {
  Q_OBJECT

private slots:
  void window_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<QDateTime>("opens");
    // One second before the start: the timer fires one second after it.
    QTest::newRow("2-6 at 01:59:59") << 2 << 6 << "01:59:59" << false << qint64(2000) << At("02:00:00");
    // At the very start the window is not open yet (strict test).
    QTest::newRow("2-6 at 02:00:00") << 2 << 6 << "02:00:00" << false << qint64(1000) << At("02:00:00");
    QTest::newRow("2-6 at 02:00:01") << 2 << 6 << "02:00:01" << true << qint64(14400000) << At("02:00:00");
    // Inside: the timer fires at 06:00:01.
    QTest::newRow("2-6 at 04:00") << 2 << 6 << "04:00:00" << true << qint64(7201000) << At("02:00:00");
    QTest::newRow("2-6 at 06:00") << 2 << 6 << "06:00:00" << false << qint64(72001000)
                                  << QDateTime(kDay.addDays(1), QTime(2, 0));
    // After the end: the next day's 02:00:01.
    QTest::newRow("2-6 at 07:00") << 2 << 6 << "07:00:00" << false << qint64(68401000)
                                  << QDateTime(kDay.addDays(1), QTime(2, 0));
    // An end hour of 24 runs until midnight.
    QTest::newRow("20-24 at 23:59:59") << 20 << 24 << "23:59:59" << true << qint64(2000) << At("20:00:00");
    QTest::newRow("0-24 at 12:00") << 0 << 24 << "12:00:00" << true << qint64(43201000) << At("00:00:00");
    QTest::newRow("0-24 at 00:00") << 0 << 24 << "00:00:00" << false << qint64(1000) << At("00:00:00");
  }

  void window() {
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(QString, now);
    NightWindow night;
    night.from = from;
    night.till = till;
    night.clock = [now] { return At(now); };
    const NightWindow::State s = night.Check();
    QTEST(s.inside, "inside");
    QTEST(s.delay, "delay");
    QTEST(s.opens, "opens");
  }

  void rate() {
    Rate r;
    r.Begin(0, 1000);
    QCOMPARE(r.Speed(), qint64(0));
    QCOMPARE(r.Left(5000), qint64(-1));
    // Too short a span to say anything yet.
    r.Add(200, 2000);
    QCOMPARE(r.Speed(), qint64(0));
    r.Add(1000, 3000);
    QCOMPARE(r.Speed(), qint64(2000));
    QCOMPARE(r.Left(7000), qint64(2));
    QCOMPARE(r.Left(3000), qint64(0));
    // Only the last few seconds count: a stall shows.
    r.Add(10000, 3000);
    r.Add(11000, 3000);
    QCOMPARE(r.Speed(), qint64(0));
    // Bytes going back (a file emptied) start the figures again.
    r.Add(12000, 0);
    r.Add(13000, 500);
    QCOMPARE(r.Speed(), qint64(500));
  }

  void texts_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("time");
    QTest::newRow("small") << qint64(1) << qint64(5) << "1 KB" << "0:05";
    QTest::newRow("MB") << qint64(12900000) << qint64(725) << "12.3 MB" << "12:05";
    QTest::newRow("many MB") << qint64(500) * 1048576 << qint64(3723) << "500 MB" << "1:02:03";
    QTest::newRow("GB") << qint64(3) * 1073741824 / 2 << qint64(0) << "1.50 GB" << "0:00";
  }

  void texts() {
    QFETCH(qint64, bytes);
    QFETCH(qint64, seconds);
    QTEST(Rate::Size(bytes), "size");
    QTEST(Rate::Time(seconds), "time");
  }

  // A whole course: its shown media in course order, each in the variant that would play, the
  // complete ones left out.
  void course() {
    QTemporaryDir dir;
    const QJsonArray items = QJsonDocument::fromJson(R"([
      {"type":"seg","name":"One","stat":1},
      {"type":"vid","_id":"00000000000000000000000a","name":"a","stat":1,"size":[100,0],"cdn":[1,0]},
      {"type":"txt","_id":"00000000000000000000000b","name":"t","stat":1},
      {"type":"aud","_id":"00000000000000000000000c","name":"c","stat":1,"size":[300,30],"cdn":[1,1]},
      {"type":"vid","_id":"00000000000000000000000d","name":"hidden","stat":0,"size":[9,0],"cdn":[1,0]},
      {"type":"vid","_id":"00000000000000000000000e","name":"no hosts","stat":1,"size":[9,0],"cdn":[]},
      {"type":"seg","name":"Two","stat":1},
      {"type":"vid","_id":"00000000000000000000000f","name":"done","stat":1,"size":[50,0],"cdn":[1,0]},
      {"type":"vid","_id":"000000000000000000000010","name":"big","stat":1,"size":[4294967296,0],"cdn":[1,0]}
    ])").array();
    QFile done(dir.filePath("00000000000000000000000f.kivo"));
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.write(QByteArray(50, 'x'));
    done.close();

    auto names = [](const QVector<Batch::File>& files) {
      QStringList out;
      for (const Batch::File& f : files)
        out << QString("%1 %2 %3").arg(f.name).arg(f.low).arg(f.size);
      return out;
    };
    QCOMPARE(names(Batch::Course(items, false, QDir(dir.path()))),
             QStringList({"a 0 100", "c 0 300", "big 0 4294967296"}));
    // With "vlow" the low variant where there is one.
    QCOMPARE(names(Batch::Course(items, true, QDir(dir.path()))),
             QStringList({"a 0 100", "c 1 30", "big 0 4294967296"}));
    QCOMPARE(Batch::Course(items, false, QDir(dir.path())).first().mid,
             QByteArray::fromHex("00000000000000000000000a"));
  }
};

QTEST_GUILESS_MAIN(TestNight)
#include "tst_night.moc"
