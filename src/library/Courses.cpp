/*
 * Runs the SQL behind the course list, with a course's row addressed by lid and cid together.
 * Delete takes away the row that Images reads, so a caller that needs the picture names must fetch
 * them before deleting.
 */
#include "Courses.h"

#include "app/Transaction.h"
#include "library/CourseFolder.h"
#include "progress/Seen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace Courses {

std::vector<Listed> List(QSqlError* err) {
  QSqlQuery q;
  q.exec(
      "SELECT c.lid, c.cid, l.key, c.path, c.info FROM courses AS c "
      "JOIN licenses AS l ON c.lid = l.lid ORDER BY c.last DESC");
  *err = q.lastError();
  std::vector<Listed> all;
  // The error is copied out before any row is read, so an empty list with no error means that no
  // course matched.
  if (err->isValid()) return all;
  while (q.next())
    all.push_back({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray(),
                   q.value(3).toString(), q.value(4).toByteArray()});
  return all;
}

bool Move(const QByteArray& lid, const QByteArray& cid, const QString& path) {
  QSqlQuery q;
  q.prepare("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?");
  q.addBindValue(path);
  q.addBindValue(lid);
  q.addBindValue(cid);
  return q.exec();
}

QStringList Images(const QByteArray& lid, const QByteArray& cid) {
  QSqlQuery q;
  q.prepare("SELECT info, data FROM courses WHERE lid = ? AND cid = ?");
  q.addBindValue(lid);
  q.addBindValue(cid);
  if (!q.exec() || !q.next()) return {};
  QStringList names =
      CourseFolder::Images(QJsonDocument::fromJson(q.value(1).toByteArray()).array());
  // A summary without "img" adds an empty name, which CourseFolder::Remove skips because PlainName
  // refuses it.
  names << QJsonDocument::fromJson(q.value(0).toByteArray()).object().value("img").toString();
  return names;
}

QSqlError Delete(const QByteArray& lid, const QByteArray& cid) {
  // The ranges go with the course, or neither does.
  Transaction t;
  // When the transaction cannot begin, its error stands in for Forget's, and neither the ranges
  // nor the course row is touched.
  QSqlError err = t.Began() ? Seen::Forget(lid, cid) : t.Error();
  if (!err.isValid()) {
    QSqlQuery q;
    q.prepare("DELETE FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(lid);
    q.addBindValue(cid);
    if (!q.exec()) err = q.lastError();
  }
  // Commit is tried only when both deletions succeeded; its own failure then becomes the returned
  // error.
  if (err.isValid())
    t.Fail(err);
  else if (!t.Commit())
    err = t.Error();
  return err;
}

}  // namespace Courses
