#include "app/Database.h"

#include "app/Paths.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Database {

QString Options(const QString& extra) {
  const QString busy = "QSQLITE_BUSY_TIMEOUT=" + QString::number(BusyMs);
  return extra.isEmpty() ? busy : busy + ";" + extra;
}

bool Open() {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
  QString path = Paths::Database();
  // The library holds access keys: the file is its user's alone, from its very first byte.
  if (!QFile::exists(path)) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.close();
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  db.setDatabaseName(path);
  db.setConnectOptions(Options());
  // SQLite opens lazily; touching the schema proves the file really is a usable database.
  return db.open() && db.exec("SELECT count(*) FROM sqlite_master").isActive();
}

bool Busy(const QSqlError& err) {
  // SQLite's primary result codes: SQLITE_BUSY (another connection's lock) and SQLITE_LOCKED
  // (a conflict inside one shared cache). Qt's failed COMMIT keeps only SQLite's text.
  if (err.type() == QSqlError::NoError) return false;
  const QString code = err.nativeErrorCode();
  return code == "5" || code == "6" || err.databaseText().startsWith("database is locked") ||
         err.databaseText().startsWith("database table is locked");
}

}  // namespace Database
