#pragma once

#include <QFrame>
#include <QSqlError>

// The program's single top-level window.
class Win : public QFrame {
  Q_OBJECT

public:
  Win();

  // Opens the database error dialog for a failed statement; false when err holds no error.
  bool DbError(const QSqlError& err);

private:
  QSqlError dberr;
};
