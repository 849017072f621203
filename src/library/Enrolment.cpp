/*
 * Builds the request for an enrolment code and turns the service's JSON answer into an Enrolment.
 * Parse is all or nothing: one bad field or course rejects the whole answer, and the caller gets a
 * reason in why. The small helpers check one field each and report failure by returning false.
 */
#include "library/Enrolment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Enrolment", text);
}

// Writes out only on success; 24 hex digits become 12 bytes, and upper and lower case give the
// same bytes.
bool Id(const QJsonValue& v, QByteArray* out) {
  static const QRegularExpression hex("^[0-9a-fA-F]{24}$");
  if (!v.isString() || !hex.match(v.toString()).hasMatch()) return false;
  *out = QByteArray::fromHex(v.toString().toLatin1());
  return true;
}

// An optional object: absent or null is empty; anything else must be an object.
bool Object(const QJsonObject& o, const QString& key, QJsonObject* out) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isObject()) return false;
  *out = v.toObject();
  return true;
}

// An optional text may be absent, but a null or a number in its place still fails. A required one
// must also hold more than white space. The limit counts QString's 16-bit units, not bytes.
bool Text(const QJsonObject& o, const QString& key, int max, bool required) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined() && !required) return true;
  return v.isString() && v.toString().size() <= max &&
         (!required || !v.toString().trimmed().isEmpty());
}

}  // namespace

// The explicit length fixes the prefix at two bytes; the code follows as UTF-8 without surrounding
// white space.
QByteArray Enrolment::Request(const QString& code) {
  return QByteArray("\x14\x02", 2) + code.trimmed().toUtf8();
}

std::optional<Enrolment> Enrolment::Parse(const QByteArray& answer, QString* why) {
  // Set before the first check so that every plain early return already carries a reason; success
  // clears it at the end.
  const QString unreadable = Tr("The service's answer could not be read.");
  *why = unreadable;
  // Checked before parsing, so an oversized answer costs no JSON work.
  if (answer.size() > kMaxAnswer) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();

  Enrolment e;
  const QJsonValue key = o.value("key");
  if (!Id(o.value("lid"), &e.lid) || !key.isString() || key.toString().isEmpty() ||
      key.toString().size() > kMaxKey || !Object(o, "user", &e.user) ||
      !Object(o, "info", &e.info) || !o.value("courses").isArray())
    return std::nullopt;
  e.key = key.toString().toUtf8();

  const QJsonArray courses = o.value("courses").toArray();
  if (courses.isEmpty()) {
    *why = Tr("This code holds no course.");
    return std::nullopt;
  }
  if (courses.size() > kMaxCourses) return std::nullopt;
  // Holds decoded ids, so the same cid written in another letter case still counts as a duplicate
  // and rejects the answer.
  QSet<QByteArray> seen;
  for (const QJsonValue& v : courses) {
    if (!v.isObject()) return std::nullopt;
    Course c;
    if (!Id(v.toObject().value("cid"), &c.cid) || seen.contains(c.cid)) return std::nullopt;
    seen.insert(c.cid);
    // A missing "info" passes Object as an empty object, but then fails here for want of the
    // required name.
    if (!Object(v.toObject(), "info", &c.info) || !Text(c.info, "name", kMaxName, true) ||
        !Text(c.info, "desc", kMaxDesc, false))
      return std::nullopt;
    e.courses << c;
  }
  why->clear();
  return e;
}
