#include "service/UpdateCheck.h"

#include "app/Main.h"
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
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    emit Answered(reply->error() == QNetworkReply::NoError ? Code(reply->readAll(), kVersion) : 0);
  });
}
