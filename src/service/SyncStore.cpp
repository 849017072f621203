/*
 * Runs one prepared statement per call on a course's rows, its values bound in the order of the
 * question marks. A failure goes back to the caller as the statement's error.
 */
#include "service/SyncStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace SyncStore {

bool Read(const QByteArray& lid, const QByteArray& cid, Row* row, QSqlError* err) {
  QSqlQuery q;
  q.prepare(
      "SELECT * FROM courses AS c JOIN licenses AS l ON c.lid = l.lid "
      "WHERE c.lid = ? AND c.cid = ?");
  q.addBindValue(lid);
  q.addBindValue(cid);
  q.exec();
  *err = q.lastError();
  // Finding no row is not an error: false with NoError means the course is not stored, and row is
  // left untouched.
  if (err->type() != QSqlError::NoError || !q.next()) return false;
  *row = Row{q.value("info").toByteArray(), q.value("data").toByteArray(),
             q.value("user").toByteArray(), q.value("key").toByteArray(),
             q.value("path").toString(),    q.value("sync").toLongLong()};
  return true;
}

QSqlError Describe(const QByteArray& lid, const QByteArray& cid, const QByteArray& info,
                   const QByteArray& data, long long stamp) {
  // One statement, so the description and its stamp change together; a course that is not stored
  // matches no row and gives no error.
  QSqlQuery up;
  up.prepare("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?");
  up.addBindValue(info);
  up.addBindValue(data);
  up.addBindValue(stamp);
  up.addBindValue(lid);
  up.addBindValue(cid);
  up.exec();
  return up.lastError();
}

QSqlError Opened(const QByteArray& lid, const QByteArray& cid, qint64 msecs) {
  QSqlQuery last;
  last.prepare("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?");
  last.addBindValue(msecs);
  last.addBindValue(lid);
  last.addBindValue(cid);
  last.exec();
  return last.lastError();
}

}  // namespace SyncStore
