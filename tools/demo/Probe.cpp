/*
 * Sends one GET request and waits for it in a local event loop, turning the asynchronous reply
 * into a plain return value. An application object must exist before the call.
 */
#include "Probe.h"

#include "app/Edition.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QUrl>

namespace Probe {

QString Run() {
  // As the player's main window sets it up.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  QNetworkAccessManager nam;
  // A stalled transfer is aborted after 10 seconds, which also emits finished and so ends the loop
  // below.
  nam.setTransferTimeout(10000);
  QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(QString(API).replace("?", "player/?"))));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QString error;
  // Transport failures are told first; the status test then catches replies without an error that
  // are still not 200, such as 204.
  if (reply->error() != QNetworkReply::NoError)
    error = reply->url().toString() + ": " + reply->errorString();
  else if (status != 200)
    error = reply->url().toString() + ": status " + QString::number(status);
  delete reply;
  return error;
}

}  // namespace Probe
