#pragma once

#include "Service.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

// The service stand-in as the whole process's network: its CA trusted and it the proxy, so that
// every window reaches it under the build's real host names. A window turns to the system's
// proxy settings while it is built and sends its first requests there, so the stand-in is
// also the system's proxy, through the environment as for a user.
class Stand {
public:
  bool Up() {
    service = std::make_unique<svc::Service>(root.path(), certs.path());
    if (!service->Start()) return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates({service->Ca()});
    QSslConfiguration::setDefaultConfiguration(conf);
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(service->Port());
    qputenv("http_proxy", address);
    qputenv("https_proxy", address);
    QNetworkProxy::setApplicationProxy(service->Proxy());
    return true;
  }

  // The logged requests of a method to a path.
  QList<svc::Request> Requests(const QString& method, const QString& path) const {
    QList<svc::Request> out;
    for (const svc::Request& r : service->Log())
      if (r.method == method && r.path == path) out << r;
    return out;
  }

  svc::Service* operator->() const { return service.get(); }

  QTemporaryDir root, certs;
  std::unique_ptr<svc::Service> service;
};
