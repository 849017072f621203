/*
 * Stores exam outcomes in the database: Fail writes a number for an exam to metas under key 0 and
 * Failed reads it back, while Passed adds the exam to the JSON progress record in licenses.
 */
#include "exams/ExamStore.h"

#include "app/Transaction.h"
#include "exams/Exam.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace ExamStore {

qint64 Failed(const QByteArray& id) {
  QSqlQuery q;
  q.prepare("SELECT num FROM metas WHERE id=? AND key=0");
  q.addBindValue(id);
  q.exec();
  // 0 stands for a missing row and for a failed query alike.
  return q.next() ? q.value(0).toLongLong() : 0;
}

QSqlError Fail(const QByteArray& id, qint64 num) {
  QSqlQuery q;
  q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
  q.addBindValue(id);
  q.addBindValue(num);
  q.exec();
  return q.lastError();
}

QSqlError Passed(const QByteArray& lid, const QByteArray& id) {
  // Reading and rewriting the record share one transaction, so the UPDATE builds on the record
  // just read.
  Transaction t;
  if (!t.Began()) return t.Error();
  QSqlQuery q;
  q.prepare("SELECT user FROM licenses WHERE lid=?");
  q.addBindValue(lid);
  if (!q.exec()) return q.lastError();
  const QJsonObject progress =
      q.next() ? QJsonDocument::fromJson(q.value(0).toByteArray()).object() : QJsonObject();
  q.finish();
  QSqlQuery up;
  up.prepare("UPDATE licenses SET user=? WHERE lid=?");
  up.addBindValue(QJsonDocument(Exam::Pass(progress, QString::fromLatin1(id.toHex())))
                      .toJson(QJsonDocument::Compact));
  up.addBindValue(lid);
  if (!up.exec()) return up.lastError();
  t.Commit();
  return t.Error();
}

}  // namespace ExamStore
