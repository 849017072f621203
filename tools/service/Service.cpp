/*
 * Runs the proxy server in a thread of its own and passes the other calls on to the shared
 * Context. Start and Stop reach that thread through the anchor, whose set pointer also marks the
 * service as started. Both block until the thread has done the work, so calling them from the
 * service thread would deadlock.
 */
#include "Service.h"

#include "Context.h"
#include "ProxyServer.h"

#include <QHostAddress>
#include <QMetaObject>

namespace svc {

Service::Service(const QString& root, const QString& certs)
    : context(std::make_unique<Context>(root, certs)) {
  thread.setObjectName("orvane-service");
}

Service::~Service() {
  Stop();
}

bool Service::Start(quint16 wanted) {
  // A second Start while running succeeds and ignores the wanted port.
  if (anchor) return true;
  if (!context->certificates.Init()) {
    error = context->certificates.Error();
    return false;
  }
  thread.start();
  anchor = std::make_unique<QObject>();
  anchor->moveToThread(&thread);
  bool listening = false;
  // The blocking call keeps the local variable listening alive while the lambda writes to it by
  // reference.
  QMetaObject::invokeMethod(
      anchor.get(),
      [this, wanted, &listening] {
        server = new ProxyServer(*context);
        listening = server->listen(QHostAddress::LocalHost, wanted);
        // With 0 wanted, this is the port the system picked.
        port = server->serverPort();
        if (!listening) error = server->errorString();
      },
      Qt::BlockingQueuedConnection);
  // Stop ends the thread and resets the port but leaves the error text for the caller.
  if (!listening) Stop();
  return listening;
}

void Service::Stop() {
  if (anchor) {
    // The server and its connections (its children) end in their own thread.
    QMetaObject::invokeMethod(
        anchor.get(),
        [this] {
          delete server;
          server = nullptr;
        },
        Qt::BlockingQueuedConnection);
  }
  // Without a running thread both calls return at once, so Stop may be repeated.
  thread.quit();
  thread.wait();
  // The anchor is destroyed after its thread has ended, so no event can be running on it.
  anchor.reset();
  port = 0;
}

QNetworkProxy Service::Proxy() const {
  return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port);
}

QSslCertificate Service::Ca() const {
  return context->certificates.Ca();
}

QString Service::CaFile() const {
  return context->certificates.CaFile();
}

Content& Service::Store() {
  return context->content;
}

void Service::AddFault(const QString& host, const QString& path, const Fault& fault) {
  context->faults.Add(host, path, fault);
}

void Service::ClearFaults() {
  context->faults.Clear();
}

void Service::SetChaos(quint64 seed, int percent) {
  context->faults.SetChaos(seed, percent);
}

QList<Request> Service::Log() const {
  return context->journal.Requests();
}

QList<Upload> Service::Uploads() const {
  return context->journal.Uploads();
}

void Service::ClearLog() {
  context->journal.Clear();
}

bool Service::SetLogFile(const QString& path) {
  return context->journal.SetLogFile(path);
}

bool Service::SetUploadFile(const QString& path) {
  return context->journal.SetUploadFile(path);
}

}  // namespace svc
