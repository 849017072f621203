/*
 * Writes two settings into the library's database so that the download window runs from the
 * current hour to 24. The table is created if needed, and the default connection is opened, used
 * and removed within the one call.
 */
#include "Night.h"

#include "app/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cstdio>

namespace Night {

QString Run(const QString& data) {
  const QString file = QDir(data).absoluteFilePath("kv5.db");
  // A first run: the player makes the rest of its library around the settings table.
  if (!QDir().mkpath(data)) return "cannot make " + data;
  // Minutes are dropped: at 21:40 this is 21, so the window already includes the present moment.
  const int from = QTime::currentTime().hour();
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(file);
    db.setConnectOptions(Database::Options());
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      QSqlQuery q;
      if (!q.exec("CREATE TABLE IF NOT EXISTS configs (key TEXT PRIMARY KEY, val BLOB)"))
        error = q.lastError().text();
      for (const auto& [key, val] : {std::pair<QString, int>{"dlfrom", from}, {"dltill", 24}}) {
        // key is the primary key, so REPLACE overwrites the value of an earlier run instead of
        // adding a second row.
        q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
        q.addBindValue(key);
        // Stored as decimal digits, so 21 becomes the two bytes "21".
        q.addBindValue(QByteArray::number(val));
        if (!q.exec()) error = q.lastError().text();
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
  if (error.isEmpty()) std::printf("night download window: %02d:00 to 24:00\n", from);
  return error;
}

}  // namespace Night
