#pragma once

#include <mutex>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <vector>

class Decoder;
class QFile;
class QNetworkAccessManager;

// Appends the missing tail of a media file to its cache file, range by range, from a shuffled
// list of numbered download hosts. Lives in a thread of its own; the decoder thread starts and
// stops it and reads what it wrote under `lock`. Only the part asked for is written
// (RangeAnswer); an answer refused is retried after pauses that grow to minutes, and a file is
// complete only when it is a whole kivo file (KivoCheck).
class Downloader : public QObject {
  Q_OBJECT

public:
  Downloader(Decoder* decoder, QFile* file);

  // The request URL for host number `host`, remote path, offset and attempt number.
  static QUrl Url(int host, const QString& remote, qint64 bytes, int attempt);

  // Course synchronisation sets the base path of the opened course:
  // "." + content domain + "/" + lid + "/" + md5(key) + "/" + cid + "/", all lower-case hex.
  void Base(const QString& path);
  // Decoder thread: starts fetching what the cache file lacks of `size` bytes; raises EX 14
  // when the volume lacks the room and 15 for a size the cache cannot address. A file of the
  // full size that is no whole kivo file is emptied and fetched again, when a base path says
  // where from; without one it is left as it is.
  void Start(const QString& name, qint64 size, int mask);
  // Decoder thread: ends the download and waits until it has ended.
  void Halt();
  // The text shown while the reader waits (empty unless downloads keep failing).
  QString Status() const;
  // Any thread: ends the pause before the next request, so that it is sent now.
  void Retry();
  // A reply that failed without an answer because this machine has no way out (no name
  // resolved, no network, no proxy to use), rather than because the service's hosts did not
  // answer.
  static bool Local(QNetworkReply::NetworkError e);

  // Downloader thread.
  void Init();
  void Download();
  void Stop();

  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> error{0};
  std::atomic<qint64> downloaded{0};
  std::atomic<int> attempts{0};
  // Every host of the media failed with a network error (no answer at all) since the last
  // answer; the retries go on underneath, and any answer clears it.
  std::atomic<bool> offline{false};
  // Set by Retry, cleared by the next request: cuts the pause short.
  std::atomic<bool> hurry{false};
  // Serialises every seek+read and seek+write on the shared cache file.
  std::mutex lock;

private:
  void ReadyRead(QNetworkReply* r);
  void Finished(QNetworkReply* r, int index, int count, const QString& host);
  void Next();
  void SetStatus(const QString& text);
  // Ends the reply in flight as an answer that is not the part asked for.
  void Refuse(QNetworkReply* r);
  // Empties the cache file; false (and error 13) when that fails.
  bool Empty();
  // Waits up to ms milliseconds, less after a stop or a Retry.
  void Pause(qint64 ms);
  // A reply that ended without any answer from the host at `index` of the host list, or one
  // that had an answer (index -1): the offline state follows.
  void Reached(int index, QNetworkReply::NetworkError error);

  std::vector<char> chunk;
  Decoder* decoder;
  QFile* file;
  QList<int> hosts;
  QString remote;
  qint64 size = 0;
  QNetworkAccessManager* nam = nullptr;
  QNetworkReply* reply = nullptr;
  // The reply in flight: the offset it asked from, whether its headers and start were judged to
  // be the part asked for, and whether it was refused.
  qint64 asked = 0;
  bool judged = false;
  bool refused = false;
  // Answers refused since the last one taken: each doubles the pause before the next request.
  int refusals = 0;
  // The indexes into `hosts` that failed with a network error since the last answer.
  QList<int> unreached;
  mutable std::mutex textLock;
  QString base;
  QString status;
};
