#include "service/Uploads.h"

#include "app/Main.h"
#include "service/ReplyBound.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

// The platform number of this build, as in API's "p".
constexpr char kPlatform = 2;

}  // namespace

Uploads::Uploads(QNetworkAccessManager* n, QObject* parent) : QObject(parent), nam(n) {}

QByteArray Uploads::Record(int kind, const QByteArray& lid, const QByteArray& cid,
                           const QByteArray& body) {
  QByteArray record;
  record.reserve(2 + lid.size() + cid.size() + body.size());
  record.append(char(109 - kind)).append(kPlatform).append(lid).append(cid).append(body);
  return record;
}

bool Uploads::Accepted(QNetworkReply::NetworkError error, int status) {
  return error == QNetworkReply::NoError && status >= 200 && status <= 299;
}

void Uploads::Queue(const QByteArray& record, bool storeOnly) {
  const int id = Store(record);
  if (storeOnly) return;
  // Also a record that could not be stored: accepted, it is not lost after all.
  Post(id, record);
}

void Uploads::Post(int id, const QByteArray& record) {
  QNetworkRequest request{QUrl(API)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
  QNetworkReply* reply = nam->post(request, record);
  // Its body is never read: held to a bound, so that Qt does not keep whatever comes.
  ReplyBound* bound = ReplyBound::On(reply, ReplyBound::kBare);
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound, id, record] {
    const bool ok = !bound->Refused() &&
                    Accepted(reply->error(),
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (ok && id > 0) {
      QSqlQuery q;
      q.prepare("DELETE FROM uploads WHERE id = ?");
      q.addBindValue(id);
      if (!q.exec()) emit DbError(q.lastError());
    } else if (!ok && id == 0) {
      // Neither stored nor accepted: one more try to keep it; a second failure is reported too.
      Store(record);
    }
    emit Answered(id, ok);
  });
}

void Uploads::Flush() {
  QSqlQuery q;
  if (!q.exec("SELECT id, body FROM uploads")) {
    emit DbError(q.lastError());
    return;
  }
  while (q.next()) Post(q.value(0).toInt(), q.value(1).toByteArray());
}

int Uploads::Store(const QByteArray& record) {
  QSqlQuery q;
  q.prepare("INSERT INTO uploads (body) VALUES (?)");
  q.addBindValue(record);
  if (!q.exec()) {
    emit DbError(q.lastError());
    return 0;
  }
  return q.lastInsertId().toInt();
}

int Uploads::Keep(int id, const QByteArray& record) {
  if (id == 0) return Store(record);
  QSqlQuery q;
  q.prepare("UPDATE uploads SET body = ? WHERE id = ?");
  q.addBindValue(record);
  q.addBindValue(id);
  if (!q.exec()) emit DbError(q.lastError());
  return id;
}

void Uploads::Drop(int id) {
  QSqlQuery q;
  q.prepare("DELETE FROM uploads WHERE id = ?");
  q.addBindValue(id);
  if (!q.exec()) emit DbError(q.lastError());
}
