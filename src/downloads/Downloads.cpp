/*
 * Plain SQL over the `downloads`, `courses` and `licenses` tables, with a fresh query on the
 * default connection in each function. Add's id is what names a row afterwards, both to Delete and
 * in the worker's reports.
 */
#include "Downloads.h"

#include <QSqlQuery>
#include <QVariant>

namespace Downloads {

std::vector<Listed> List() {
  // A query built with its text runs at once; if it fails, next() is false and the list comes back
  // empty.
  QSqlQuery q("SELECT * FROM downloads ORDER BY id");
  std::vector<Listed> all;
  while (q.next())
    all.push_back({q.value("id").toInt(), q.value("lid").toByteArray(),
                   q.value("cid").toByteArray(), q.value("mid").toByteArray(),
                   q.value("low").toInt() != 0, q.value("size").toLongLong(),
                   q.value("name").toString()});
  return all;
}

int Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, bool low, qint64 size,
        const QString& name) {
  QSqlQuery q;
  q.prepare("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)");
  q.addBindValue(lid);
  q.addBindValue(cid);
  q.addBindValue(mid);
  q.addBindValue(low ? 1 : 0);
  q.addBindValue(size);
  q.addBindValue(name);
  if (!q.exec()) return -1;
  return q.lastInsertId().toInt();
}

void Delete(int id) {
  QSqlQuery q;
  q.prepare("DELETE FROM downloads WHERE id=?");
  q.addBindValue(id);
  q.exec();
}

QString Folder(const QByteArray& lid, const QByteArray& cid, QByteArray* key) {
  QSqlQuery q;
  // An inner join, so a course whose license row is gone reads as gone too.
  q.prepare(
      "SELECT c.path, l.key FROM courses AS c JOIN licenses AS l ON c.lid = l.lid "
      "WHERE c.lid=? AND c.cid=?");
  q.addBindValue(lid);
  q.addBindValue(cid);
  // Returning here leaves `key` as the caller had it.
  if (!q.exec() || !q.next()) return {};
  if (key) *key = q.value(1).toByteArray();
  return q.value(0).toString();
}

bool Course(const QByteArray& lid, const QByteArray& cid, QString* path, QByteArray* data) {
  QSqlQuery q;
  q.prepare("SELECT path, data FROM courses WHERE lid=? AND cid=?");
  q.addBindValue(lid);
  q.addBindValue(cid);
  if (!q.exec() || !q.next()) return false;
  *path = q.value(0).toString();
  *data = q.value(1).toByteArray();
  return true;
}

}  // namespace Downloads
