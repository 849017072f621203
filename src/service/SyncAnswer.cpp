#include "service/SyncAnswer.h"

#include "library/Limits.h"

#include <QCoreApplication>
#include <QJsonDocument>

SyncAnswer SyncAnswer::Parse(const QByteArray& body) {
  SyncAnswer a;
  if (body.size() > Limits::kAnswer) {
    a.why = Large();
    return a;
  }
  const QJsonObject answer = QJsonDocument::fromJson(body).object();
  const QJsonObject crs = answer.value("crs").toObject();
  // A course without both parts would replace the stored one with an empty one, and its stamp
  // would keep the service from sending it again: such an answer brings nothing new.
  if (!crs.value("info").isObject() || !crs.value("data").isArray()) return a;
  const QJsonValue sec = answer.value("sec");
  QString why;
  if (!sec.isUndefined() && !sec.isNull() && !sec.isString())
    why = QCoreApplication::translate("Limits", "the field \"%1\" has the wrong type").arg("sec");
  else
    why = Limits::Check(crs.value("info").toObject(), crs.value("data").toArray());
  if (!why.isEmpty()) {
    a.why = Limits::Refused(why);
    return a;
  }
  a.fresh = true;
  a.info = crs.value("info").toObject();
  a.data = crs.value("data").toArray();
  a.stamp = Stamp(sec.toString());
  return a;
}

QString SyncAnswer::Large() {
  return Limits::Refused(
      QCoreApplication::translate("Limits", "it is larger than %1 MB").arg(Limits::kAnswer >> 20));
}

long long SyncAnswer::Stamp(const QString& sec) {
  // 16 hex digits parsed as a signed number: 2^63 and more do not fit and give 0.
  return QByteArray::fromBase64(sec.toLatin1()).left(8).toHex().toLongLong(nullptr, 16);
}
