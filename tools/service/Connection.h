#pragma once

#include "Fault.h"
#include "Request.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSslCertificate>

class QSslSocket;

namespace svc {

struct Context;

// One client connection to the proxy: reads HTTP/1.1 requests (absolute form, or origin form
// inside a CONNECT tunnel after TLS has been terminated), answers them one after the other and
// applies the fault plan to each answer.
class Connection : public QObject {
  Q_OBJECT

public:
  Connection(qintptr descriptor, Context& context, QObject* parent);

private:
  enum class State {
    Idle,     // waiting for the next request
    Waiting,  // an answer is delayed
    Sending,  // an answer is going out
    Held,     // stalled on purpose: nothing more is sent or read
    Closing,
  };

  void Read();
  void Next();
  bool Parse(Request* request, bool* close);
  void Serve(Request request, bool close);
  void Connect(Request request);
  void Begin();
  void Pump();
  // size bytes of the answer's body from byte from on.
  QByteArray Body(qint64 from, qint64 size) const;
  void End();
  void Refuse(int status);
  void Reset();

  QSslSocket* socket;
  Context& context;
  QByteArray buffer;
  QString tunnel;  // the CONNECT host, once its TLS session is up
  State state = State::Idle;

  // The answer in progress.
  Reply reply;
  Fault fault;
  bool close = false;
  QSslCertificate certificate;  // set while a CONNECT is being answered
  QString tunnelHost;
  QFile file;
  qint64 total = 0;
  qint64 sent = 0;
  bool repeat = false;  // the body is reply.body repeated to `total` bytes (Fault::size)
  QElapsedTimer clock;
  bool pumpQueued = false;
  int resetWaits = 0;
};

}  // namespace svc
