#include "app/Instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A link is short; more than this is not one.
constexpr qint64 kMaxMessage = 4096;
const QByteArray kLink = QByteArrayLiteral("link ");
const QByteArray kRaise = QByteArrayLiteral("raise");
const QByteArray kTaken = QByteArrayLiteral("ok");

// A folder only this user can enter and change.
bool Private(const QString& dir) {
  const QFileInfo info(dir);
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  return info.isDir() && !info.isSymLink() && info.ownerId() == uint(geteuid()) &&
         !(info.permissions() & others);
}

}  // namespace

Instance::Instance(const QString& n, QObject* parent) : QObject(parent), name(n), user(geteuid()) {
  // A player that quits, a restart's old one among them, answers no more from that moment: its
  // successor, started just before, must not hand itself to it.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Instance::Close);
}

void Instance::Close() {
  delete server;
  server = nullptr;
}

QString Instance::Name(const QString& dataDir) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && Private(runtime))
    return QDir(runtime).filePath(
        "orvane-" +
        QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  return QDir(dataDir).filePath("link");
}

qint64 Instance::PeerUid(qintptr descriptor) {
#if defined(SO_PEERCRED)
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
      size != sizeof cred)
    return -1;
  return cred.uid;
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (::getpeereid(int(descriptor), &uid, &gid) != 0) return -1;
  return uid;
#endif
}

Instance::Handed Instance::Hand(const QString& link, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return Handed::Nobody;
  // A listener of another user would learn the enrolment code: it is told nothing.
  if (PeerUid(socket.socketDescriptor()) != user) {
    socket.abort();
    return Handed::Refused;
  }
  socket.write((link.isEmpty() ? kRaise : kLink + link.toUtf8().left(kMaxMessage)) + '\n');
  // A write that went out at once leaves nothing to wait for, and the wait then says false.
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
  }
  if (socket.bytesToWrite() > 0) return Handed::Nobody;
  // Taken only when the running player says so: one whose loop has ended reads nothing.
  while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs)) {
  }
  return socket.canReadLine() && socket.readLine(16).trimmed() == kTaken ? Handed::Taken
                                                                         : Handed::Nobody;
}

bool Instance::Answers(int timeoutMs) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool live = probe.waitForConnected(timeoutMs);
  probe.abort();
  return live;
}

bool Instance::Listen() {
  held = false;
  server = new QLocalServer(this);
  // The folder is the user's alone; without options the bind fails on any file already there
  // (with them, Qt renames its socket over whatever is there, a live player's too).
  server->setSocketOptions(QLocalServer::NoOptions);
  bool ok = server->listen(name);
  if (!ok && server->serverError() == QAbstractSocket::AddressInUseError) {
    // Two starts that both find a dead player's socket: the lock makes one of them replace it
    // and the other find the replacement answering.
    QLockFile lock(name + ".lock");
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);
    // A lock that stays taken belongs to a start that is replacing the socket now.
    held = locked ? Answers(2000) : lock.error() == QLockFile::LockFailedError;
    if (locked && !held) {
      QLocalServer::removeServer(name);
      ok = server->listen(name);
      held = !ok && Answers(2000);
    }
  }
  if (!ok) {
    error = server->errorString();
    delete server;
    server = nullptr;
    return false;
  }
  QFile::setPermissions(server->fullServerName(), QFile::ReadOwner | QFile::WriteOwner);
  connect(server, &QLocalServer::newConnection, this, &Instance::Take);
  return true;
}

void Instance::Take() {
  while (QLocalSocket* s = server->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (PeerUid(s->socketDescriptor()) != user) {
      s->abort();
      s->deleteLater();
      continue;
    }
    QPointer<QLocalSocket> socket(s);
    connect(s, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket) return;
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage + kLink.size()) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxMessage + kLink.size() + 1).trimmed();
      // Written out before the socket closes.
      socket->write(kTaken + '\n');
      socket->disconnectFromServer();
      if (line == kRaise)
        emit Raise();
      else if (line.startsWith(kLink))
        emit Link(QString::fromUtf8(line.mid(kLink.size())));
    });
  }
}
