#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>

// What the replies of a network manager took in before they ended: the most body bytes any of
// them received (Qt's last progress report of a reply, which it also sends when the reply
// ends or is aborted) and how the last one ended. Watch() right after a part has sent its
// request, before the event loop runs: the manager's replies are its children.
class Received : public QObject {
public:
  void Watch(QNetworkAccessManager* nam) {
    for (QNetworkReply* r : nam->findChildren<QNetworkReply*>()) {
      if (r->isFinished()) continue;
      connect(r, &QNetworkReply::downloadProgress, this,
              [this](qint64 got, qint64) { bytes = qMax(bytes, got); });
      connect(r, &QNetworkReply::finished, this, [this, r] {
        error = r->error();
        ++ended;
      });
    }
  }

  qint64 bytes = 0;
  int ended = 0;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
};
