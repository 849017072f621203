#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestReset : public QObject {
  Q_OBJECT

private slots:
  // The reset deletes the database, keeps course folders and really starts a new instance.
  void resetStartsANewInstance() {
    QTemporaryDir home;
    QString data = home.path() + "/Orvane";
    QString course = home.path() + "/courses/c1";
    QVERIFY(QDir().mkpath(course));
    QFile media(course + "/0123.kivo");
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("media");
    media.close();

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    probe.setProcessEnvironment(env);
    probe.start(RESET_PROBE, {"reset"});
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    QFile marker(data + "/started");
    QTRY_VERIFY_WITH_TIMEOUT(marker.exists() && marker.size() > 0, 20000);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QVERIFY(marker.readAll().toLongLong() != probe.processId());
    QVERIFY(!QFile::exists(data + "/kv5.db"));
    QVERIFY(QFile::exists(course + "/0123.kivo"));
  }
};

QTEST_GUILESS_MAIN(TestReset)
#include "tst_reset.moc"
