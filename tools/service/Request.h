#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace svc {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the stand-in, as the request log keeps it.
struct Request {
  QString method;
  QString host;   // lower case, without port
  QString path;   // as sent, percent-encoded, without the query
  QString query;  // as sent, without "?"
  Headers headers;
  QByteArray body;
  bool secure = false;  // came through a CONNECT tunnel
  int status = 0;       // status answered; 0 when nothing was answered (reset, stall)
  QString fault;        // how its answer was spoilt (Fault::Describe); empty when it was not

  QByteArray Header(const QByteArray& name) const;  // first value, name case-insensitive
};

// What the stand-in answers: a body in memory, or a file streamed from an offset.
struct Reply {
  int status = 200;
  Headers headers;
  QByteArray body;
  QString file;
  qint64 offset = 0;

  static Reply Status(int status);
};

}  // namespace svc
