// The settings page's Restart and Reset, and the database error's Reset, in a real main window
// run by a probe process that stands in for the player: a new instance really starts and this
// one ends, a restart through the window's normal close; when no new instance can start, the
// player stays and says so.
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestRestart : public QObject {
  Q_OBJECT

  // A data directory of its own for each run, with a library that holds one course.
  struct Run {
    Run() {
      qputenv("XDG_DATA_HOME", dir.path().toUtf8());
      data = Paths::Data();
      if (!Database::Open()) return;
      Schema::Update(data);
      QSqlQuery q;
      q.prepare("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, '{}', '[]', '')");
      q.addBindValue(QByteArray(12, 'l'));
      q.addBindValue(QByteArray(12, 'c'));
      ok = q.exec();
      q = QSqlQuery();
      QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
      QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    // The probe from a copy of its own, whose permissions it may take away.
    void Start(const QStringList& args) {
      const QString copy = dir.filePath("player");
      QFile::copy(SETTINGS_PROBE, copy);
      QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
      vars.insert("XDG_DATA_HOME", dir.path());
      probe.setProcessEnvironment(vars);
      // A crash's report belongs in the test's log.
      probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      probe.start(copy, args);
    }
    QString Marker() const { return data + "/started"; }
    // A stored setting, read without the player's record.
    QByteArray Stored(const QString& key) const {
      QByteArray val;
      {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(data + "/kv5.db");
        if (db.open()) {
          QSqlQuery q(db);
          q.prepare("SELECT val FROM configs WHERE key=?");
          q.addBindValue(key);
          if (q.exec() && q.next()) val = q.value(0).toByteArray();
        }
      }
      QSqlDatabase::removeDatabase("check");
      return val;
    }

    QTemporaryDir dir;
    QString data;
    QProcess probe;
    bool ok = false;
  };

  static void Ended(const QProcess& probe, int code) {
    // A crashed process's exit code is the signal that ended it.
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit,
             qPrintable(QString("ended by signal %1").arg(probe.exitCode())));
    QCOMPARE(probe.exitCode(), code);
  }

  // The new instance left its marker: a process other than the probe.
  static void Started(const Run& run) {
    QFile marker(run.Marker());
    QTRY_VERIFY_WITH_TIMEOUT(marker.exists() && marker.size() > 0, 20000);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QVERIFY(marker.readAll().toLongLong() != run.probe.processId());
  }

  // The probe with the start taken away: it reports what it shows and that it still runs,
  // then proves its event loop is alive by ending on the test's word.
  static void Kept(Run& run, const QString& message) {
    QVERIFY(run.probe.waitForReadyRead(30000));
    QCOMPARE(QString::fromUtf8(run.probe.readLine()).trimmed(), "<div>" + message + "</div> kept");
    run.probe.write("end\n");
    QVERIFY(run.probe.waitForFinished(20000));
    Ended(run.probe, 7);
    QVERIFY(!QFile::exists(run.Marker()));
    QVERIFY(!QFile::exists(run.data + "/closed"));
  }

private slots:
  void initTestCase() { QCoreApplication::setApplicationName("Orvane"); }

  // Restart stores the language, starts the new instance and closes normally: the speed and
  // the volume changed while playing are stored as on any close.
  void restartStartsAndCloses() {
    Run run;
    QVERIFY(run.ok);
    run.Start({"restart"});
    QVERIFY(run.probe.waitForFinished(30000));
    Ended(run.probe, 0);
    Started(run);
    QVERIFY(QFile::exists(run.data + "/closed"));
    QCOMPARE(run.Stored("plang"), QByteArray("Farsi"));
    QCOMPARE(run.Stored("prate"), QByteArray("8"));
    QCOMPARE(run.Stored("pgain"), QByteArray("30"));
  }

  void restartThatCannotStartStays() {
    Run run;
    QVERIFY(run.ok);
    run.Start({"restart", "broken"});
    Kept(run, "Restart Failed.");
    QCOMPARE(run.Stored("plang"), QByteArray("Farsi"));
  }

  // Reset deletes the database, course folders aside, and starts a new instance: from the
  // settings page and from the database error.
  void resetStartsAnew_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("settings page") << "reset";
    QTest::newRow("database error") << "dberror";
  }
  void resetStartsAnew() {
    QFETCH(QString, action);
    Run run;
    QVERIFY(run.ok);
    run.Start({action});
    QVERIFY(run.probe.waitForFinished(30000));
    Ended(run.probe, 0);
    Started(run);
    QCOMPARE(QDir(run.data).entryList({"kv5.db*"}, QDir::Files), QStringList());
    // The library stays beside, under the reset's own name.
    QCOMPARE(QDir(run.data).entryList({"kv5-reset@*.db"}, QDir::Files).size(), 1);
  }

  // Without a new instance the library is kept, and the player goes on with it.
  void resetThatCannotStartKeepsTheLibrary_data() { resetStartsAnew_data(); }
  void resetThatCannotStartKeepsTheLibrary() {
    QFETCH(QString, action);
    Run run;
    QVERIFY(run.ok);
    run.Start({action, "broken"});
    Kept(run, "Reset Failed.");
    QCOMPARE(QDir(run.data).entryList({"kv5.db*"}, QDir::Files), QStringList({"kv5.db"}));
    QCOMPARE(QDir(run.data).entryList({"kv5-reset@*"}, QDir::Files), QStringList());
    int courses = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library");
      db.setDatabaseName(run.data + "/kv5.db");
      db.open();
      QSqlQuery q("SELECT count(*) FROM courses", db);
      if (q.next()) courses = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("library");
    QCOMPARE(courses, 1);
  }
};

QTEST_GUILESS_MAIN(TestRestart)
#include "tst_restart.moc"
