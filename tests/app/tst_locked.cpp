// The library file shared with another process that holds a lock on it, through a second real
// connection: an enrolment while it is locked stores nothing and says why; once the lock ends
// everything works and nothing is lost, and outside readers are never locked out by us.
#include "support/Stand.h"
#include "support/Playback.h"
#include "support/TestEnv.h"

#include "app/Database.h"
#include "app/Transaction.h"
#include "app/WDialog.h"
#include "library/WMedia.h"
#include "service/Enrol.h"
#include "service/Uploads.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

const QByteArray kLid = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
const QByteArray kCidA = QByteArray::fromHex("a00000000000000000000001");
const QByteArray kCidB = QByteArray::fromHex("b00000000000000000000002");
const QByteArray kMid = QByteArray::fromHex("0102030405060708090a0b0c");

// Another process's connection to the library: it waits for no lock, so that a lock we left
// behind shows at once.
class Outside {
public:
  explicit Outside(const QString& name) : name(name) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(Paths::Database());
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    db.open();
  }
  ~Outside() {
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
  }

  // "read": a read transaction under way; "write": a write transaction begun.
  bool Hold(const QString& how) {
    QSqlQuery q(QSqlDatabase::database(name));
    if (how == "write") return q.exec("BEGIN IMMEDIATE");
    return q.exec("BEGIN") && q.exec("SELECT count(*) FROM configs") && q.next();
  }
  bool Release() { return QSqlQuery(QSqlDatabase::database(name)).exec("ROLLBACK"); }

  // The number of rows of table, or the error's text.
  QVariant Count(const QString& table) const {
    QSqlQuery q(QSqlDatabase::database(name));
    if (!q.exec("SELECT count(*) FROM " + table) || !q.next()) return q.lastError().text();
    return q.value(0).toInt();
  }
  // The first column of the first row of a statement, or the error's text.
  QVariant Value(const QString& statement) const {
    QSqlQuery q(QSqlDatabase::database(name));
    if (!q.exec(statement)) return q.lastError().text();
    return q.next() ? q.value(0) : QVariant();
  }
  QVariant Config(const QString& key) const {
    QSqlQuery q(QSqlDatabase::database(name));
    q.prepare("SELECT val FROM configs WHERE key=?");
    q.addBindValue(key);
    if (!q.exec()) return q.lastError().text();
    return q.next() ? q.value(0).toString() : QVariant();
  }

private:
  QString name;
};

}  // namespace

class TstLocked : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir home;
  QNetworkAccessManager nam;

  QString Location() const { return home.filePath("Courses"); }

  QString Add() {
    Enrol enrol(&nam, nullptr);
    QSignalSpy done(&enrol, &Enrol::Done);
    enrol.Start("ABCD-1234", QDir(Location()));
    if (!done.wait(20000) && done.isEmpty()) return "no answer";
    return done.first().first().toString();
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "secret key"));
    QVERIFY(content.AddCourse(kLid, kCidA, {{"name", "Algebra"}}, {}, 3));
    QVERIFY(content.AddCourse(kLid, kCidB, {{"name", "Biology"}}, {}, 4));
    QVERIFY(content.AddCode(kLid, "ABCD-1234"));
  }

  void init() {
    QSqlQuery("DELETE FROM courses").exec();
    QSqlQuery("DELETE FROM licenses").exec();
    QDir(Location()).removeRecursively();
  }

  // Every connection the player opens waits a bounded time for another's lock.
  void busyTimeout() {
    QSqlQuery q("PRAGMA busy_timeout");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), Database::BusyMs);
  }

  // A transaction whose COMMIT meets another process's read, or that its owner leaves without
  // committing, is rolled back: the connection is in no transaction afterwards (a new one can
  // begin), holds no lock, and nothing of it was kept.
  void transactionEnds_data() {
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit fails") << true;
    QTest::newRow("left") << false;
  }
  void transactionEnds() {
    QFETCH(bool, commit);
    Outside outside("outside");
    {
      Transaction t;
      QVERIFY(t.Began());
      QVERIFY(QSqlQuery().exec("REPLACE INTO configs (key, val) VALUES ('probe', '1')"));
      if (commit) {
        QVERIFY(outside.Hold("read"));
        QVERIFY(!t.Commit());
        QVERIFY2(Database::Busy(t.Error()), qPrintable(t.Error().text()));
        QVERIFY(outside.Release());
      }
    }
    QCOMPARE(outside.Config("probe"), QVariant());
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY2(db.transaction(), qPrintable(db.lastError().text()));
    QVERIFY(db.rollback());
    QVERIFY(outside.Hold("write"));
    QVERIFY(outside.Release());
  }

  // Another process reads (its lock keeps our COMMIT out) or writes (its lock keeps our first
  // write out) while a code is added; after that the same code, a setting and outside readers
  // all work, and the first try left nothing behind.
  void enrolWhileLocked_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
  }
  void enrolWhileLocked() {
    QFETCH(QString, how);
    Outside outside("outside");
    QVERIFY(outside.Hold(how));
    const QString error = Add();
    QVERIFY2(error.contains("another program"), qPrintable(error));
    QVERIFY(outside.Release());

    Outside reader("reader");
    QCOMPARE(reader.Count("courses"), QVariant(0));
    QCOMPARE(reader.Count("licenses"), QVariant(0));
    QVERIFY(!QDirIterator(Location(), QDir::Dirs | QDir::NoDotAndDotDot).hasNext());

    QCOMPARE(Add(), QString());
    QCOMPARE(reader.Count("licenses"), QVariant(1));
    QCOMPARE(reader.Count("courses"), QVariant(2));
    // What the window stores when it closes.
    CONFS->Update("prate", 7);
    CONFS->Update("pgain", 31);
    QCOMPARE(reader.Config("prate"), QVariant("7"));
    QCOMPARE(reader.Config("pgain"), QVariant("31"));
  }

  // Saves of a playing media while another process reads: the position and the ranges stay as
  // the last save left them, the user is told once however many saves fail (and not offered a
  // reset, which would lose the library), and the first save after the lock stores it all.
  void checkpointWhileLocked() {
    Win win;
    win.lid = kLid;
    win.cid = kCidA;
    QWidget rows;
    auto* m = new WMedia(1, QJsonObject{{"_id", QString(kMid.toHex())}, {"type", "vid"}}, nullptr,
                         nullptr, nullptr, QDir());
    m->setParent(&rows);
    Current(win, m);
    // As a playback that has reported its seconds: only those are stored as its position.
    win.ctl->check.heard = true;
    win.ctl->second = 20;
    win.ctl->Save();
    const int row = win.ctl->check.row;
    QVERIFY(row > 0);

    Outside outside("outside");
    QVERIFY(outside.Hold("read"));
    win.ctl->second = 40;
    win.ctl->Save();
    win.ctl->second = 45;
    win.ctl->Save();
    QVERIFY(outside.Release());
    QCOMPARE(win.ctl->check.row, row);
    const QList<WDialog*> dialogs = win.findChildren<WDialog*>();
    QCOMPARE(dialogs.size(), 1);
    // The key of the message that says another program holds the library.
    const QString text = qobject_cast<QLabel*>(dialogs[0]->body)->text();
    QVERIFY2(text.contains("DB Busy."), qPrintable(text));
    for (QPushButton* b : dialogs[0]->findChildren<QPushButton*>())
      QVERIFY(b->text() != "Reset APP");

    Outside reader("reader");
    const QString resume = "SELECT num FROM metas WHERE key=0 AND id=x'" + kMid.toHex() + "'";
    QCOMPARE(reader.Value(resume), QVariant(20));
    QCOMPARE(reader.Value("SELECT count(*) FROM uploads"), QVariant(1));
    win.ctl->second = 60;
    win.ctl->Save();
    QCOMPARE(win.ctl->check.row, row);
    QCOMPARE(reader.Value(resume), QVariant(60));
    const QString body = "SELECT body FROM uploads WHERE id=" + QString::number(row);
    QCOMPARE(reader.Value(body).toByteArray(),
             Uploads::Record(-1, kLid, kCidA, Controller::Ranges(kMid, {{0, 12}})));
    win.uploads->Drop(row);
  }
};

QTEST_MAIN(TstLocked)
#include "tst_locked.moc"
