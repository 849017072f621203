#pragma once

#include <QByteArray>

class QSqlError;

// Where each media resumes: its stored second (`metas` key 0). GUI thread, the open database.
class Positions {
public:
  // The stored second of the media, 0 when none is stored or it cannot be read.
  static int Load(const QByteArray& id);
  // Stores the media's second; false with err set when the statement fails.
  static bool Store(const QByteArray& id, int second, QSqlError* err);
};
