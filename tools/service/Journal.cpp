/*
 * Keeps requests and uploads in memory and, while the matching file is open, appends each entry to
 * it as a line of JSON. The Add overloads build the object, Line turns it into text and Append
 * writes it. One mutex covers both lists and both files, so entries added from different threads
 * don't interleave.
 */
#include "Journal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace svc {

namespace {

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex());
}

QByteArray Line(const QJsonObject& object) {
  // Compact output has no line breaks of its own, so the newline ends exactly one entry.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void Append(QFile& file, const QByteArray& line) {
  if (!file.isOpen()) return;
  file.write(line);
  file.flush();
}

bool Open(QFile& file, const QString& path) {
  // The name of an open file can't be changed, so the old one is closed first. If the open then
  // fails, later entries are kept in memory alone.
  file.close();
  file.setFileName(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

}  // namespace

void Journal::Add(const Request& request) {
  QMutexLocker guard(&lock);
  requests.append(request);
  if (!logFile.isOpen()) return;
  // Name and value pairs in an array, not object keys, keep repeated headers and their order.
  QJsonArray headers;
  for (const auto& header : request.headers)
    headers.append(
        QJsonArray{QString::fromLatin1(header.first), QString::fromLatin1(header.second)});
  QJsonObject line{{"method", request.method},
                   {"host", request.host},
                   {"path", request.path},
                   {"query", request.query},
                   {"secure", request.secure},
                   {"status", request.status},
                   {"headers", headers},
                   {"body", QString::fromLatin1(request.body.toBase64())}};
  if (!request.fault.isEmpty()) line["fault"] = request.fault;
  Append(logFile, Line(line));
}

void Journal::Add(const Upload& upload) {
  QMutexLocker guard(&lock);
  uploads.append(upload);
  if (!uploadFile.isOpen()) return;
  QJsonObject object{{"kind", upload.kind},
                     {"lid", Hex(upload.lid)},
                     {"cid", Hex(upload.cid)},
                     {"id", Hex(upload.id)},
                     {"record", QString::fromLatin1(upload.record.toBase64())}};
  if (upload.kind == 110) {
    QJsonArray ranges;
    // A range of 0 to 12 is written as [0,12], which is the first 60 seconds.
    for (const auto& range : upload.ranges) ranges.append(QJsonArray{range.first, range.second});
    object["ranges"] = ranges;
  } else {
    QJsonArray answers;
    for (const auto& answer : upload.answers)
      answers.append(QJsonArray{Hex(answer.first), answer.second});
    object["correct"] = upload.correct;
    object["answers"] = answers;
  }
  Append(uploadFile, Line(object));
}

QList<Request> Journal::Requests() const {
  // The caller gets a copy taken under the lock and can walk it while other threads add entries.
  QMutexLocker guard(&lock);
  return requests;
}

QList<Upload> Journal::Uploads() const {
  QMutexLocker guard(&lock);
  return uploads;
}

void Journal::Clear() {
  // The files stay open and keep what was written.
  QMutexLocker guard(&lock);
  requests.clear();
  uploads.clear();
}

bool Journal::SetLogFile(const QString& path) {
  QMutexLocker guard(&lock);
  return Open(logFile, path);
}

bool Journal::SetUploadFile(const QString& path) {
  QMutexLocker guard(&lock);
  return Open(uploadFile, path);
}

}  // namespace svc
