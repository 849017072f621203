/*
 * Walks a course description and stops at the first thing the types or bounds do not allow. Check
 * tests the summary and then hands each entry to Item, which uses Common for the shared fields and
 * Child for what is nested below; the small helpers each test one key. The reason travels up as a
 * text in which empty means passed, so every caller has to return a non-empty one at once. Refused
 * puts that reason into the message for the user.
 */
#include "library/Limits.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Limits {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Limits", text);
}

// Each check returns the reason it fails, or an empty text.
using Why = QString;

bool Absent(const QJsonValue& v) {
  return v.isUndefined() || v.isNull();
}

Why Type(const QString& key) {
  return Tr("the field \"%1\" has the wrong type").arg(key);
}

Why Text(const QJsonObject& o, const QString& key, int max) {
  const QJsonValue v = o.value(key);
  if (Absent(v)) return {};
  if (!v.isString()) return Type(key);
  // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
  // as two.
  if (v.toString().size() > max)
    return Tr("the field \"%1\" is longer than %2 characters").arg(key).arg(max);
  return {};
}

Why Number(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  return Absent(v) || v.isDouble() ? Why() : Type(key);
}

Why Object(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  return Absent(v) || v.isObject() ? Why() : Type(key);
}

Why List(const QJsonObject& o, const QString& key, int max) {
  const QJsonValue v = o.value(key);
  if (Absent(v)) return {};
  if (!v.isArray()) return Type(key);
  if (v.toArray().size() > max)
    return Tr("the list \"%1\" has more than %2 entries").arg(key).arg(max);
  return {};
}

Why Id(const QJsonObject& o) {
  static const QRegularExpression hex("^[0-9a-fA-F]{24}$");
  const QJsonValue v = o.value("_id");
  if (Absent(v)) return {};
  if (!v.isString() || !hex.match(v.toString()).hasMatch())
    return Tr("an identifier is not 24 hexadecimal digits");
  return {};
}

// Every element of the list is a text of at most max characters.
Why Texts(const QJsonObject& o, const QString& key, int count, int max) {
  // List runs first, so the loop below meets an array of at most count elements, or an empty one
  // when the key is absent.
  if (Why w = List(o, key, count); !w.isEmpty()) return w;
  for (const QJsonValue& v : o.value(key).toArray()) {
    if (!v.isString()) return Type(key);
    if (v.toString().size() > max)
      return Tr("the field \"%1\" is longer than %2 characters").arg(key).arg(max);
  }
  return {};
}

// Every element of the list is a number.
Why Numbers(const QJsonObject& o, const QString& key, int count) {
  if (Why w = List(o, key, count); !w.isEmpty()) return w;
  for (const QJsonValue& v : o.value(key).toArray())
    if (!v.isDouble()) return Type(key);
  return {};
}

// Arrays and objects below v, v itself counted; stops as soon as the bound is passed, so that
// a hostile nesting costs no more than the bound.
bool Deep(const QJsonValue& v, int left) {
  if (!v.isArray() && !v.isObject()) return false;
  // left is how many containers may still be entered. Plain values have returned already, so only
  // a further array or object fails here: with left at 1, [5] passes and [[5]] does not.
  if (left == 0) return true;
  if (v.isArray()) {
    for (const QJsonValue& c : v.toArray())
      if (Deep(c, left - 1)) return true;
  } else {
    for (const QJsonValue& c : v.toObject())
      if (Deep(c, left - 1)) return true;
  }
  return false;
}

// What every element of an item list and of an item's "items" may carry.
Why Common(const QJsonObject& o) {
  // The braced list is built in full before the loop looks at it. All the checks run, and their
  // order only decides which reason is reported.
  for (Why w : {Id(o), Text(o, "name", kName), Text(o, "desc", kDesc), Text(o, "img", kName),
                Texts(o, "imgs", kImages, kName), Number(o, "time"), Number(o, "stat")})
    if (!w.isEmpty()) return w;
  return {};
}

// A chapter, a question, or anything nested below one: its own "items" in turn.
Why Child(const QJsonValue& v) {
  if (!v.isObject()) return Type("items");
  const QJsonObject o = v.toObject();
  for (Why w : {Common(o), Texts(o, "opts", kOptions, kDesc), List(o, "items", kChildren)})
    if (!w.isEmpty()) return w;
  // The recursion needs no counter of its own because Item has measured the depth before calling
  // Child. Objects and "items" arrays alternate, so with 12 levels the children can stand at
  // levels 3, 5, 7, 9 and 11, five generations at most.
  for (const QJsonValue& c : o.value("items").toArray())
    if (Why w = Child(c); !w.isEmpty()) return w;
  return {};
}

Why Item(const QJsonValue& v) {
  if (!v.isObject()) return Type("data");
  if (Deep(v, kDepth)) return Tr("it is nested more than %1 levels deep").arg(kDepth);
  const QJsonObject o = v.toObject();
  // The 2 is an upper bound only: an empty "cdn" passes here, and Format::Visible hides a media
  // that has one.
  for (Why w : {Text(o, "type", kName), Common(o), Text(o, "text", kText),
                Numbers(o, "size", 2), Numbers(o, "cdn", 2), Object(o, "exam"),
                List(o, "items", kChildren)})
    if (!w.isEmpty()) return w;
  // An absent exam becomes an empty object whose keys are all absent, which passes. A value of the
  // wrong type cannot slip through that way, since Object has refused it above.
  const QJsonObject exam = o.value("exam").toObject();
  for (const char* key : {"mark", "time", "wait", "preq", "online"})
    if (Why w = Number(exam, key); !w.isEmpty()) return w;
  for (const QJsonValue& c : o.value("items").toArray())
    if (Why w = Child(c); !w.isEmpty()) return w;
  return {};
}

}  // namespace

QString Check(const QJsonObject& info, const QJsonArray& items) {
  if (Deep(info, kDepth)) return Tr("it is nested more than %1 levels deep").arg(kDepth);
  for (Why w : {Text(info, "name", kName), Text(info, "desc", kDesc), Text(info, "img", kName)})
    if (!w.isEmpty()) return w;
  if (items.size() > kItems) return Tr("it has more than %1 items").arg(kItems);
  int segments = 0;
  for (const QJsonValue& v : items) {
    if (Why w = Item(v); !w.isEmpty()) return w;
    // The count rises only for a segment, hidden ones included: the 1000th still passes and the
    // 1001st is refused.
    if (v.toObject().value("type") == QLatin1String("seg") && ++segments > kSegments)
      return Tr("it has more than %1 segments").arg(kSegments);
  }
  return {};
}

QString Refused(const QString& why) {
  return Tr("The service sent a description of this course that the player cannot take (%1). "
            "The course was not changed.")
      .arg(why);
}

}  // namespace Limits
