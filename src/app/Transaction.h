#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// One transaction on a connection that ends on every path: it is rolled back unless Commit()
// succeeds. A COMMIT that fails (another connection's lock outlasted the busy time-out) leaves
// SQLite's transaction open with its locks held, so that every later statement of the
// connection would join it and other processes could no longer read; Commit() rolls it back
// then. GUI thread, like the connection.
class Transaction {
public:
  explicit Transaction(const QSqlDatabase& db = QSqlDatabase::database());
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether BEGIN succeeded; when it did not, Commit() fails with its error.
  bool Began() const { return began; }
  // Makes every statement since the start last. False: nothing of them is kept, and Error()
  // says why.
  bool Commit();
  // Gives every statement since the start up, keeping err (a step's failure) as Error().
  void Fail(const QSqlError& err);
  QSqlError Error() const { return error; }

private:
  void Rollback();

  QSqlDatabase db;
  bool began = false;
  bool open = false;
  QSqlError error;
};
