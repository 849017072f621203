#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

class TestReset : public QObject {
  Q_OBJECT

private slots:
  // The reset deletes the database, keeps course folders and really starts a new instance.
  void resetStartsANewInstance() {
    TestEnv env;
    QVERIFY(env.Open());
    const QString data = env.Data();
    // Inside the data directory and named by a stored course: a reset that removed more than
    // the database, or the folders of the courses it lists, would reach it.
    const QString course = data + "/courses/c1";
    QVERIFY(QDir().mkpath(course));
    QFile media(course + "/0123456789abcdef01234567.kivo");
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("media");
    media.close();
    QSqlQuery q;
    q.prepare("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, '{}', '[]', ?)");
    q.addBindValue(QByteArray(12, 'l'));
    q.addBindValue(QByteArray(12, 'c'));
    q.addBindValue(course);
    QVERIFY(q.exec());
    env.Close();

    QProcess probe;
    QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
    vars.insert("XDG_DATA_HOME", env.dir.path());
    probe.setProcessEnvironment(vars);
    probe.start(RESET_PROBE, {"reset"});
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    QFile marker(data + "/started");
    QTRY_VERIFY_WITH_TIMEOUT(marker.exists() && marker.size() > 0, 20000);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QVERIFY(marker.readAll().toLongLong() != probe.processId());
    QVERIFY(!QFile::exists(data + "/kv5.db"));
    QVERIFY(QFile::exists(course + "/0123456789abcdef01234567.kivo"));
    // The library is kept whole beside the new one's place, under the name the reset gave it.
    const QStringList kept = QDir(data).entryList({"kv5-reset@*.db"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    {
      QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
      copy.setDatabaseName(data + "/" + kept.first());
      QVERIFY(copy.open());
      QSqlQuery rows(copy);
      QVERIFY(rows.exec("SELECT path FROM courses"));
      QVERIFY(rows.next());
      QCOMPARE(rows.value(0).toString(), course);
      copy.close();
    }
    QSqlDatabase::removeDatabase("copy");
  }
};

QTEST_GUILESS_MAIN(TestReset)
#include "tst_reset.moc"
