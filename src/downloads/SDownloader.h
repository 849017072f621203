#pragma once

#include <QFile>
#include <QString>
#include <QThread>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;

// The download list's worker: fetches one listed file at a time into the cache file playback
// reads, resuming where the file ends, on a thread of its own (the object lives in the thread
// it represents). Every report names the row it is about, so a report that arrives after the
// list moved on is recognised. Only the part of the file asked for is written (RangeAnswer): an
// answer refused keeps the row and is asked again after waits that grow to minutes, and a file
// is complete only when it is a whole kivo file (KivoCheck).
class SDownloader : public QThread {
  Q_OBJECT

public:
  // Result codes beside -1 (stopped or ended short), 0 (progress only) and reply statuses.
  // Refused is no result: it comes while the transfer goes on, when an answer was not the
  // part of the file asked for and the worker waits before it asks again. Unreached neither:
  // no host answered at all, and the worker waits for the network (sub: 1 when this machine
  // has no way out, 0 when the service did not answer).
  enum Code { Space = 1, Open = 2, Write = 3, Nowhere = 4, Refused = 5, Unreached = 6, Size = 15 };
  // Sizes the cache cannot address, as playback refuses them.
  static constexpr qint64 Largest = 0x7FFFFFFF;

  // Starts the thread; every report comes by Report.
  SDownloader();
  // Stops the transfer and ends the thread.
  ~SDownloader() override;

  // Worker thread, queued by the list after it set busy and running. address has %1 for the
  // scheme suffix and %2 for the host number; path is the local file.
  void Start(int id, const QString& address, const QString& path, qint64 size);
  // Worker thread: one request; format is the query's f.
  void Download(int format, int host, int attempt);
  // GUI thread: ends the transfer; with wait, returns once the worker is idle.
  void Stop(bool wait);

  // Set by the GUI thread before it queues Start and cleared by the worker before its final
  // report is posted.
  std::atomic<bool> busy{false};
  // Cleared by Stop; the worker goes on only while it is set.
  std::atomic<bool> running{false};
  // 100 ms steps waited before a retry (set before the first Start); after refused answers the
  // wait doubles with each, up to RefusedMost steps.
  int steps = 150;
  static constexpr int RefusedMost = 6000;

signals:
  // Worker thread: progress is the fraction of the file present; code 0 means progress only.
  void Report(int id, double progress, int code, int sub);

protected:
  void run() override;

private:
  void ReadyRead(QNetworkReply* r);
  void Finished(QNetworkReply* r, int format, int host, int attempt);
  // Waits before a retry (n steps, or `steps`); false when a stop came meanwhile.
  bool Wait(int n = -1);
  // Ends the reply in flight as an answer that is not the part asked for.
  void Refuse(QNetworkReply* r);
  // Closes the file, clears busy, then reports.
  void Idle(double progress, int code, int sub);
  double Progress() const;

  QNetworkAccessManager* nam = nullptr;
  QNetworkReply* reply = nullptr;
  QFile file;
  QByteArray chunk;
  QString address;
  int id = 0;
  qint64 total = 0;
  int result = -1;
  int fileError = 0;
  // Bounds on loops that a service could otherwise keep going without a pause: redirects in a
  // row, restarts after status 400, and answers that added nothing.
  int redirects = 0;
  int restarts = 0;
  qint64 added = 0;
  // The request in flight: the offset it asked from, whether its headers and start were judged
  // to be the part asked for, and whether it was refused.
  qint64 asked = 0;
  bool judged = false;
  bool refused = false;
  // Answers refused in a row for the row `refusedRow`; each doubles the wait.
  int refusals = 0;
  int refusedRow = 0;
};
