#include "progress/Seen.h"

#include "library/Format.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The item list stored with a course; empty when there is none or it is not JSON.
QJsonArray Items(const QByteArray& lid, const QByteArray& cid) {
  QSqlQuery q;
  q.prepare("SELECT data FROM courses WHERE lid = ? AND cid = ?");
  q.addBindValue(lid);
  q.addBindValue(cid);
  if (!q.exec() || !q.next()) return {};
  return QJsonDocument::fromJson(q.value(0).toByteArray()).array();
}

// The stored ranges of id through q, prepared by Ranges(); none when there are none.
Watched::Ranges Read(QSqlQuery& q, const QByteArray& id) {
  q.bindValue(0, id);
  q.bindValue(1, Seen::Key);
  Watched::Ranges ranges;
  if (q.exec() && q.next()) Watched::Decode(q.value(0).toByteArray(), &ranges);
  q.finish();
  return ranges;
}

QSqlQuery Ranges() {
  QSqlQuery q;
  q.prepare("SELECT buf FROM metas WHERE id = ? AND key = ?");
  return q;
}

}  // namespace

Seen::Seen(QObject* parent) : QObject(parent) {}

Watched::Ranges Seen::Load(const QByteArray& id) {
  QSqlQuery q = Ranges();
  return Read(q, id);
}

bool Seen::Keep(const QByteArray& id, const Watched::Ranges& ranges, QSqlError* err) {
  QSqlQuery q;
  q.prepare("REPLACE INTO metas (id, key, buf) VALUES (?, ?, ?)");
  q.addBindValue(id);
  q.addBindValue(Key);
  q.addBindValue(Watched::Encode(Watched::Merge(Load(id), ranges)));
  if (q.exec()) return true;
  if (err) *err = q.lastError();
  return false;
}

QVector<Watched::Media> Seen::Media(const QJsonArray& items) {
  QVector<Watched::Media> media;
  for (const Format::Entry& e : Format::Layout(items)) {
    const QString type = e.item.value("type").toString();
    if (type != "vid" && type != "aud") continue;
    media.append({Format::Id(e.item.value("_id").toString()), Format::Seconds(e.item)});
  }
  return media;
}

QVector<QPair<Watched::Ranges, int>> Seen::Stored(const QVector<Watched::Media>& media) {
  QVector<QPair<Watched::Ranges, int>> out;
  out.reserve(media.size());
  // Prepared once: a course of a thousand media is read each time its list row is made.
  QSqlQuery q = Ranges();
  for (const Watched::Media& m : media) out.append({Read(q, m.id), m.seconds});
  return out;
}

double Seen::Course(const QByteArray& lid, const QByteArray& cid) {
  const QVector<Watched::Media> media = Media(Items(lid, cid));
  bool timed = false;
  for (const Watched::Media& m : media) timed = timed || Watched::Units(m.seconds) > 0;
  return timed ? Watched::Share(Stored(media)) : -1;
}

QSqlError Seen::Forget(const QByteArray& lid, const QByteArray& cid) {
  QSet<QByteArray> gone;
  for (const Watched::Media& m : Media(Items(lid, cid))) gone.insert(m.id);
  if (gone.isEmpty()) return {};
  // The same content may belong to a course of another enrolment, which still shows it.
  QSqlQuery others;
  others.prepare("SELECT data FROM courses WHERE NOT (lid = ? AND cid = ?)");
  others.addBindValue(lid);
  others.addBindValue(cid);
  if (!others.exec()) return others.lastError();
  while (others.next())
    for (const Watched::Media& m :
         Media(QJsonDocument::fromJson(others.value(0).toByteArray()).array()))
      gone.remove(m.id);
  QSqlQuery q;
  q.prepare("DELETE FROM metas WHERE id = ? AND key = ?");
  for (const QByteArray& id : gone) {
    q.addBindValue(id);
    q.addBindValue(Key);
    if (!q.exec()) return q.lastError();
  }
  return {};
}

void Seen::Stopped(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid) {
  emit Changed(lid, cid, mid);
}
