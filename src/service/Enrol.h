#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class ReplyBound;

// Adds the courses of an enrolment code to the library: asks the service for the enrolment the
// code names and stores what it answers. One request at a time; a new one abandons the last.
// The answer is read as it comes, never past Enrolment::kMaxAnswer.
class Enrol : public QObject {
  Q_OBJECT

public:
  Enrol(QNetworkAccessManager* nam, QObject* parent);

  // A code of up to kMaxCode characters, spaces around it ignored.
  static constexpr int kMaxCode = 200;
  // Whether code can be sent at all: not empty, not too long, one line.
  static bool Valid(const QString& code);

  void Start(const QString& code, const QDir& location);
  bool Busy() const;

signals:
  // The request is over: error is empty when the courses are in the library, otherwise it says
  // in plain words why nothing was stored. The code itself is never part of it.
  void Done(const QString& error);

private:
  void Finished(QNetworkReply* r, ReplyBound* bound, const QDir& location);

  QNetworkAccessManager* nam;
  QPointer<QNetworkReply> reply;
};
