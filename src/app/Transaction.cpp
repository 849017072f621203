/*
 * The open flag ties the methods together: commit, failure and destructor end the transaction only
 * while it is set, hence just once.
 */
#include "app/Transaction.h"

Transaction::Transaction(const QSqlDatabase& d) : db(d) {
  began = open = db.transaction();
  if (!began) error = db.lastError();
}

Transaction::~Transaction() {
  Rollback();
}

bool Transaction::Commit() {
  if (!open) return false;
  if (db.commit()) {
    open = false;
    return true;
  }
  error = db.lastError();
  Rollback();
  return false;
}

void Transaction::Fail(const QSqlError& err) {
  // Only the first failure is kept; a later one finds open cleared.
  if (open) error = err;
  Rollback();
}

void Transaction::Rollback() {
  if (!open) return;
  open = false;
  db.rollback();
}
