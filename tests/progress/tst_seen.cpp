// The store of watched ranges on a real SQLite file: merged across saves, what it makes of a
// blob it did not write, the course figure from a stored item list, and what deleting a course
// forgets.
#include "support/TestEnv.h"

#include "progress/Seen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

using Ranges = Watched::Ranges;

const QByteArray kLid = QByteArray::fromHex("0a0b");
const QByteArray kA = QByteArray::fromHex("000000000000000000000001");
const QByteArray kB = QByteArray::fromHex("000000000000000000000002");
const QByteArray kC = QByteArray::fromHex("000000000000000000000003");

void Exec(const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q;
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

QJsonObject Media(const QByteArray& id, int seconds, int stat = 1) {
  return {{"_id", QString(id.toHex())}, {"type", "vid"},        {"name", "m"},
          {"stat", stat},               {"time", seconds * 1000}, {"cdn", QJsonArray{1, 0}}};
}

void Course(const QByteArray& cid, const QJsonArray& items) {
  Exec("REPLACE INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, '{}', ?, '', 0)",
       {kLid, cid, QJsonDocument(items).toJson(QJsonDocument::Compact)});
}

QByteArray Blob(const QByteArray& id) {
  QSqlQuery q;
  q.prepare("SELECT buf FROM metas WHERE id = ? AND key = 1");
  q.addBindValue(id);
  q.exec();
  return q.next() ? q.value(0).toByteArray() : QByteArray();
}

}  // namespace

class TstSeen : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  void initTestCase() { QVERIFY(env.Open()); }
  void init() {
    Exec("DELETE FROM metas");
    Exec("DELETE FROM courses");
  }

  // Playbacks merge into what is kept; the resume position of key 0 is another row.
  void keep() {
    Exec("REPLACE INTO metas (id, key, num) VALUES (?, 0, 42)", {kA});
    QVERIFY(Seen::Keep(kA, {{0, 4}}));
    QVERIFY(Seen::Keep(kA, {{0, 4}, {10, 12}}));
    QVERIFY(Seen::Keep(kA, {{4, 6}}));
    QCOMPARE(Seen::Load(kA), (Ranges{{0, 6}, {10, 12}}));
    QCOMPARE(Blob(kA).toHex(), QByteArray("0100000006000a000c"));
    QCOMPARE(TestEnv::Resume(kA), 42);
    QCOMPARE(Seen::Load(kB), Ranges());
  }

  // A blob of another form reads as nothing watched, and the next save writes it whole.
  void foreignBlob() {
    Exec("REPLACE INTO metas (id, key, buf) VALUES (?, 1, ?)",
         {kA, QByteArray::fromHex("0100050003")});
    QCOMPARE(Seen::Load(kA), Ranges());
    QVERIFY(Seen::Keep(kA, {{1, 2}}));
    QCOMPARE(Blob(kA).toHex(), QByteArray("0100010002"));
  }

  // The course's share over its shown media, each weighed by its duration; -1 without media.
  void course() {
    const QByteArray cid = QByteArray::fromHex("01");
    QCOMPARE(Seen::Course(kLid, cid), -1.0);
    Course(cid, {});
    QCOMPARE(Seen::Course(kLid, cid), -1.0);
    // 60 s and 180 s, and a hidden one that does not count.
    Course(cid, {QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}}, Media(kA, 60),
                 Media(kB, 180), Media(kC, 600, 0)});
    QCOMPARE(Seen::Course(kLid, cid), 0.0);
    QVERIFY(Seen::Keep(kA, {{0, 12}}));
    QVERIFY(Seen::Keep(kC, {{0, 120}}));
    QCOMPARE(Seen::Course(kLid, cid), 0.25);
    Exec("UPDATE courses SET data = 'not json' WHERE cid = ?", {cid});
    QCOMPARE(Seen::Course(kLid, cid), -1.0);
  }

  // Deleting a course forgets its media's ranges, but not those of a media another course
  // lists, nor anything of other media.
  void forget() {
    const QByteArray gone = QByteArray::fromHex("01"), other = QByteArray::fromHex("02");
    Course(gone, {Media(kA, 60), Media(kB, 60)});
    Course(other, {Media(kB, 60), Media(kC, 60)});
    for (const QByteArray& id : {kA, kB, kC}) QVERIFY(Seen::Keep(id, {{0, 3}}));
    Exec("REPLACE INTO metas (id, key, num) VALUES (?, 0, 7)", {kA});
    Seen::Forget(kLid, gone);
    QCOMPARE(Seen::Load(kA), Ranges());
    QCOMPARE(Seen::Load(kB), (Ranges{{0, 3}}));
    QCOMPARE(Seen::Load(kC), (Ranges{{0, 3}}));
    QCOMPARE(TestEnv::Resume(kA), 7);
  }
};

QTEST_GUILESS_MAIN(TstSeen)
#include "tst_seen.moc"
