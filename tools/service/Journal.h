#pragma once

#include "Request.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QVector>

namespace svc {

// An event record the player posted (request kinds 110 and 111), taken apart.
struct Upload {
  int kind = 0;                             // 110 watched ranges, 111 exam result
  QByteArray lid, cid;                      // 12 bytes each
  QByteArray id;                            // the media or exam, 12 bytes
  QVector<QPair<int, int>> ranges;          // 110: start and end in 5-second units
  int correct = 0;                          // 111: number of correct answers
  QVector<QPair<QByteArray, int>> answers;  // 111: question id and chosen option
  QByteArray record;                        // the whole body as posted
};

// The request log and the accepted uploads. Thread-safe; when a file is set, every entry is
// also appended to it as one JSON line and flushed at once.
class Journal {
public:
  void Add(const Request& request);
  void Add(const Upload& upload);
  QList<Request> Requests() const;
  QList<Upload> Uploads() const;
  void Clear();
  bool SetLogFile(const QString& path);
  bool SetUploadFile(const QString& path);

private:
  mutable QMutex lock;
  QList<Request> requests;
  QList<Upload> uploads;
  QFile logFile, uploadFile;
};

}  // namespace svc
