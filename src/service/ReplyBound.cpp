#include "service/ReplyBound.h"

#include <QNetworkReply>

namespace {

// What Qt may hold of a body before this reader has taken it: the network thread reads no
// further ahead (without it, a fast sender could queue far more than the bound before the
// first piece is looked at).
constexpr qint64 kPiece = 256 << 10;

}  // namespace

ReplyBound* ReplyBound::On(QNetworkReply* reply, qint64 limit) {
  return new ReplyBound(reply, limit);
}

ReplyBound::ReplyBound(QNetworkReply* r, qint64 l) : QObject(r), reply(r), limit(l) {
  reply->setReadBufferSize(qMin(limit + 1, kPiece));
  connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && length > limit) Refuse();
  });
  connect(reply, &QNetworkReply::readyRead, this, &ReplyBound::Read);
  connect(reply, &QNetworkReply::finished, this, &ReplyBound::Read);
}

void ReplyBound::Sink(std::function<void(const QByteArray&)> s) {
  sink = std::move(s);
}

QByteArray ReplyBound::Take() {
  Read();
  QByteArray out;
  out.swap(body);
  return out;
}

void ReplyBound::Read() {
  while (!refused && reply->isOpen() && reply->bytesAvailable() > 0) {
    // One byte past the bound is enough to know.
    const QByteArray piece = reply->read(qMin(reply->bytesAvailable(), limit + 1 - received));
    if (piece.isEmpty()) return;
    received += piece.size();
    if (received > limit) return Refuse();
    if (sink)
      sink(piece);
    else
      body += piece;
  }
}

void ReplyBound::Refuse() {
  if (refused) return;
  refused = true;
  body.clear();
  reply->abort();
}
