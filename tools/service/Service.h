#pragma once

#include "Content.h"
#include "Fault.h"
#include "Journal.h"
#include "Request.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QString>
#include <QThread>

#include <memory>

namespace svc {

struct Context;
class ProxyServer;

// The local stand-in for the content service: an HTTP forward proxy on 127.0.0.1 that answers
// for the API host, the dl<N> download hosts and the web site from a content root, terminates
// CONNECT tunnels with certificates of its own test CA, spoils answers by a fault plan and
// logs every request. It runs in a thread of its own; every method is thread-safe.
class Service {
public:
  Service(const QString& root, const QString& certs);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  bool Start(quint16 port = 0);  // 0 = any free port
  void Stop();
  QString Error() const { return error; }
  quint16 Port() const { return port; }
  QNetworkProxy Proxy() const;  // the proxy to hand to Qt's network stack

  QSslCertificate Ca() const;
  QString CaFile() const;
  Content& Store();

  void AddFault(const QString& host, const QString& path, const Fault& fault);
  void ClearFaults();
  void SetChaos(quint64 seed, int percent);  // FaultPlan::SetChaos

  QList<Request> Log() const;
  QList<Upload> Uploads() const;
  void ClearLog();  // forgets the logged requests and the uploads
  bool SetLogFile(const QString& path);
  bool SetUploadFile(const QString& path);

private:
  std::unique_ptr<Context> context;
  QThread thread;
  std::unique_ptr<QObject> anchor;  // lives in the thread: runs our calls there
  ProxyServer* server = nullptr;    // created, used and deleted in the thread only
  quint16 port = 0;
  QString error;
};

}  // namespace svc
