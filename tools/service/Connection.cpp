/*
 * Serves HTTP on one accepted socket, as a proxy or directly, and spoils answers as the fault plan
 * says. Read collects bytes and Next takes requests off the buffer while the state is Idle. Serve
 * or Connect chooses the reply, notes it in the journal and leads, perhaps after a delay, to
 * Begin, which writes the head. Pump then sends the body as the socket drains, and End closes,
 * holds or goes back to Idle. After an accepted CONNECT the same object carries on over TLS as the
 * tunnelled host.
 */
#include "Connection.h"

#include "Context.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#endif

namespace svc {

namespace {

constexpr int HeadLimit = 64 * 1024;
constexpr qint64 BodyLimit = 16 * 1024 * 1024;
constexpr qint64 Chunk = 64 * 1024;
constexpr qint64 Backlog = 256 * 1024;  // unsent bytes above which the pump waits
constexpr int ThrottleTick = 20;        // ms

QByteArray Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return status >= 300 && status < 400 ? "Moved" : "Status";
  }
}

// Host part of an authority ("user@host:port"), lower case.
QString HostOf(QString authority) {
  // Without an "@" lastIndexOf gives -1, so mid(0) keeps the whole text.
  authority = authority.mid(authority.lastIndexOf('@') + 1);
  const int colon = authority.lastIndexOf(':');
  // A closing bracket at the end means an IPv6 address without a port, whose last colon must stay:
  // "[::1]" is kept, "[::1]:80" becomes "[::1]".
  if (colon >= 0 && !authority.endsWith(']')) authority.truncate(colon);
  return authority.toLower();
}

// Splits "/path?query" as sent; nothing is decoded.
void Target(const QString& target, Request* request) {
  const int mark = target.indexOf('?');
  request->path = mark < 0 ? target : target.left(mark);
  request->query = mark < 0 ? QString() : target.mid(mark + 1);
  // An address may have no path at all: "?a=1" gives path "/" and query "a=1".
  if (request->path.isEmpty()) request->path = "/";
}

}  // namespace

Connection::Connection(qintptr descriptor, Context& context_, QObject* parent)
    : QObject(parent), socket(new QSslSocket(this)), context(context_) {
  socket->setSocketDescriptor(descriptor);
  connect(socket, &QSslSocket::readyRead, this, &Connection::Read);
  connect(socket, &QSslSocket::bytesWritten, this, &Connection::Pump);
  // Pump also counts encrypted bytes still waiting, so under TLS it must be woken when those drain
  // too.
  connect(socket, &QSslSocket::encryptedBytesWritten, this, &Connection::Pump);
  connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
  connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (socket->state() != QAbstractSocket::ConnectedState) deleteLater();
  });
  // Bytes that came in before the signals were connected may announce themselves no more. The
  // timer puts the read off until the event loop runs.
  if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &Connection::Read);
}

void Connection::Read() {
  const QByteArray bytes = socket->readAll();
  // A held or closing connection still empties its socket but drops the bytes. While an answer is
  // waiting or being sent they pile up in the buffer for later.
  if (state == State::Held || state == State::Closing) return;
  buffer += bytes;
  if (state == State::Idle) Next();
}

void Connection::Next() {
  // A short answer can be finished before Serve returns, leaving the state Idle again; the loop
  // then takes the next buffered request at once.
  while (state == State::Idle) {
    Request request;
    bool closeAfter = false;
    if (!Parse(&request, &closeAfter)) return;
    if (request.method == "CONNECT")
      Connect(request);
    else
      Serve(request, closeAfter);
  }
}

// Takes one complete request off the buffer; false while more bytes are needed (or after a
// malformed request has been refused).
bool Connection::Parse(Request* request, bool* closeAfter) {
  const int end = buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    if (buffer.size() > HeadLimit) Refuse(431);
    return false;
  }
  if (end > HeadLimit) {
    Refuse(431);
    return false;
  }
  // Splitting at the line feed leaves a carriage return on each line, which the trimming below
  // removes.
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  const QList<QByteArray> line = lines[0].trimmed().split(' ');
  if (line.size() != 3 || !line[2].startsWith("HTTP/1.")) {
    Refuse(400);
    return false;
  }
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon <= 0) {
      Refuse(400);
      return false;
    }
    request->headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
  }
  // A body is measured by Content-Length alone, so chunked requests cannot be taken.
  if (!request->Header("Transfer-Encoding").isEmpty()) {
    Refuse(501);
    return false;
  }
  bool ok = true;
  const QByteArray lengthText = request->Header("Content-Length");
  const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
  if (!ok || length < 0) {
    Refuse(400);
    return false;
  }
  // Checked before waiting for the body, so a request that is too large is refused on its head
  // alone.
  if (length > BodyLimit) {
    Refuse(413);
    return false;
  }
  // Nothing has been removed yet, so the head is simply parsed again when more bytes arrive. With
  // the blank line at 100 and a body of 20, the request takes 124 bytes.
  if (buffer.size() < end + 4 + length) return false;
  request->body = buffer.mid(end + 4, length);
  buffer.remove(0, end + 4 + length);

  request->method = QString::fromLatin1(line[0]);
  request->secure = !tunnel.isEmpty();
  const QString target = QString::fromLatin1(line[1]);
  // Both headers are searched as one text. HTTP/1.1 stays open unless "close" is found, HTTP/1.0
  // closes unless "keep-alive" is.
  const QByteArray connection =
      (request->Header("Connection") + "," + request->Header("Proxy-Connection")).toLower();
  *closeAfter =
      connection.contains("close") || (line[2] == "HTTP/1.0" && !connection.contains("keep-alive"));

  if (request->method == "CONNECT") {
    request->host = target;  // host:port, checked when answered
    return true;
  }
  // Inside a tunnel the host is the one named by CONNECT, whatever the Host header says.
  if (!tunnel.isEmpty() && target.startsWith('/')) {
    request->host = tunnel;
    Target(target, request);
  } else if (tunnel.isEmpty() && target.startsWith("http://", Qt::CaseInsensitive)) {
    const QString rest = target.mid(7);
    // The authority ends at the first slash or question mark, or else at the end. For
    // "host:80/x?y=1" the cut is 7, giving host "host", path "/x" and query "y=1".
    int cut = rest.size();
    for (QChar stop : {QChar('/'), QChar('?')}) {
      const int at = rest.indexOf(stop);
      if (at >= 0 && at < cut) cut = at;
    }
    request->host = HostOf(rest.left(cut));
    Target(rest.mid(cut), request);
  } else if (target.startsWith('/')) {
    // Asked directly rather than as a proxy.
    request->host = HostOf(QString::fromLatin1(request->Header("Host")));
    Target(target, request);
  } else {
    Refuse(400);
    return false;
  }
  return true;
}

// Takes the request by value because the fault and the status are added to it for the journal.
void Connection::Serve(Request request, bool closeAfter) {
  const auto spoil = context.faults.Take(request.host, request.path, request.query);
  fault = spoil.value_or(Fault());
  request.fault = fault.Describe();
  close = closeAfter;
  certificate = QSslCertificate();
  // The connection is reused, so whatever the last answer left must be cleared before this one.
  total = sent = 0;
  file.close();

  // A reset or stall without a cut point sends nothing, so the handler is not asked and the
  // journal shows status 0.
  const bool silent = (fault.reset || fault.stall) && fault.cut < 0;
  if (silent)
    reply = Reply::Status(0);
  else if (fault.status > 0) {
    reply = Reply::Status(fault.status);
    reply.body = fault.body;
    if (!fault.type.isEmpty()) reply.headers.append({"Content-Type", fault.type});
  } else
    reply = context.handler.Answer(request);
  if (!silent) {
    // A header from the fault replaces those of the same name in the reply, in any case of
    // letters.
    for (const auto& header : fault.headers) {
      auto same = [&](const QPair<QByteArray, QByteArray>& h) {
        return h.first.compare(header.first, Qt::CaseInsensitive) == 0;
      };
      reply.headers.erase(std::remove_if(reply.headers.begin(), reply.headers.end(), same),
                          reply.headers.end());
      reply.headers.append(header);
    }
    // Sends the file from its start even if the handler chose a later offset; the status and
    // headers stay as they were.
    if (fault.whole && !reply.file.isEmpty()) reply.offset = 0;
  }

  if (!reply.file.isEmpty()) {
    file.setFileName(reply.file);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(reply.offset))
      reply = Reply::Status(500);
    else
      total = file.size() - reply.offset;
  }
  if (reply.file.isEmpty()) total = reply.body.size();
  // The fault's body is then a pattern, repeated until fault.size bytes are sent.
  repeat = !silent && fault.status > 0 && fault.size >= 0;
  if (repeat) total = fault.size;
  // A body of no announced length ends with the connection.
  if (fault.unsized) close = true;

  request.status = reply.status;
  // Noted before anything is sent, so a request whose answer breaks off is in the journal too.
  context.journal.Add(request);
  // Leaving Idle keeps Next from starting another request during the delay.
  state = State::Waiting;
  if (fault.delay > 0)
    QTimer::singleShot(fault.delay, this, &Connection::Begin);
  else
    Begin();
}

void Connection::Connect(Request request) {
  const QString target = request.host;
  const int colon = target.lastIndexOf(':');
  // Kept apart from tunnel until Begin has accepted, since a non-empty tunnel marks requests as
  // secure.
  tunnelHost = HostOf(target);
  request.host = tunnelHost;
  const auto spoil = context.faults.Take(tunnelHost, FaultPlan::Tunnel);
  fault = spoil.value_or(Fault());
  request.fault = fault.Describe();
  close = false;
  total = sent = 0;
  file.close();
  certificate = QSslCertificate();

  // A planned fault comes before the checks. Otherwise a tunnel is granted only outside another
  // one, to port 443 of a known host; the rest get 502.
  if ((fault.reset || fault.stall) && fault.cut < 0)
    reply = Reply::Status(0);
  else if (fault.status > 0)
    reply = Reply::Status(fault.status);
  else if (!tunnel.isEmpty() || colon < 0 || target.mid(colon + 1) != "443" ||
           !context.hosts.Known(tunnelHost))
    reply = Reply::Status(502);
  else {
    // Made before the answer goes out, so that a failure can still be reported as 502.
    certificate = context.certificates.For(tunnelHost);
    reply = Reply::Status(certificate.isNull() ? 502 : 200);
  }
  if (reply.status != 200) {
    certificate = QSslCertificate();
    close = true;
  }
  // A tunnel's set-up has no body to cut. Clearing the cut point also makes Begin carry out a
  // reset or stall at once.
  fault.cut = -1;
  repeat = false;
  request.status = reply.status;
  context.journal.Add(request);
  state = State::Waiting;
  if (fault.delay > 0)
    QTimer::singleShot(fault.delay, this, &Connection::Begin);
  else
    Begin();
}

void Connection::Begin() {
  if (fault.reset && fault.cut < 0) {
    Reset();
    return;
  }
  if (fault.stall && fault.cut < 0) {
    // The socket stays open and silent until the client gives up.
    state = State::Held;
    return;
  }
  if (!certificate.isNull()) {
    // The tunnel is ours: answer the CONNECT, then speak TLS as that host.
    socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(context.certificates.Key());
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Must come after the plain 200 above, since what is written from here on is encrypted.
    socket->startServerEncryption();
    tunnel = tunnelHost;
    certificate = QSslCertificate();
    // What is left came in before the encryption and must not be read as part of a request inside
    // the tunnel.
    buffer.clear();
    state = State::Idle;
    return;
  }
  QByteArray head =
      "HTTP/1.1 " + QByteArray::number(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (const auto& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
  // Without a length the client can tell the end of the body only by the connection closing, which
  // Serve has arranged.
  if (!fault.unsized) head += "Content-Length: " + QByteArray::number(total) + "\r\n";
  if (close) head += "Connection: close\r\n";
  head += "\r\n";
  socket->write(head);
  state = State::Sending;
  // The throttle measures its rate from the start of the body.
  clock.start();
  Pump();
}

void Connection::Pump() {
  pumpQueued = false;
  // The socket's signals also arrive in other states, for example after the plain 200 of a tunnel.
  if (state != State::Sending || socket->state() != QAbstractSocket::ConnectedState) return;
  // With a cut of 1000 in a body of 5000 the loop stops at 1000, and End sees that sent is below
  // total.
  const qint64 limit = fault.cut >= 0 ? qMin(fault.cut, total) : total;
  while (sent < limit) {
    if (socket->bytesToWrite() + socket->encryptedBytesToWrite() > Backlog)
      return;  // bytesWritten brings us back
    qint64 size = qMin(Chunk, limit - sent);
    if (fault.throttle > 0) {
      // What the rate allows so far, less what is sent: at 8192 bytes a second, after 500 ms with
      // 3000 sent, 4096 - 3000 = 1096 are due.
      const qint64 due = fault.throttle * clock.elapsed() / 1000 - sent;
      if (due <= 0) {
        if (!pumpQueued) {
          pumpQueued = true;
          QTimer::singleShot(ThrottleTick, this, &Connection::Pump);
        }
        return;
      }
      size = qMin(size, due);
    }
    const QByteArray data = file.isOpen() ? file.read(size) : Body(sent, size);
    if (data.isEmpty()) {
      socket->abort();  // the file shrank under us: say so by not finishing
      state = State::Closing;
      return;
    }
    socket->write(data);
    sent += data.size();
  }
  End();
}

QByteArray Connection::Body(qint64 from, qint64 size) const {
  if (!repeat) return reply.body.mid(static_cast<int>(from), static_cast<int>(size));
  const QByteArray pattern = reply.body.isEmpty() ? QByteArray("x") : reply.body;
  QByteArray data;
  data.reserve(static_cast<int>(size));
  // Only the first round starts inside the pattern, so successive pieces join without a seam: with
  // "abc", from 4 and size 5, the result is "bcabc".
  qint64 at = from % pattern.size();
  while (data.size() < size) {
    const qint64 take = qMin<qint64>(pattern.size() - at, size - data.size());
    data.append(pattern.constData() + at, static_cast<int>(take));
    at = 0;
  }
  return data;
}

void Connection::End() {
  file.close();
  // Only a cut leaves bytes unsent. A cut at or past the end changes nothing, and its reset or
  // stall does not happen.
  if (sent < total) {
    if (fault.reset)
      Reset();
    else if (fault.stall)
      state = State::Held;
    else {
      state = State::Closing;
      // Closes in order once the written bytes are out, so the client gets a body shorter than
      // announced.
      socket->disconnectFromHost();
    }
    return;
  }
  if (close) {
    state = State::Closing;
    socket->disconnectFromHost();
    return;
  }
  state = State::Idle;
  reply = Reply();
  // More requests may have arrived while this one was answered.
  QTimer::singleShot(0, this, &Connection::Next);
}

// The request may not have been understood, so the journal gets "?" as its method. The buffer is
// dropped and the connection closed because the start of a next request can no longer be told.
// Clearing the fault keeps an earlier one from spoiling this answer.
void Connection::Refuse(int status) {
  Request request;
  request.method = "?";
  request.status = status;
  context.journal.Add(request);
  buffer.clear();
  fault = Fault();
  reply = Reply::Status(status);
  total = sent = 0;
  repeat = false;
  close = true;
  certificate = QSslCertificate();
  Begin();
}

// A reset should not eat bytes already sent: let Qt's buffers and the kernel's send queue
// drain first (briefly), then close with a zero linger, which makes the kernel send RST.
void Connection::Reset() {
  // Runs again from its own timer while data drains. In this state Pump adds nothing and Read
  // drops what arrives.
  state = State::Closing;
  int unsent = 0;
#ifdef Q_OS_LINUX
  if (ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &unsent) != 0) unsent = 0;
#endif
  // At 10 ms a turn, 199 waits at most, it gives up after about two seconds, so a client that
  // stops reading cannot put off the reset for good.
  if ((socket->bytesToWrite() + socket->encryptedBytesToWrite() > 0 || unsent > 0) &&
      ++resetWaits < 200) {
    QTimer::singleShot(10, this, &Connection::Reset);
    return;
  }
#ifdef Q_OS_UNIX
  struct linger hard = {1, 0};
  setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
             sizeof hard);
#endif
  socket->abort();
  // Needed when the socket is already disconnected, as abort then gives no disconnected signal to
  // delete this object.
  deleteLater();
}

}  // namespace svc
