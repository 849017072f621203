#include "library/Library.h"

#include "library/Enrolment.h"
#include "library/FolderName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Library", text);
}

QString Compact(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The database's refusal, and the transaction given up.
QString Fail(QSqlDatabase& db, const QSqlQuery& q) {
  const QString text = q.lastError().text();
  db.rollback();
  return Tr("The course could not be stored: %1").arg(text);
}

}  // namespace

namespace Library {

QString Add(const Enrolment& e, const QDir& location) {
  if (!location.isAbsolute() || !QDir().mkpath(location.absolutePath()))
    return Tr("The folder %1 cannot be made.").arg(location.absolutePath());
  QSqlDatabase db = QSqlDatabase::database();
  if (!db.transaction()) return Tr("The library cannot be written: %1").arg(db.lastError().text());

  QSqlQuery q;
  q.prepare("INSERT OR IGNORE INTO licenses (lid, key, user, info) VALUES (?, ?, ?, ?)");
  q.addBindValue(e.lid);
  q.addBindValue(e.key);
  q.addBindValue(Compact(e.user).toUtf8());
  q.addBindValue(Compact(e.info));
  if (!q.exec()) return Fail(db, q);
  if (q.numRowsAffected() == 0) {
    // Known already: its key and the learner's progress stay as they are.
    q.prepare("UPDATE licenses SET info=? WHERE lid=?");
    q.addBindValue(Compact(e.info));
    q.addBindValue(e.lid);
    if (!q.exec()) return Fail(db, q);
  }

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QSet<QString> taken;
  QStringList made;
  auto undo = [&made] {
    for (const QString& path : made) QDir().rmdir(path);
  };
  for (int i = 0; i < e.courses.size(); ++i) {
    const Enrolment::Course& c = e.courses[i];
    q.prepare("SELECT info FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(e.lid);
    q.addBindValue(c.cid);
    if (!q.exec()) {
      undo();
      return Fail(db, q);
    }
    if (q.next()) {
      QJsonObject info = QJsonDocument::fromJson(q.value(0).toByteArray()).object();
      info["name"] = c.info.value("name");
      if (c.info.contains("desc")) info["desc"] = c.info.value("desc");
      q.prepare("UPDATE courses SET info=? WHERE lid=? AND cid=?");
      q.addBindValue(Compact(info));
      q.addBindValue(e.lid);
      q.addBindValue(c.cid);
      if (!q.exec()) {
        undo();
        return Fail(db, q);
      }
      continue;
    }
    const QString name = FolderName::Unique(location, c.info.value("name").toString(), taken);
    taken.insert(name.toLower());
    const QString path = location.absoluteFilePath(name);
    if (!QDir().mkdir(path)) {
      undo();
      db.rollback();
      return Tr("The folder %1 cannot be made.").arg(path);
    }
    made << path;
    q.prepare(
        "INSERT INTO courses (lid, cid, info, data, path, sync, last) VALUES (?, ?, ?, ?, ?, 0, ?)");
    q.addBindValue(e.lid);
    q.addBindValue(c.cid);
    q.addBindValue(Compact(QJsonObject{{"name", c.info.value("name")},
                                       {"desc", c.info.value("desc").toString()}}));
    q.addBindValue(QByteArray("[]"));
    q.addBindValue(path);
    // The first course of the answer heads the list.
    q.addBindValue(now - i);
    if (!q.exec()) {
      undo();
      return Fail(db, q);
    }
  }
  if (!db.commit()) {
    undo();
    return Tr("The library cannot be written: %1").arg(db.lastError().text());
  }
  return {};
}

}  // namespace Library
