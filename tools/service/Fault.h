#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace svc {

class Chaos;

// How to spoil the answer to a request. Without `cut`, `reset` and `stall` act at once (no
// answer at all); with it they act once that many body bytes are out.
struct Fault {
  int status = 0;  // answer this status and `body` instead of the real answer
  QByteArray body;
  QByteArray type;   // with `status`: the answer's Content-Type; none when empty
  qint64 size = -1;  // with `status`: the body is `body` (or "x") repeated to this many bytes
  bool unsized = false;  // no Content-Length: the body ends when the connection closes
  int delay = 0;        // milliseconds before the answer starts
  qint64 throttle = 0;  // body bytes per second; 0 = as fast as possible
  qint64 cut = -1;      // body bytes sent before the connection ends; -1 = the whole body
  bool reset = false;   // end with a connection reset instead of an orderly close
  bool stall = false;   // send nothing more and keep the connection open
  int times = -1;       // how many matching requests it spoils; -1 = every one
  // Pattern the query must match as well, e.g. "r=*" for the download list's media requests
  // and "bytes=*" for playback's (their first query items differ).
  QString query = "*";
  // Headers of the answer, each replacing one of the same name ("Content-Type", "text/html").
  QList<QPair<QByteArray, QByteArray>> headers;
  bool whole = false;  // a media file from byte 0, whatever offset was asked for

  // What it does, in a few words for the request log ("cut 1000 reset", "status 500").
  QString Describe() const;
};

// Faults by host and path patterns ('*' matches any run of characters, host without case).
// Rules are tried in the order they were added; the first live match is used. The set-up of
// a CONNECT tunnel is matched as the path "CONNECT", and only by a rule with exactly that
// path, so that rules for paths never spend themselves on tunnels. A request that no rule
// spoils may still meet a random fault of the chaos, when one is set.
class FaultPlan {
public:
  FaultPlan();
  ~FaultPlan();

  void Add(const QString& host, const QString& path, const Fault& fault);
  void Clear();  // the rules; the chaos stays
  // Spoils about percent % of the requests with random faults drawn from seed; 0 ends it.
  void SetChaos(quint64 seed, int percent);
  std::optional<Fault> Take(const QString& host, const QString& path,
                            const QString& query = QString());

  static constexpr const char* Tunnel = "CONNECT";
  static bool Match(const QString& pattern, const QString& text);

private:
  struct Rule {
    QString host, path;
    Fault fault;
  };
  QMutex lock;
  QList<Rule> rules;
  std::unique_ptr<Chaos> chaos;
};

}  // namespace svc
