/*
 * Posts a code to the service and reports the outcome through Done. Start checks the code, sends
 * it and remembers the reply; Finished sorts out the failures, then parses the body and hands the
 * enrolment to the library. The remembered reply marks the current request, so the finish of an
 * older one is dropped.
 */
#include "service/Enrol.h"

#include "app/Edition.h"
#include "library/Enrolment.h"
#include "library/Library.h"
#include "service/ReplyBound.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Enrol::Enrol(QNetworkAccessManager* n, QObject* parent) : QObject(parent), nam(n) {}

bool Enrol::Valid(const QString& code) {
  const QString c = code.trimmed();
  if (c.isEmpty() || c.size() > kMaxCode) return false;
  for (const QChar ch : c)
    if (ch.category() == QChar::Other_Control) return false;
  return true;
}

void Enrol::Start(const QString& code, const QDir& location) {
  if (reply) {
    QNetworkReply* old = reply;
    // Cleared before the abort, which emits finished at once: Finished then sees a reply that is
    // not the current one and reports nothing.
    reply = nullptr;
    old->abort();
    old->deleteLater();
  }
  if (!Valid(code)) {
    emit Done(tr("Enter the code the course's site gave you."));
    return;
  }
  if (!nam) {
    emit Done(tr("The service could not be reached. Check the connection and try again."));
    return;
  }
  QNetworkRequest request{QUrl(API)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
  QNetworkReply* r = nam->post(request, Enrolment::Request(code));
  ReplyBound* bound = ReplyBound::On(r, Enrolment::kMaxAnswer);
  reply = r;
  connect(r, &QNetworkReply::finished, this,
          [this, r, bound, location] { Finished(r, bound, location); });
}

void Enrol::Finished(QNetworkReply* r, ReplyBound* bound, const QDir& location) {
  r->deleteLater();
  // Abandoned for a newer request.
  if (r != reply) return;
  // Cleared before any Done, so that a slot finds Busy() false and may call Start again.
  reply = nullptr;
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 404) {
    emit Done(tr("The service does not know this code. Check it and try again."));
    return;
  }
  if (status >= 300) {
    emit Done(tr("The service refused the code (error %1).").arg(status));
    return;
  }
  // A refused reply was aborted and so carries an error: tested after the connection check, it
  // would be reported as an unreachable service.
  if (bound->Refused()) {
    emit Done(tr("The service's answer is larger than %1 MB and was not read.")
                  .arg(Enrolment::kMaxAnswer >> 20));
    return;
  }
  if (r->error() != QNetworkReply::NoError || status == 0) {
    emit Done(tr("The service could not be reached. Check the connection and try again."));
    return;
  }
  const QByteArray answer = bound->Take();
  QString why;
  const std::optional<Enrolment> enrolment = Enrolment::Parse(answer, &why);
  if (!enrolment) {
    emit Done(why);
    return;
  }
  emit Done(Library::Add(*enrolment, location));
}

bool Enrol::Busy() const {
  return !reply.isNull();
}
