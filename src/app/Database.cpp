#include "app/Database.h"

#include <QSqlError>

namespace Database {

QString Options(const QString& extra) {
  const QString busy = "QSQLITE_BUSY_TIMEOUT=" + QString::number(BusyMs);
  return extra.isEmpty() ? busy : busy + ";" + extra;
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
