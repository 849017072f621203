/*
 * Keeps a media's resume second in its `metas` row with key 0, on the default database connection,
 * so a Store belongs to whatever transaction its caller has open there.
 */
#include "control/Positions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

int Positions::Load(const QByteArray& id) {
  QSqlQuery q;
  q.prepare("SELECT num FROM metas WHERE id=? AND key=0");
  q.addBindValue(id);
  return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool Positions::Store(const QByteArray& id, int second, QSqlError* err) {
  QSqlQuery q;
  q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
  q.addBindValue(id);
  q.addBindValue(second);
  if (q.exec()) return true;
  *err = q.lastError();
  return false;
}
