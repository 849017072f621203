#include "service/Uploads.h"

#include "app/Edition.h"
#include "app/Transaction.h"
#include "progress/Watched.h"
#include "service/ReplyBound.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

namespace {

// The platform number of this build, as in API's "p".
constexpr char kPlatform = 2;
// A watched-range record: its kind byte, the platform, lid, cid and the media (12 bytes each),
// then (start, end) pairs of big-endian 16-bit numbers.
constexpr char kRanges = char(110);
constexpr int kHead = 2 + 3 * 12;

// The part of a watched-range record that names its media in its course; empty for a record
// of another form, which is never merged.
QByteArray MediaKey(const QByteArray& record) {
  if (record.size() < kHead || record[0] != kRanges || (record.size() - kHead) % 4) return {};
  return record.left(kHead);
}

Watched::Ranges RangesOf(const QByteArray& record) {
  Watched::Ranges out;
  const char* at = record.constData();
  for (int i = kHead; i + 4 <= record.size(); i += 4)
    out.append({qFromBigEndian<qint16>(at + i), qFromBigEndian<qint16>(at + i + 2)});
  return out;
}

QByteArray WithRanges(const QByteArray& key, const Watched::Ranges& ranges) {
  QByteArray out = key;
  for (const auto& r : ranges) {
    char pair[4];
    qToBigEndian<qint16>(r.first, pair);
    qToBigEndian<qint16>(r.second, pair + 2);
    out.append(pair, 4);
  }
  return out;
}

}  // namespace

Uploads::Uploads(QNetworkAccessManager* n, QObject* parent) : QObject(parent), nam(n) {
  retry.setSingleShot(true);
  connect(&retry, &QTimer::timeout, this, &Uploads::Flush);
}

QByteArray Uploads::Record(int kind, const QByteArray& lid, const QByteArray& cid,
                           const QByteArray& body) {
  QByteArray record;
  record.reserve(2 + lid.size() + cid.size() + body.size());
  record.append(char(109 - kind)).append(kPlatform).append(lid).append(cid).append(body);
  return record;
}

bool Uploads::Accepted(QNetworkReply::NetworkError error, int status) {
  return error == QNetworkReply::NoError && status >= 200 && status <= 299;
}

void Uploads::Pauses(int f, int l) {
  first = pause = f;
  longest = l;
}

void Uploads::Queue(const QByteArray& record, bool storeOnly) {
  const int id = Store(record);
  // Also a record that could not be stored: accepted, it is not lost after all.
  if (!storeOnly) Send(id, record);
  Trim();
}

void Uploads::Post(int id, const QByteArray& record) {
  open.remove(id);
  if (flight.contains(id) || sent.contains(id)) return;
  Send(id, record);
  Trim();
}

void Uploads::Send(int id, const QByteArray& record) {
  if (id > 0) flight.insert(id);
  QNetworkRequest request{QUrl(API)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
  QNetworkReply* reply = nam->post(request, record);
  // Its body is never read: held to a bound, so that Qt does not keep whatever comes.
  ReplyBound* bound = ReplyBound::On(reply, ReplyBound::kBare);
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound, id, record] {
    const bool ok = !bound->Refused() &&
                    Accepted(reply->error(),
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    flight.remove(id);
    if (ok && id > 0) {
      sent.insert(id);
      Forget();
    } else if (!ok && id == 0) {
      // Neither stored nor accepted: one more try to keep it; a second failure is reported too.
      Store(record);
    }
    emit Answered(id, ok);
    if (!ok) {
      Failed();
    } else if (retry.isActive()) {
      // The service is back: what waits for the retry goes now.
      pause = first;
      retry.stop();
      Flush();
    } else {
      pause = first;
      Next();
    }
  });
}

void Uploads::Forget() {
  QSqlQuery q;
  q.prepare("DELETE FROM uploads WHERE id = ?");
  for (auto it = sent.begin(); it != sent.end();) {
    q.addBindValue(*it);
    if (!q.exec()) {
      emit DbError(q.lastError());
      return;
    }
    it = sent.erase(it);
  }
}

void Uploads::Flush() {
  retry.stop();
  Forget();
  Trim();
  QSqlQuery q;
  if (!q.exec("SELECT id FROM uploads ORDER BY id")) {
    emit DbError(q.lastError());
    return;
  }
  const QSet<int> queued(waiting.begin(), waiting.end());
  while (q.next()) {
    const int id = q.value(0).toInt();
    if (!flight.contains(id) && !open.contains(id) && !sent.contains(id) && !queued.contains(id))
      waiting.append(id);
  }
  Next();
}

void Uploads::Next() {
  QSqlQuery q;
  q.prepare("SELECT body FROM uploads WHERE id = ?");
  while (flight.size() < Batch && !waiting.isEmpty()) {
    const int id = waiting.takeFirst();
    if (flight.contains(id) || open.contains(id) || sent.contains(id)) continue;
    q.addBindValue(id);
    if (!q.exec()) {
      emit DbError(q.lastError());
      Failed();
      return;
    }
    // A row merged into another or dropped since the round began is gone.
    if (q.next()) Send(id, q.value(0).toByteArray());
  }
}

void Uploads::Failed() {
  // The rest of the round would meet the same service: they wait for the retry with the row
  // that failed, and one round's failures grow the pause once.
  waiting.clear();
  if (retry.isActive()) return;
  retry.start(pause);
  pause = pause > longest / 2 ? longest : pause * 2;
}

int Uploads::Store(const QByteArray& record) {
  QSqlQuery q;
  q.prepare("INSERT INTO uploads (body) VALUES (?)");
  q.addBindValue(record);
  if (!q.exec()) {
    emit DbError(q.lastError());
    return 0;
  }
  return q.lastInsertId().toInt();
}

int Uploads::Keep(int id, const QByteArray& record) {
  if (id == 0) {
    id = Store(record);
    if (id) open.insert(id);
    return id;
  }
  QSqlQuery q;
  q.prepare("UPDATE uploads SET body = ? WHERE id = ?");
  q.addBindValue(record);
  q.addBindValue(id);
  if (!q.exec()) {
    emit DbError(q.lastError());
    return 0;
  }
  open.insert(id);
  return id;
}

void Uploads::Drop(int id) {
  open.remove(id);
  QSqlQuery q;
  q.prepare("DELETE FROM uploads WHERE id = ?");
  q.addBindValue(id);
  if (!q.exec()) emit DbError(q.lastError());
}

void Uploads::Trim() {
  QSqlQuery q;
  if (!q.exec("SELECT count(*) FROM uploads WHERE substr(body, 1, 1) = x'6e'") || !q.next() ||
      q.value(0).toInt() <= Bound)
    return;
  int count = q.value(0).toInt();
  // Rows in flight, still growing or accepted already are left alone: each of them is sent once
  // as it stands.
  struct Row {
    int id;
    QByteArray body;
  };
  QList<Row> rows;
  if (!q.exec("SELECT id, body FROM uploads WHERE substr(body, 1, 1) = x'6e' ORDER BY id")) {
    emit DbError(q.lastError());
    return;
  }
  while (q.next()) {
    const int id = q.value(0).toInt();
    if (!flight.contains(id) && !open.contains(id) && !sent.contains(id))
      rows.append({id, q.value(1).toByteArray()});
  }

  Transaction t;
  QSqlQuery update, drop;
  update.prepare("UPDATE uploads SET body = ? WHERE id = ?");
  drop.prepare("DELETE FROM uploads WHERE id = ?");
  const auto remove = [&drop, &count](int id) {
    drop.addBindValue(id);
    --count;
    return drop.exec();
  };
  const auto fail = [this, &t](const QSqlQuery& step) {
    t.Fail(step.lastError());
    emit DbError(t.Error());
  };
  // First the rows of one media become one, in the oldest of them: the union of what was
  // watched, which the record's form holds as it is.
  QHash<QByteArray, int> first;
  QList<Row> kept;
  for (const Row& row : rows) {
    const QByteArray key = MediaKey(row.body);
    const auto at = key.isEmpty() ? first.end() : first.find(key);
    if (at == first.end()) {
      if (!key.isEmpty()) first.insert(key, kept.size());
      kept.append(row);
      continue;
    }
    Row& into = kept[at.value()];
    into.body = WithRanges(key, Watched::Merge(RangesOf(into.body), RangesOf(row.body)));
    update.addBindValue(into.body);
    update.addBindValue(into.id);
    if (!update.exec()) return fail(update);
    if (!remove(row.id)) return fail(drop);
  }
  // Then, when that is not enough, the oldest go.
  for (int i = 0; count > Bound && i < kept.size(); ++i)
    if (!remove(kept[i].id)) return fail(drop);
  if (!t.Commit()) emit DbError(t.Error());
}
