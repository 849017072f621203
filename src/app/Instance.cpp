#include "app/Instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace {

// A link is short; more than this is not one.
constexpr qint64 kMaxMessage = 4096;

}  // namespace

Instance::Instance(const QString& n, QObject* parent) : QObject(parent), name(n) {}

QString Instance::Name(const QString& dataDir) {
  return "orvane-" +
         QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
}

bool Instance::Hand(const QString& link, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(link.toUtf8().left(kMaxMessage) + '\n');
  // A write that went out at once leaves nothing to wait for, and the wait then says false.
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
  }
  if (socket.bytesToWrite() > 0) return false;
  // The running player closes once it has read the line.
  socket.waitForDisconnected(timeoutMs);
  return true;
}

bool Instance::Listen() {
  server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // Nobody answered before this start, so the socket is a dead player's.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) return false;
  }
  connect(server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QPointer<QLocalSocket> socket(s);
      connect(s, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket) return;
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxMessage) socket->abort();
          return;
        }
        const QString link = QString::fromUtf8(socket->readLine(kMaxMessage + 1)).trimmed();
        socket->disconnectFromServer();
        emit Link(link);
      });
    }
  });
  return true;
}
