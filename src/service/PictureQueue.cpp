#include "service/PictureQueue.h"

#include "service/PictureAnswer.h"
#include "service/ReplyBound.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <memory>

PictureQueue::PictureQueue(QNetworkAccessManager* nam, qint64 limit, QObject* parent)
    : QObject(parent), nam(nam), limit(limit) {}

void PictureQueue::Add(const QString& path, const QUrl& address, std::function<void()> then,
                       bool first) {
  Job job{path, address, std::move(then)};
  if (first)
    waiting.prepend(std::move(job));
  else
    waiting.append(std::move(job));
  Next();
}

void PictureQueue::Clear() {
  waiting.clear();
}

void PictureQueue::Next() {
  while (asked < kInFlight && !waiting.isEmpty()) {
    const Job job = waiting.takeFirst();
    // Named twice, or landed since it was queued: a picture that is there is never asked for.
    if (QFile::exists(job.path)) {
      if (job.then) job.then();
      continue;
    }
    Fetch(job);
  }
}

void PictureQueue::Fetch(const Job& job) {
  ++asked;
  QNetworkReply* reply = nam->get(QNetworkRequest(job.address));
  ReplyBound* bound = ReplyBound::On(reply, limit);
  // Opened with the answer's head and gone with the reply, uncommitted unless all went well.
  auto file = std::make_shared<QSaveFile*>(nullptr);
  // A redirect or a page is refused before its body comes; a picture's place is opened only
  // now. A place that cannot be opened (no descriptor, no room) ends the answer unsaved.
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, file, path = job.path] {
    if (*file || reply->isFinished()) return;
    if (!PictureAnswer::Typed(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              reply->rawHeader("Content-Type"))) {
      reply->abort();
      return;
    }
    auto* f = new QSaveFile(path, reply);
    if (!f->open(QIODevice::WriteOnly)) {
      delete f;
      reply->abort();
      return;
    }
    *file = f;
  });
  auto head = std::make_shared<QByteArray>();
  // A short write (a full disk) reports fewer bytes, not an error: it must spoil the commit.
  bound->Sink([file, head](const QByteArray& piece) {
    if (head->size() < PictureAnswer::kHead)
      head->append(piece.left(PictureAnswer::kHead - head->size()));
    QSaveFile* f = *file;
    if (!f || f->write(piece) != piece.size()) {
      if (f) f->cancelWriting();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound, file, head, then = job.then] {
    QSaveFile* f = *file;
    const bool picture =
        f && reply->error() == QNetworkReply::NoError && !bound->Refused() &&
        PictureAnswer::Taken(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->rawHeader("Content-Type"), *head);
    if (f && f->isOpen()) {
      // Cancelled, the commit removes what was written beside the picture's place.
      if (!picture) f->cancelWriting();
      f->commit();
      delete f;
    }
    *file = nullptr;
    --asked;
    if (then) then();
    Next();
  });
}
