#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QNetworkReply;

// Holds an answer from the network to a size bound while it arrives. A Content-Length past the
// bound refuses the answer before its body comes; otherwise the body is read as it comes, so
// that neither Qt nor the reader ever holds more than the bound, and the first byte past it
// refuses the answer. A refused reply is aborted: it finishes (at once, from within the
// signal that showed the size) with OperationCanceledError, and Refused() is true.
//
// Made right after the request, before anything else connects to the reply: it is the reply's
// only reader, and its own handlers run before the others'. Take the body from Take() once
// the reply has finished, or have each piece handed to a sink as it comes. It lives as long
// as the reply. On the reply's thread.
class ReplyBound : public QObject {
  Q_OBJECT

public:
  // The bound of an answer whose body the player never reads (an upload's, the exam
  // check's): empty as the service sends it, with room for a proxy's short page.
  static constexpr qint64 kBare = 64 << 10;

  static ReplyBound* On(QNetworkReply* reply, qint64 limit);

  // Each piece of the body goes to sink as it comes, and is not kept.
  void Sink(std::function<void(const QByteArray&)> sink);
  // The body, read to its end: what has come and not gone to a sink. Empty once refused.
  QByteArray Take();
  bool Refused() const { return refused; }

private:
  ReplyBound(QNetworkReply* reply, qint64 limit);
  void Read();
  void Refuse();

  QNetworkReply* reply;
  qint64 limit;
  qint64 received = 0;
  bool refused = false;
  QByteArray body;
  std::function<void(const QByteArray&)> sink;
};
