/*
 * Sets up the library's tables and carries an older library over. Update() reads the stored
 * version, has Create() build the tables when it is 0, then calls Migrate(), which opens the old
 * file read-only on a second, named connection while Import() copies its rows into the default
 * one. The default connection must therefore be open first, and the tables must exist before the
 * copying starts. Progress is kept only in the version row and in the old file's name.
 */
#include "Schema.h"

#include "app/Database.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Schema {

namespace {

void Create() {
  static const char* const statements[] = {
      "CREATE TABLE licenses (lid BLOB PRIMARY KEY, key BLOB, user BLOB, info TEXT)",
      "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
      "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
      "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
      "low INTEGER, size INTEGER, name TEXT)",
      "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
      "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
      "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
      "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
      "INSERT INTO configs (key, val) VALUES ('ver', '1')",
  };
  QSqlQuery q;
  // The order matters: the index needs downloads, and the version row needs configs.
  for (const char* s : statements) q.exec(s);
}

const char* const kOld = "kv4";

// Copies rows from the old connection; a row whose key exists already keeps the new content.
void Import(QSqlDatabase& old) {
  QSqlQuery in(old);
  QSqlQuery out;
  in.exec("SELECT lid, key FROM licenses");
  while (in.next()) {
    // A plain INSERT: the primary key refuses a lid already present, and the loop goes on with the
    // next row.
    out.prepare("INSERT INTO licenses (lid, key) VALUES (?, ?)");
    out.addBindValue(in.value(0));
    out.addBindValue(in.value(1));
    out.exec();
  }
  in.exec("SELECT * FROM courses");
  while (in.next()) {
    out.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)");
    out.addBindValue(in.value("lid"));
    out.addBindValue(in.value("cid"));
    out.addBindValue(in.value("info"));
    out.addBindValue(in.value("path"));
    out.exec();
  }
}

}  // namespace

int Version() {
  QSqlQuery q("SELECT val FROM configs WHERE key='ver'");
  if (!q.next()) return 0;
  return q.value(0).toString().trimmed().toInt();
}

void Update(const QString& dir) {
  int ver = Version();
  if (ver == 0) Create();
  // Version 1 is included so that an old file that could not be read at one start is tried again
  // at the next.
  if (ver == 0 || ver == 1) Migrate(dir);
}

bool Migrate(const QString& dir) {
  QString path = dir + "/kv.db";
  if (!QFile::exists(path)) return false;
  bool read = false;
  {
    // The handle lives in this block alone, because removeDatabase() needs every user of the
    // connection gone.
    QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", kOld);
    old.setDatabaseName(path);
    old.setConnectOptions(Database::Options("QSQLITE_OPEN_READONLY"));
    // SQLite opens lazily: a file that is not a database only fails at its first statement,
    // and renaming such a file would lose the user's old library for good.
    if (old.open() && QSqlQuery(old).exec("SELECT count(*) FROM sqlite_master")) {
      read = true;
      Import(old);
    }
    old.close();
  }
  QSqlDatabase::removeDatabase(kOld);
  if (!read) return false;
  QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm");
  QFile::rename(path, dir + "/kv4@" + stamp + ".db");
  return true;
}

}  // namespace Schema
