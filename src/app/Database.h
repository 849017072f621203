#pragma once

#include <QString>

class QSqlError;

// What every SQLite connection of the program shares: the library file is open to other
// processes too (a second player's start, the demo's import, a backup, a reader), so a lock
// that another connection holds is waited out, but only for a bounded time.
namespace Database {

// How long a statement waits for another connection's lock before it fails as busy. The wait
// runs on the GUI thread, so it is short; a transaction that still meets the lock rolls back.
constexpr int BusyMs = 2000;

// The connection options for QSqlDatabase::setConnectOptions: the busy time-out, then extra
// (the driver's own "KEY=value;..." form).
QString Options(const QString& extra = QString());

// Opens "kv5.db" in the data directory as the default connection; whether it is a usable
// database.
bool Open();

// Whether err is another connection's lock that outlasted the wait ("database is locked").
bool Busy(const QSqlError& err);

}  // namespace Database
