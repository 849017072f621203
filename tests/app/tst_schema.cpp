/*
 * Opens the application database through TestEnv and checks the tables, config rows and file modes
 * that come out of it, for an empty data directory, one with a kv5.db of another version and one
 * with the earlier kv.db. Each test builds its own TestEnv and puts whatever must be there
 * beforehand into env.Data() before env.Open(), because opening is what creates or migrates the
 * database. The query helpers use Qt's default connection, so they need an open environment.
 * Databases made by hand go through separately named connections, which are removed again before
 * the schema code runs.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

// The sqlite_ filter drops SQLite's own objects, such as the automatic indexes behind primary
// keys, so "index" yields just those created explicitly. Sorting lets the callers compare with a
// literal list.
QStringList Objects(const QString& type) {
  QSqlQuery q;
  q.prepare(
      "SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%' ORDER BY name");
  q.addBindValue(type);
  q.exec();
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  return names;
}

QList<QPair<QString, QByteArray>> ConfigRows() {
  QList<QPair<QString, QByteArray>> rows;
  QSqlQuery q("SELECT key, val FROM configs ORDER BY key");
  while (q.next()) rows << qMakePair(q.value(0).toString(), q.value(1).toByteArray());
  return rows;
}

// The elaborated "struct stat" is needed because stat also names the function. A failed call gives
// -1, which no permission value can equal.
int Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The table name is concatenated since SQL cannot bind identifiers. A failed query gives -1, so a
// missing table does not pass for an empty one.
int Count(const QString& table) {
  QSqlQuery q("SELECT count(*) FROM " + table);
  return q.next() ? q.value(0).toInt() : -1;
}

// A database of the previous generation, with a licence and two courses.
void MakeOld(const QString& path) {
  {
    // Qt wants no handle or query left on a connection when it is removed, hence the inner scope
    // around both. The name "maker" keeps the default connection untouched, as migration() calls
    // this while the environment is open.
    QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "maker");
    old.setDatabaseName(path);
    QVERIFY(old.open());
    QSqlQuery q(old);
    QVERIFY(q.exec("CREATE TABLE licenses (lid BLOB PRIMARY KEY, key BLOB, extra TEXT)"));
    // Has a column "old" and lacks data, sync and last, which migration() expects to read as null
    // afterwards.
    QVERIFY(q.exec("CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, path TEXT, old INTEGER)"));
    QVERIFY(q.exec("INSERT INTO licenses VALUES (x'0102', 'secret', 'x')"));
    QVERIFY(q.exec("INSERT INTO courses VALUES (x'0102', x'aa', '{\"name\":\"A\"}', '/c/a', 7)"));
    QVERIFY(q.exec("INSERT INTO courses VALUES (x'0102', x'bb', '{\"name\":\"B\"}', '/c/b', 8)"));
    old.close();
  }
  QSqlDatabase::removeDatabase("maker");
}

}  // namespace

class TestSchema : public QObject {
  Q_OBJECT

private slots:
  void newDatabase() {
    TestEnv env;
    QVERIFY(env.Open());
    QCOMPARE(Objects("table"),
             QStringList({"configs", "courses", "downloads", "licenses", "metas", "uploads"}));
    QCOMPARE(Objects("index"), QStringList({"uniq"}));
    QCOMPARE(ConfigRows(), (QList<QPair<QString, QByteArray>>{{"ver", "1"}}));
    QCOMPARE(Schema::Version(), 1);

    // A second start changes nothing.
    Schema::Update(env.Data());
    QCOMPARE(ConfigRows().size(), 1);

    // The unique index keeps one row per file and variant.
    QSqlQuery q;
    // The second 0 repeats the whole key of the first, so three inserts leave two rows. The result
    // of exec() goes unchecked because that repeat may be rejected.
    for (int low : {0, 0, 1}) {
      q.prepare(
          "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, 1, 'n')");
      q.addBindValue(QByteArray("l"));
      q.addBindValue(QByteArray("c"));
      q.addBindValue(QByteArray("m"));
      q.addBindValue(low);
      q.exec();
    }
    QCOMPARE(Count("downloads"), 2);
  }

  void otherVersionIsLeftAlone() {
    TestEnv env;
    MakeOld(env.Data() + "/kv.db");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pre");
      db.setDatabaseName(env.Data() + "/kv5.db");
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
      // Version 2 differs from the 1 a new database gets. The update must then add no tables, and
      // must neither import nor rename the kv.db lying beside it.
      QVERIFY(q.exec("INSERT INTO configs VALUES ('ver', '2')"));
      db.close();
    }
    QSqlDatabase::removeDatabase("pre");
    QVERIFY(env.Open());
    QCOMPARE(Schema::Version(), 2);
    QCOMPARE(Objects("table"), QStringList({"configs"}));
    QVERIFY(QFile::exists(env.Data() + "/kv.db"));
  }

  void migration() {
    TestEnv env;
    MakeOld(env.Data() + "/kv.db");
    QVERIFY(env.Open());

    QVERIFY(!QFile::exists(env.Data() + "/kv.db"));
    QStringList renamed = QDir(env.Data()).entryList({"kv4@*.db"});
    QCOMPARE(renamed.size(), 1);
    // The glob above accepts anything after "kv4@"; this pins the stamp to four digits followed by
    // four groups of two.
    QVERIFY(QRegularExpression("^kv4@\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.db$")
                .match(renamed.first())
                .hasMatch());

    QSqlQuery q("SELECT lid, key, user, info FROM licenses");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\x01\x02", 2));
    QCOMPARE(q.value(1).toByteArray(), QByteArray("secret"));
    QVERIFY(q.value(2).isNull() && q.value(3).isNull());
    QVERIFY(!q.next());

    q.exec("SELECT cid, info, path, data, sync, last FROM courses ORDER BY cid");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\xaa", 1));
    QCOMPARE(q.value(1).toString(), QString("{\"name\":\"A\"}"));
    QCOMPARE(q.value(2).toString(), QString("/c/a"));
    QVERIFY(q.value(3).isNull() && q.value(4).isNull() && q.value(5).isNull());
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QString("/c/b"));

    // The renamed file is never read again, and a new "kv.db" does not overwrite newer rows.
    QSqlQuery("UPDATE courses SET path='/moved' WHERE cid=x'aa'");
    // Brings back the same ids with the path '/c/a'. An import that replaced rows would undo
    // '/moved', and one that appended would raise the count of courses from 2 to 4.
    MakeOld(env.Data() + "/kv.db");
    Schema::Update(env.Data());
    QCOMPARE(Count("licenses"), 1);
    QCOMPARE(Count("courses"), 2);
    q.exec("SELECT path FROM courses WHERE cid=x'aa'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("/moved"));
  }

  void unreadableOldDatabase_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("directory") << 0;
    QTest::newRow("not a database") << 1;
  }
  void unreadableOldDatabase() {
    QFETCH(int, kind);
    TestEnv env;
    QString old = env.Data() + "/kv.db";
    // The directory exists under the right name but cannot be opened as a file; the 4096 bytes of
    // 'x' open but lack the SQLite header. Either way the start must succeed with empty tables and
    // leave the old entry under its name.
    if (kind == 0) {
      QVERIFY(QDir().mkpath(old));
    } else {
      QFile f(old);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    QVERIFY(env.Open());
    QVERIFY(QFileInfo::exists(old));
    QVERIFY(QDir(env.Data()).entryList({"kv4@*"}).isEmpty());
    QCOMPARE(Count("licenses"), 0);
  }

  void privateDataDirectory() {
    TestEnv env;
    QVERIFY(env.Open());
    // The modes are octal: read and write for the owner alone on the file, plus search permission
    // on the directory.
    QCOMPARE(Mode(env.Data() + "/kv5.db"), 0600);
    QCOMPARE(Mode(env.Data()), 0700);
  }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
