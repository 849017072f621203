/*
 * Start sends one request and, when its reply finishes, passes the size-bounded body through Code
 * and emits the result as Answered. A network error or a refused body gives 0, like an answer that
 * needs no notice.
 */
#include "service/UpdateCheck.h"

#include "app/Edition.h"
#include "service/ReplyBound.h"
#include "service/VersionAnswer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheck::UpdateCheck(QNetworkAccessManager* n, QObject* parent) : QObject(parent), nam(n) {}

int UpdateCheck::Code(const QByteArray& body, int running) {
  return VersionAnswer::Code(body, running);
}

QUrl UpdateCheck::Address() {
  return QUrl(QString(API).replace("?", "player/?"));
}

void UpdateCheck::Start() {
  QNetworkReply* reply = nam->get(QNetworkRequest(Address()));
  ReplyBound* bound = ReplyBound::On(reply, kMaxAnswer);
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound] {
    // Deferred deletion: the reply is still emitting finished, and its error is read below.
    reply->deleteLater();
    const bool read = reply->error() == QNetworkReply::NoError && !bound->Refused();
    emit Answered(read ? Code(bound->Take(), kVersion) : 0);
  });
}
