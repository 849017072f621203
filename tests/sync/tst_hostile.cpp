// A content service that behaves as an attacker would, through the stand-in: descriptions out
// of the bounds are refused on the error overlay with the stored course kept, the window stays
// small and answers; a large course that keeps within the bounds opens with its rows made as
// its segments open. (Each bound alone is held by the synchronisation's own test, tst_sync.)
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "SyncFixture.h"
#include "library/Limits.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QSqlQuery>
#include <QTest>

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray(12, 'h');

// The process's resident and peak resident memory in MiB.
long Status(const char* field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLong() / 1024;
  return -1;
}

struct Stored {
  QByteArray info, data;
  long long sync;
};

}  // namespace

using sync_fixture::Answer;
using sync_fixture::Nested;
using sync_fixture::Repeat;

class TestHostile : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir store;
  std::unique_ptr<Win> win;

  Stored Row() {
    QSqlQuery q;
    q.prepare("SELECT info, data, sync FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(kLid);
    q.addBindValue(kCid);
    q.exec();
    if (!q.next()) return {};
    return {q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toLongLong()};
  }

  // The stored course as it was before every case.
  void Reset() {
    QSqlQuery q;
    q.prepare("INSERT OR REPLACE INTO courses (lid, cid, info, data, path, sync, last) "
              "VALUES (?,?,?,?,?,5,0)");
    q.addBindValue(kLid);
    q.addBindValue(kCid);
    q.addBindValue(QByteArray(R"({"name":"Stored"})"));
    q.addBindValue(QByteArray(R"([{"type":"txt","name":"kept","stat":1}])"));
    q.addBindValue(store.filePath("course"));
    QVERIFY(q.exec());
  }

  // Serves body as the answer to the next synchronisation and opens the course with it;
  // true when it opened.
  bool Open(const QByteArray& body) {
    svc::Fault answer;
    answer.status = 200;
    answer.body = body;
    stand->AddFault("api.*", "*", answer);
    win->Course(kLid, kCid, false);
    // The window returns to the list, or shows the course, well within the bound.
    if (!QTest::qWaitFor([&] { return !win->course || win->side->course->isVisible(); }, 15000))
      return false;
    return win->course;
  }

  void Back() {
    if (win->course) win->side->course->back->click();
    QTRY_VERIFY(!win->course);
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY(stand.Up());
    QSqlQuery q;
    q.prepare("INSERT INTO licenses (lid, key, user) VALUES (?, 'k', '{}')");
    q.addBindValue(kLid);
    QVERIFY(q.exec());
    QVERIFY(stand->Store().AddEnrolment(kLid, "k"));
    QVERIFY(stand->Store().AddCourse(kLid, kCid, QJsonObject{{"name", "Served"}}, {}, 1));
    // Listed from the start, so that the window has a course list to return to.
    Reset();
    win = std::make_unique<Win>();
  }

  void init() { Reset(); }

  void cleanup() {
    Back();
    win->main->HideAll();
    stand->ClearFaults();
  }

  // 2 000 contents in 40 segments: segments only when it opens; a segment's rows when it
  // opens, numbered, gated, searched and stepped through as rows made at once would be.
  void largeCourseMakesRowsAsSegmentsOpen() {
    QByteArrayList items;
    int n = 0;
    for (int s = 0; s < 40; ++s) {
      items << "{\"type\":\"seg\",\"stat\":1,\"name\":\"Segment " + QByteArray::number(s) + "\"}";
      for (int c = 0; c < 50; ++c) {
        ++n;
        const QByteArray id = QByteArray::number(n, 16).rightJustified(24, '0');
        QByteArray item = c % 2 ? "{\"type\":\"txt\",\"time\":2," : "{\"type\":\"vid\",\"cdn\":[1,0],\"size\":[1000,0],";
        // The first segment's second content is an exam that gates all that follows.
        if (s == 0 && c == 1) item = "{\"type\":\"exm\",\"exam\":{\"preq\":1},";
        items << item + "\"stat\":1,\"_id\":\"" + id + "\",\"name\":\"Item " + QByteArray::number(n) +
                     "\"}";
      }
    }
    // Runs first: the peak so far is the test's own start.
    const long before = Status("VmRSS:");
    QVERIFY(Open(Answer(R"({"name":"Large"})", "[" + items.join(',') + "]")));
    SCourse* page = win->side->course;
    const QList<WSegment*> segments = page->content->findChildren<WSegment*>();
    QCOMPARE(segments.size(), 40);
    QCOMPARE(page->content->findChildren<WContent*>().size(), 0);
    QVERIFY2(page->content->findChildren<QWidget*>().size() < 400,
             qPrintable(QString::number(page->content->findChildren<QWidget*>().size())));

    // Opening the third segment makes its rows, numbered through the course, and the rows of
    // the first segment, whose exam they wait for.
    QTest::mouseClick(segments[2]->head, Qt::LeftButton);
    QVERIFY(segments[2]->expanded && segments[2]->body->isVisible());
    const QList<WContent*> rows = segments[2]->body->findChildren<WContent*>();
    QCOMPARE(rows.size(), 50);
    QCOMPARE(rows[0]->findChild<QLabel*>("name")->text().mid(1), QString("101. Item 101"));
    WExam* exam = segments[0]->body->findChild<WExam*>();
    QVERIFY(exam);
    QVERIFY(exam->prerequisite);
    for (WContent* c : rows) QCOMPARE(c->preq, exam);
    QCOMPARE(segments[0]->body->findChildren<WContent*>().size(), 50);
    QVERIFY(segments[0]->body->isHidden());
    QCOMPARE(page->content->findChildren<WContent*>().size(), 100);

    // The next media after the segment's last is the first of the next segment, made for it.
    auto* last = qobject_cast<WMedia*>(rows[48]);
    QVERIFY(last);
    WMedia* next = page->Neighbour(last, 1);
    QVERIFY(next);
    QCOMPARE(next->name, QString("Item 151"));
    QCOMPARE(next->segment, segments[3]);
    QCOMPARE(page->Neighbour(next, -1), last);

    // A search finds a content whose row is not made; the rows made under it are searched.
    page->Search("item 1999");
    for (int s = 0; s < 40; ++s) QCOMPARE(!segments[s]->isHidden(), s == 39);
    QTest::mouseClick(segments[39]->head, Qt::LeftButton);
    int shown = 0;
    for (WContent* c : segments[39]->body->findChildren<WContent*>()) shown += !c->isHidden();
    QCOMPARE(shown, 1);
    page->Search("");
    for (WSegment* s : segments) QVERIFY(!s->isHidden());
    for (WContent* c : segments[39]->body->findChildren<WContent*>()) QVERIFY(!c->isHidden());

    const long after = Status("VmHWM:");
    QVERIFY2(after - before < 150, qPrintable(QString("%1 MiB more at most").arg(after - before)));
  }

  // Everything at once, as it was tried against the player: 20 000 segments whose names and
  // descriptions carry markup and file pictures, a name of 1 MiB, an item nested 1 000 deep
  // and one with every field of the wrong type. Each row takes away what the one before was
  // refused for, so that each is seen to be refused on its own.
  void hostileDescriptionIsRefused_data() {
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArrayList>("items");
    QTest::addColumn<QString>("why");
    const QByteArray segment =
        "{\"type\":\"seg\",\"stat\":1,\"name\":\"<b>S</b><img src='file:///dev/zero'>\","
        "\"desc\":\"<img src='file:///etc/passwd'><table background='/dev/zero'><tr><td>x</td>"
        "</tr></table>\"}";
    const QByteArray big = "{\"type\":\"txt\",\"stat\":1,\"name\":\"" + QByteArray(1 << 20, 'n') + "\"}";
    const QByteArray wrong =
        "{\"type\":5,\"_id\":7,\"name\":{},\"desc\":[1],\"stat\":\"1\",\"time\":[],\"size\":\"x\","
        "\"cdn\":{},\"img\":3,\"items\":\"x\",\"imgs\":[1],\"text\":2,\"exam\":[]}";
    const QByteArray segments = Repeat(segment, 20000);
    const QByteArray evil = "{\"name\":\"<img src='file:///dev/zero'>\",\"desc\":[]}";
    const QByteArray plain = R"({"name":"Plain"})";
    QTest::newRow("all of it") << evil << QByteArrayList{segments, big, Nested(1000), wrong}
                               << "the field \"desc\" has the wrong type";
    QTest::newRow("20 000 segments") << plain << QByteArrayList{segments, big, Nested(1000), wrong}
                                     << "it has more than 10000 items";
    QTest::newRow("a name of 1 MiB") << plain << QByteArrayList{big, Nested(1000), wrong}
                                     << "the field \"name\" is longer than 1000 characters";
    QTest::newRow("1 000 deep") << plain << QByteArrayList{Nested(1000), wrong}
                                << "it is nested more than 12 levels deep";
    QTest::newRow("wrong types") << plain << QByteArrayList{wrong}
                                 << "the field \"type\" has the wrong type";
  }
  void hostileDescriptionIsRefused() {
    QFETCH(QByteArray, info);
    QFETCH(QByteArrayList, items);
    QFETCH(QString, why);
    const Stored before = Row();
    QVERIFY(!Open(Answer(info, "[" + items.join(',') + "]")));
    QVERIFY(win->main->error->isVisible());
    QCOMPARE(win->main->error->message->text(), Limits::Refused(why));
    QVERIFY(win->side->isEnabled());
    QVERIFY(win->side->courses->isVisible());
    QVERIFY(win->side->course->isHidden());
    const Stored after = Row();
    QCOMPARE(after.info, before.info);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    // The description alone is a few MiB; the window never came near a view of it. Under
    // AddressSanitizer freed memory waits in its 256 MiB quarantine before it is reused.
#ifdef __SANITIZE_ADDRESS__
    const long bound = 400 + 256;
#else
    const long bound = 400;
#endif
    const long peak = Status("VmHWM:");
    QVERIFY2(peak > 0 && peak < bound, qPrintable(QString("%1 MiB at most").arg(peak)));
  }

  // An answer whose announced length is past the bound is refused before its body comes: here
  // none ever does, and the connection stays open.
  void answerAnnouncedPastTheBound() {
    svc::Fault huge;
    huge.status = 200;
    huge.type = "application/json";
    huge.size = qint64(1) << 40;
    huge.cut = 0;
    huge.stall = true;
    stand->AddFault("api.*", "/", huge);
    const Stored before = Row();
    win->Course(kLid, kCid, false);
    QTRY_VERIFY_WITH_TIMEOUT(!win->course, 15000);
    QVERIFY(win->main->error->isVisible());
    QCOMPARE(win->main->error->message->text(),
             Limits::Refused(QString("it is larger than 32 MB")));
    QCOMPARE(Row().sync, before.sync);
  }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
