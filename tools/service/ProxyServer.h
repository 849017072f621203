#pragma once

#include <QTcpServer>

namespace svc {

struct Context;

// Accepts proxy clients; each connection becomes a child Connection in this thread.
class ProxyServer : public QTcpServer {
  Q_OBJECT

public:
  ProxyServer(Context& context, QObject* parent = nullptr);

protected:
  void incomingConnection(qintptr descriptor) override;

private:
  Context& context;
};

}  // namespace svc
