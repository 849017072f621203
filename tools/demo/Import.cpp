/*
 * Copies enrolments and courses from a content root on disk into an SQLite library. Run prepares
 * the folder, the file and its permissions, opens Qt's default connection, brings the schema up to
 * date and then calls Fill, which walks the identifier folders and inserts a row for each entry
 * the store can read. Fill's queries name no connection, so they work only while the default one
 * is open.
 */
#include "Import.h"

#include "Content.h"
#include "app/Database.h"
#include "app/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace Import {

namespace {

QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The identifiers named by the folders under dir.
QList<QByteArray> Ids(const QString& dir) {
  // Exactly 24 lowercase digits, the form toHex gives, so a folder name survives the trip to bytes
  // and back. Other folders are passed over, and a missing dir yields an empty list.
  static const QRegularExpression hex("^[0-9a-f]{24}$");
  QList<QByteArray> ids;
  for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (hex.match(name).hasMatch()) ids << QByteArray::fromHex(name.toLatin1());
  return ids;
}

QString Fill(const QString& root, const QString& courses) {
  const svc::Content store(root);
  const QString enrolments = root + "/enrolments";
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Counts courses read from the root, whether or not their rows are new, so a repeated import
  // still succeeds.
  int found = 0;
  for (const QByteArray& lid : Ids(enrolments)) {
    const std::optional<svc::Content::Enrolment> enrolment = store.FindEnrolment(lid);
    if (!enrolment) continue;
    QSqlQuery q;
    // OR IGNORE turns a clash with an existing row into a statement that succeeds and changes
    // nothing. Fill opens no transaction of its own.
    q.prepare("INSERT OR IGNORE INTO licenses (lid, key, user, info) VALUES (?, ?, ?, ?)");
    q.addBindValue(lid);
    q.addBindValue(enrolment->key);
    q.addBindValue(Compact(enrolment->user));
    q.addBindValue(QString::fromUtf8(Compact(enrolment->info)));
    if (!q.exec()) return q.lastError().text();

    for (const QByteArray& cid : Ids(enrolments + "/" + lid.toHex())) {
      const std::optional<svc::Content::Course> course = store.FindCourse(lid, cid);
      if (!course) continue;
      ++found;
      // The player writes its cache files here; it makes "data" inside it itself.
      const QString path = QDir(courses).absoluteFilePath(QString::fromLatin1(cid.toHex()));
      // The folder is made before the row that points to it; mkpath also succeeds when it already
      // exists.
      if (!QDir().mkpath(path)) return "cannot make the course folder " + path;
      q.prepare(
          "INSERT OR IGNORE INTO courses (lid, cid, info, path, sync, last) "
          "VALUES (?, ?, ?, ?, 0, ?)");
      q.addBindValue(lid);
      q.addBindValue(cid);
      q.addBindValue(QString::fromUtf8(Compact(course->info)));
      q.addBindValue(path);
      q.addBindValue(now);
      if (!q.exec()) return q.lastError().text();
      // An ignored insert affects 0 rows, which is how a course already in the library is told
      // from a new one.
      std::printf("%s \"%s\" (%s)\n", q.numRowsAffected() > 0 ? "imported" : "already there:",
                  qPrintable(course->info["name"].toString()), cid.toHex().constData());
    }
  }
  if (!found) return "no course found under " + enrolments;
  return {};
}

}  // namespace

QString Run(const QString& data, const QString& root, const QString& courses) {
  if (!QDir().mkpath(data)) return "cannot make " + data;
  const QString file = QDir(data).absoluteFilePath("kv5.db");
  // The library holds access keys: the file is its user's alone, as the player makes it.
  if (!QFile::exists(file)) {
    // Leaves an empty file, which SQLite accepts as a new database. Making it here allows the
    // permissions to be narrowed before any key is written.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return "cannot create " + file;
  }
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

  QString error;
  {
    // The inner block destroys db before removeDatabase below; Qt warns of a connection still in
    // use if a handle outlives it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(file);
    db.setConnectOptions(Database::Options());
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      Schema::Update(data);
      error = Fill(root, courses);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
  return error;
}

}  // namespace Import
