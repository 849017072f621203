/*
 * Writes an enrolment and its courses to the database in one transaction and makes a folder on
 * disk for each new course along the way. A transaction cannot take folders back, so Add remembers
 * those it made and removes them when a later step fails. One query object serves every statement,
 * which means a result has to be read before the next prepare discards it.
 */
#include "library/Library.h"

#include "app/Database.h"
#include "app/Transaction.h"
#include "library/Enrolment.h"
#include "library/FolderName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSet>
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

// Why nothing was stored, in plain words; the transaction is given up.
QString Fail(Transaction& t, const QSqlError& err) {
  t.Fail(err);
  if (Database::Busy(err))
    return Tr(
        "The course was not stored: another program is using the library. Try again when "
        "it has finished.");
  return Tr("The course could not be stored: %1").arg(err.text());
}

}  // namespace

namespace Library {

QString Add(const Enrolment& e, const QDir& location) {
  // The course rows store paths built from location, and a relative one would depend on the
  // working directory of a later run.
  if (!location.isAbsolute() || !QDir().mkpath(location.absolutePath()))
    return Tr("The folder %1 cannot be made.").arg(location.absolutePath());
  Transaction t;
  if (!t.Began()) return Tr("The library cannot be written: %1").arg(t.Error().text());

  QSqlQuery q;
  q.prepare("INSERT OR IGNORE INTO licenses (lid, key, user, info) VALUES (?, ?, ?, ?)");
  q.addBindValue(e.lid);
  q.addBindValue(e.key);
  q.addBindValue(Compact(e.user).toUtf8());
  q.addBindValue(Compact(e.info));
  if (!q.exec()) return Fail(t, q.lastError());
  // INSERT OR IGNORE reports no error for a row that clashes with a stored one, so the affected
  // count is what tells a new enrolment from a known one.
  if (q.numRowsAffected() == 0) {
    // Known already: its key and the learner's progress stay as they are.
    q.prepare("UPDATE licenses SET info=? WHERE lid=?");
    q.addBindValue(Compact(e.info));
    q.addBindValue(e.lid);
    if (!q.exec()) return Fail(t, q.lastError());
  }

  // One time serves the whole answer, and each new course subtracts its index: three new ones get
  // now, now - 1 and now - 2. A course already stored uses up its index too, which leaves a gap
  // but keeps the order.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QSet<QString> taken;
  QStringList made;
  auto undo = [&made] {
    // rmdir removes only empty folders, so files put there meanwhile are not lost. made is
    // captured by reference and covers folders added after this point.
    for (const QString& path : made) QDir().rmdir(path);
  };
  for (int i = 0; i < e.courses.size(); ++i) {
    const Enrolment::Course& c = e.courses[i];
    q.prepare("SELECT info FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(e.lid);
    q.addBindValue(c.cid);
    if (!q.exec()) {
      undo();
      return Fail(t, q.lastError());
    }
    if (q.next()) {
      QJsonObject info = QJsonDocument::fromJson(q.value(0).toByteArray()).object();
      info["name"] = c.info.value("name");
      // Without a description in the answer the stored one stays, as do the summary's other keys.
      if (c.info.contains("desc")) info["desc"] = c.info.value("desc");
      q.prepare("UPDATE courses SET info=? WHERE lid=? AND cid=?");
      q.addBindValue(Compact(info));
      q.addBindValue(e.lid);
      q.addBindValue(c.cid);
      if (!q.exec()) {
        undo();
        return Fail(t, q.lastError());
      }
      continue;
    }
    const QString name = FolderName::Unique(location, c.info.value("name").toString(), taken);
    // After "Algebra" the set holds "algebra", so a later "ALGEBRA" becomes "ALGEBRA (2)" even
    // where the file system would tell the two apart.
    taken.insert(name.toLower());
    const QString path = location.absoluteFilePath(name);
    if (!QDir().mkdir(path)) {
      undo();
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
      return Fail(t, q.lastError());
    }
  }
  if (!t.Commit()) {
    undo();
    return Fail(t, t.Error());
  }
  return {};
}

}  // namespace Library
