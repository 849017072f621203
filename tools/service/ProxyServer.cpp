/*
 * Hands each accepted socket descriptor to a new Connection, parented to the server so that it is
 * deleted with it.
 */
#include "ProxyServer.h"

#include "Connection.h"

namespace svc {

ProxyServer::ProxyServer(Context& context_, QObject* parent)
    : QTcpServer(parent), context(context_) {}

void ProxyServer::incomingConnection(qintptr descriptor) {
  new Connection(descriptor, context, this);
}

}  // namespace svc
