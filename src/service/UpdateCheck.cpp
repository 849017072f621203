#include "service/UpdateCheck.h"

#include "app/Main.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheck::UpdateCheck(QNetworkAccessManager* n, QObject* parent) : QObject(parent), nam(n) {}

int UpdateCheck::Code(const QByteArray& body, int running) {
  // A line end or spaces around the answer are no reason to miss it.
  const QList<QByteArray> parts = body.trimmed().split('-');
  if (parts.size() != 2) return 0;
  // Text that is not a number counts as 0.
  const int minimum = parts[0].toInt();
  const int latest = parts[1].toInt();
  if (latest <= running) return 0;
  return minimum > running ? 550 : 1;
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
