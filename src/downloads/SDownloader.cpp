#include "SDownloader.h"

#include "playback/Downloader.h"
#include "playback/KivoCheck.h"
#include "playback/RangeAnswer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStorageInfo>

namespace {

constexpr qint64 kMiB = 1048576;
// The reused buffer answers are drained through; the network thread buffers at most four.
constexpr int kChunk = 256 * 1024;
// Redirects followed one after another before the worker waits as after a failure.
constexpr int kRedirects = 10;
// Restarts from the beginning after status 400 within one transfer.
constexpr int kRestarts = 1;

}  // namespace

SDownloader::SDownloader() {
  moveToThread(this);
  start();
}

SDownloader::~SDownloader() {
  Stop(true);
  quit();
  wait();
}

void SDownloader::run() {
  nam = new QNetworkAccessManager;
  nam->setAutoDeleteReplies(true);
  nam->setTransferTimeout(30000);
  exec();
  delete nam;
  nam = nullptr;
}

void SDownloader::Stop(bool wait) {
  running = false;
  QMetaObject::invokeMethod(
      this, [this] { if (reply) reply->abort(); }, Qt::QueuedConnection);
  while (wait && busy) QThread::msleep(10);
}

double SDownloader::Progress() const {
  return total > 0 ? double(file.pos()) / double(total) : 0;
}

void SDownloader::Idle(double progress, int code, int sub) {
  file.close();
  busy = false;
  emit Report(id, progress, code, sub);
}

void SDownloader::Start(int row, const QString& a, const QString& path, qint64 size) {
  id = row;
  result = -1;
  address = a;
  redirects = restarts = 0;
  if (row != refusedRow) refusals = 0;
  total = size;
  // Refused before the file is made: the cache cannot address it, so it is never fetched.
  if (total > Largest) {
    Idle(0, Size, int(total / kMiB));
    return;
  }
  file.setFileName(path);
  // Unbuffered: a full disk must show in the write of the chunk, not in a later flush.
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    Idle(0, Open, int(file.error()));
    return;
  }
  qint64 present = file.size();
  // A file at or past its size that does not read as the whole media was filled by answers
  // that were not the file: it is fetched again from the start.
  if (present >= total) {
    if (present == total && KivoCheck::Whole(path, total)) {
      Idle(1.0, 0, 0);
      return;
    }
    if (!file.resize(0)) {
      const int error = int(file.error());
      Idle(0, Write, error);
      return;
    }
    present = 0;
  }
  if (!file.seek(present)) {
    const int error = int(file.error());
    Idle(Progress(), Open, error);
    return;
  }
  const QStorageInfo volume(path);
  if (volume.isValid() && volume.bytesAvailable() < total - present) {
    Idle(Progress(), Space, 0);
    return;
  }
  emit Report(id, Progress(), 0, 0);
  Download(3, 0, 0);
}

void SDownloader::Download(int format, int host, int attempt) {
  if (!running) {
    Idle(Progress(), result, 0);
    return;
  }
  const QString url = QString(address).arg(attempt % 2 ? "s" : "").arg(host) +
                      QString("?r=%1&f=%2&v=%3&bytes=%4")
                          .arg(attempt)
                          .arg(format)
                          .arg(33)
                          .arg(file.pos());
  added = 0;
  asked = file.pos();
  judged = refused = false;
  QNetworkReply* r = nam->get(QNetworkRequest(QUrl(url)));
  reply = r;
  // Without a bound the network thread runs ahead of the disk and its buffer grows by fresh
  // memory, whose page faults then cost more than the copying (most of all in virtual
  // machines); a full buffer stops reading the socket until ready-read drains it.
  r->setReadBufferSize(kChunk * 4);
  connect(r, &QNetworkReply::readyRead, this, [this, r] { ReadyRead(r); });
  connect(r, &QNetworkReply::finished, this,
          [this, r, format, host, attempt] { Finished(r, format, host, attempt); });
}

void SDownloader::Refuse(QNetworkReply* r) {
  refused = true;
  r->abort();
}

void SDownloader::ReadyRead(QNetworkReply* r) {
  if (!running || refused || r->error() != QNetworkReply::NoError) return;
  if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 299) return;
  if (!judged) {
    const RangeAnswer::Verdict v = RangeAnswer(asked, total).Judge(r, false);
    if (v == RangeAnswer::Wait) return;
    if (v != RangeAnswer::Take) {
      Refuse(r);
      return;
    }
    judged = true;
  }
  if (chunk.isEmpty()) chunk.resize(kChunk);
  bool any = false;
  for (;;) {
    const qint64 got = r->read(chunk.data(), chunk.size());
    if (got <= 0) break;
    // More than the file lacks: the answer was not the rest of this file after all, and what
    // it wrote goes with it.
    if (file.pos() + got > total) {
      if (!file.resize(asked) || !file.seek(asked)) {
        result = Write;
        fileError = int(file.error());
        r->abort();
        return;
      }
      Refuse(r);
      return;
    }
    any = true;
    // A short write says nothing of why; writing on until the write fails names the error.
    qint64 done = 0;
    while (done < got) {
      const qint64 n = file.write(chunk.constData() + done, got - done);
      if (n <= 0) break;
      done += n;
    }
    added += done;
    if (done < got) {
      result = Write;
      fileError = int(file.error());
      r->abort();
      return;
    }
  }
  if (!any) return;
  redirects = 0;
  emit Report(id, Progress(), 0, 0);
}

bool SDownloader::Wait(int n) {
  if (n < 0) n = steps;
  for (int i = 0; i < n && running; ++i) QThread::msleep(100);
  return running;
}

void SDownloader::Finished(QNetworkReply* r, int format, int host, int attempt) {
  if (reply == r) reply = nullptr;
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool failed = r->error() != QNetworkReply::NoError || status >= 300;
  // An answer that ended before its headers and start could be judged (an empty body, or fewer
  // bytes than a kivo file's start) is judged now.
  if (!failed && !judged && !refused) {
    refused = RangeAnswer(asked, total).Judge(r, true) != RangeAnswer::Take;
  }
  // A file that reached its size but does not read as kivo was pieced from answers that were
  // not the file: emptied, and fetched again after the wait of a refused answer.
  if (!failed && !refused && running && file.pos() >= total &&
      !KivoCheck::Whole(file.fileName(), total)) {
    if (file.resize(0) && file.seek(0)) {
      refused = true;
    } else {
      result = Write;
      fileError = int(file.error());
    }
  }
  // Bytes kept end a run of refused answers; a body refused part way kept none.
  if (!refused && added > 0) refusals = 0;
  if (refused && running && result != Write) {
    // Asked again on the same host as after a network failure, after a wait that doubles with
    // every refused answer in a row.
    refusedRow = id;
    ++refusals;
    emit Report(id, Progress(), Refused, 0);
    if (Wait(int(qMin<qint64>(qint64(steps) << qMin(refusals - 1, 20), RefusedMost)))) {
      Download(format, host, attempt + 1);
      return;
    }
  } else if (failed && running && result != Write) {
    if (status >= 300 && status <= 399) {
      // A host that keeps sending the request elsewhere is waited for like a failing one.
      if (++redirects <= kRedirects || Wait()) {
        Download(format, status - 300, 0);
        return;
      }
    } else if (status < 300) {
      if (status == 0) emit Report(id, Progress(), Unreached, Downloader::Local(r->error()) ? 1 : 0);
      if (Wait()) {
        Download(format, host, attempt + 1);
        return;
      }
    } else if (status == 400) {
      if (restarts++ < kRestarts && file.resize(0) && file.seek(0)) {
        Download(0, 0, 0);
        return;
      }
      result = 400;
    } else {
      result = status;
    }
  } else if (!failed && running && added == 0 && file.pos() < total) {
    // An answer that brought nothing would be asked again at once, and again: wait first.
    if (Wait()) {
      Download(format, host, attempt + 1);
      return;
    }
  }
  const int sub = result == Write ? fileError : int(file.error());
  Idle(Progress(), result, result > 0 && result <= Write ? sub : 0);
}
