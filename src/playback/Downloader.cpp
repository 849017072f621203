#include "Downloader.h"

#include "playback/Decoder.h"
#include "playback/EX.h"
#include "playback/KivoCheck.h"
#include "playback/MediaItem.h"
#include "playback/RangeAnswer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QThread>

namespace {

constexpr qint64 kMiB = 1048576;
// Offsets travel as 32-bit signed numbers through the container and the read position.
constexpr qint64 kLargest = 0x7FFFFFFF;
constexpr int kChunk = 256 * 1024;
// The pause after the first refused answer and the most any later one waits: a network that
// answers with its own page is asked again after minutes, not hammered.
constexpr int kRefusedFirst = 200;
constexpr int kRefusedMost = 300000;

bool Success(int status) {
  return status >= 200 && status <= 299;
}

int HttpStatus(QNetworkReply* r) {
  return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

Downloader::Downloader(Decoder* d, QFile* f) : chunk(kChunk), decoder(d), file(f) {}

QUrl Downloader::Url(int host, const QString& remote, qint64 bytes, int attempt) {
  return QUrl(QString("http://dl%1%2?bytes=%3&r=%4&f=3&v=33")
                  .arg(host)
                  .arg(remote)
                  .arg(bytes)
                  .arg(attempt));
}

void Downloader::Base(const QString& path) {
  std::lock_guard<std::mutex> l(textLock);
  base = path;
}

QString Downloader::Status() const {
  std::lock_guard<std::mutex> l(textLock);
  return status;
}

void Downloader::SetStatus(const QString& text) {
  std::lock_guard<std::mutex> l(textLock);
  status = text;
}

void Downloader::Retry() {
  hurry = true;
}

void Downloader::Pause(qint64 ms) {
  for (qint64 waited = 0; waited < ms && !stopping && !hurry; waited += 100) QThread::msleep(100);
}

void Downloader::Reached(int index, QNetworkReply::NetworkError e) {
  if (index < 0) {
    unreached.clear();
    if (offline) SetStatus({});
    offline = false;
    return;
  }
  if (!unreached.contains(index)) unreached << index;
  if (unreached.size() < hosts.size()) return;
  SetStatus(Local(e) ? tr("You are offline") : tr("The course service cannot be reached"));
  offline = true;
}

bool Downloader::Local(QNetworkReply::NetworkError e) {
  return e == QNetworkReply::HostNotFoundError || e == QNetworkReply::UnknownNetworkError ||
         e == QNetworkReply::NetworkSessionFailedError ||
         e == QNetworkReply::TemporaryNetworkFailureError ||
         e == QNetworkReply::ProxyNotFoundError || e == QNetworkReply::ProxyConnectionRefusedError;
}

void Downloader::Init() {
  nam = new QNetworkAccessManager(this);
}

bool Downloader::Empty() {
  std::lock_guard<std::mutex> l(lock);
  downloaded = 0;
  if (file->resize(0)) return true;
  error = 13;
  return false;
}

void Downloader::Start(const QString& name, qint64 bytes, int mask) {
  error = 0;
  attempts = 0;
  refusals = 0;
  stopping = false;
  offline = false;
  hurry = false;
  unreached.clear();
  SetStatus({});
  if (bytes > kLargest) throw EX{15, int(bytes / kMiB), tr("File Size %1.").arg(bytes / kMiB)};
  size = bytes;
  downloaded = file->size();
  // A file at or past its size that does not read as the whole media was filled by answers
  // that were not the file: it plays nothing, so it is fetched again from the start.
  if (downloaded >= size) {
    if (downloaded == size && KivoCheck::Whole(file->fileName(), size)) return;
    // Without a course's address there is nowhere to fetch it from again (a file played where
    // it lies, as the media tool plays one through a link): it is left as it is, and the
    // reader says what is wrong with it.
    {
      std::lock_guard<std::mutex> l(textLock);
      if (base.isEmpty()) return;
    }
    if (!Empty()) throw EX{13, int(file->error()), {}};
  }
  qint64 missing = size - downloaded;

  // A volume the system does not describe (a chroot hides the mount table's paths) is not a
  // full one: the writes tell.
  const QStorageInfo volume(file->fileName());
  const qint64 free = volume.bytesAvailable();
  if (volume.isValid() && free - missing < 0)
    throw EX{14, int((missing - free) / kMiB), volume.displayName() + QChar(0x200E)};

  hosts.clear();
  for (int bit = 0; bit < 10; ++bit)
    if ((mask <= 0 ? 1 : mask) & (1 << bit)) hosts << bit;
  auto* random = QRandomGenerator::global();
  for (int i = hosts.size() - 1; i >= 1; --i)
    hosts.swapItemsAt(i, int(quint64(random->generate()) * quint64(i + 1) >> 32));
  {
    std::lock_guard<std::mutex> l(textLock);
    remote = base + MediaItem::File(name);
  }
  running = true;
  QMetaObject::invokeMethod(this, &Downloader::Download, Qt::QueuedConnection);
}

void Downloader::Halt() {
  stopping = true;
  QMetaObject::invokeMethod(this, &Downloader::Stop, Qt::QueuedConnection);
  while (running) QThread::msleep(100);
}

void Downloader::Stop() {
  if (reply) reply->abort();
}

void Downloader::Download() {
  if (stopping) {
    running = false;
    return;
  }
  if (hosts.isEmpty()) error = 580;
  if (error != 0) {
    running = false;
    return;
  }
  int k = attempts;
  int n = hosts.size();
  int host = 2 * hosts[k % n] + (k / n) % 2;
  attempts = k + 1;
  hurry = false;
  asked = downloaded;
  judged = refused = false;
  QNetworkRequest req(Url(host, remote, downloaded, k));
  req.setTransferTimeout(qMin(1000 * (1 + k / (2 * n)), 20000));
  QNetworkReply* r = nam->get(req);
  // Keeps the network thread's buffering (and its allocations) small; ready-read drains it.
  r->setReadBufferSize(kChunk * 4);
  reply = r;
  QString name = QString("http://dl%1").arg(host);
  connect(r, &QNetworkReply::readyRead, this, [this, r] { ReadyRead(r); });
  connect(r, &QNetworkReply::finished, this,
          [this, r, k, n, name] { Finished(r, k % n, n, name); });
}

void Downloader::Refuse(QNetworkReply* r) {
  refused = true;
  r->abort();
}

void Downloader::ReadyRead(QNetworkReply* r) {
  if (stopping) {
    r->abort();
    return;
  }
  // Only the bytes of a successful answer are the file's: a redirect's or an error's body
  // never reaches the cache.
  if (refused || r->error() != QNetworkReply::NoError || !Success(HttpStatus(r))) return;
  if (!judged) {
    const RangeAnswer::Verdict v = RangeAnswer(asked, size).Judge(r, false);
    if (v == RangeAnswer::Wait) return;
    if (v != RangeAnswer::Take) {
      Refuse(r);
      return;
    }
    judged = true;
  }
  // Drained through one reused buffer: large fresh allocations per chunk cost more in page
  // faults than the copying itself.
  const qint64 before = downloaded;
  bool failed = false;
  bool over = false;
  {
    std::lock_guard<std::mutex> l(lock);
    for (;;) {
      const qint64 n = r->read(chunk.data(), qint64(chunk.size()));
      if (n <= 0) break;
      // More than the file lacks: the answer was not the rest of this file after all, and
      // what it wrote goes with it.
      if (downloaded + n > size) {
        over = true;
        downloaded = asked;
        failed = !file->resize(asked);
        break;
      }
      if (!file->seek(downloaded) || file->write(chunk.data(), n) != n) {
        failed = true;
        break;
      }
      downloaded += n;
    }
  }
  if (failed) {
    stopping = true;
    error = 13;
    r->abort();
    return;
  }
  if (over) {
    Refuse(r);
    return;
  }
  if (downloaded != before) {
    unreached.clear();
    offline = false;
    SetStatus({});
    decoder->DlTimeEmit();
  }
}

void Downloader::Finished(QNetworkReply* r, int index, int count, const QString& host) {
  r->deleteLater();
  if (reply == r) reply = nullptr;
  const int status = HttpStatus(r);
  const bool ok = r->error() == QNetworkReply::NoError && Success(status);
  // An answer that ended before its headers and start could be judged (an empty body, or fewer
  // bytes than a kivo file's start) is judged now.
  if (ok && !judged && !refused) {
    refused = RangeAnswer(asked, size).Judge(r, true) != RangeAnswer::Take;
  }
  if (stopping) {
    running = false;
    return;
  }
  // Any status is an answer: the host was reached.
  if (status != 0) Reached(-1, QNetworkReply::NoError);
  // A file that reached its size but does not read as kivo was pieced from answers that were
  // not the file: emptied, and fetched again after the pause of a refused answer.
  if (!refused && ok && downloaded >= size) {
    if (KivoCheck::Whole(file->fileName(), size)) {
      running = false;
      return;
    }
    if (!Empty()) {
      running = false;
      return;
    }
    refused = true;
  }
  // Bytes kept end a run of refused answers; a body refused part way kept none.
  if (!refused && downloaded > asked) refusals = 0;
  if (refused) {
    // Refused answers wait longer than other failures, doubling up to minutes.
    ++refusals;
    SetStatus(tr("Download Refused %1.").arg(host));
    const qint64 pause =
        qMin<qint64>(qint64(kRefusedFirst) << qMin(refusals - 1, 20), kRefusedMost);
    Pause(pause);
    Next();
    return;
  }
  // An answer that ended cleanly but short (a server or proxy closing early) is retried from
  // where it stopped, as a failure below, instead of being taken for a complete file.
  if (status >= 300 && status <= 399) {
    if (index < hosts.size()) hosts.removeAt(index);
    Next();
    return;
  }
  if (status == 500) {
    std::unique_lock<std::mutex> l(lock);
    downloaded = 0;
    if (!file->resize(0)) {
      error = 13;
      running = false;
      return;
    }
    l.unlock();
    Next();
    return;
  }
  if (status >= 501) {
    error = status;
    running = false;
    return;
  }
  // Without a status no host answered: once every one has failed so, the learner is told.
  if (status == 0 && r->error() != QNetworkReply::NoError) Reached(index, r->error());
  int rounds = attempts / (2 * count);
  int m = qMin(rounds, 9);
  if (rounds >= 5 && !offline)
    SetStatus(tr("Error %1 while downloading from %2").arg(int(r->error())).arg(host));
  Pause(100 * (2 * m + 2));
  Next();
}

void Downloader::Next() {
  Download();
  if (error != 0) running = false;
}
