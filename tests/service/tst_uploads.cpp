// The upload queue through the service stand-in: records byte for byte, rows kept until the
// service accepts them, the flush at every start, the shutdown, two courses, a store that
// fails, the retry while running, the flush in batches and the table's bound. The queue and
// the playback controller whose saves and stops fill it are built alone, as a start of the
// player makes them (the controller with its real decoder, once playing a real clip into the
// PulseAudio null sink); the window's own share is one end-to-end test at the end.
#include "support/ClipTrack.h"
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/Stand.h"
#include "support/Playback.h"
#include "support/TestEnv.h"

#include "app/Transaction.h"
#include "app/WDialog.h"
#include "control/Controller.h"
#include "control/Positions.h"
#include "exams/MExam.h"
#include "library/WMedia.h"
#include "playback/Decoder.h"
#include "progress/Seen.h"
#include "service/Uploads.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

#include <memory>

Q_DECLARE_METATYPE(svc::Fault)

namespace {

const QByteArray kLidA = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCidA = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");
const QByteArray kLidB = QByteArray::fromHex("b1b2b3b4b5b6b7b8b9babbbc");
const QByteArray kCidB = QByteArray::fromHex("d1d2d3d4d5d6d7d8d9dadbdc");
const QByteArray kMid = QByteArray::fromHex("0102030405060708090a0b0c");
// An exam result: the exam, 2 correct, then (question, option) pairs.
const QByteArray kExam = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec02") +
                         QByteArray::fromHex("f1f2f3f4f5f6f7f8f9fafbfc03");

using Pairs = QList<QPair<qint16, qint16>>;

QList<QByteArray> Stored() {
  QList<QByteArray> rows;
  QSqlQuery q("SELECT body FROM uploads ORDER BY id");
  while (q.next()) rows << q.value(0).toByteArray();
  return rows;
}

QList<QByteArray> Bodies(const QList<svc::Request>& requests) {
  QList<QByteArray> out;
  for (const svc::Request& r : requests) out << r.body;
  std::sort(out.begin(), out.end());
  return out;
}

svc::Fault Status(int status) {
  svc::Fault f;
  f.status = status;
  return f;
}

// The n-th of many media.
QByteArray Mid(int n) {
  QByteArray id(12, '\x0b');
  qToBigEndian<qint32>(n, id.data() + 8);
  return id;
}

// Stores records as rows of their own, in one transaction.
bool Insert(const QList<QByteArray>& records) {
  Transaction t;
  QSqlQuery q;
  q.prepare("INSERT INTO uploads (body) VALUES (?)");
  for (const QByteArray& r : records) {
    q.addBindValue(r);
    if (!q.exec()) return false;
  }
  return t.Commit();
}

// The watched-range rows' ranges by media, and the number of exam rows.
QMap<QByteArray, Pairs> RangesByMedia(int* exams) {
  QMap<QByteArray, Pairs> out;
  *exams = 0;
  for (const QByteArray& r : Stored()) {
    if (r[0] == char(111)) {
      ++*exams;
      continue;
    }
    Pairs& p = out[r.mid(26, 12)];
    for (int at = 38; at < r.size(); at += 4)
      p.append({qFromBigEndian<qint16>(r.constData() + at),
                qFromBigEndian<qint16>(r.constData() + at + 2)});
    std::sort(p.begin(), p.end());
  }
  return out;
}

}  // namespace

class TstUploads : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir course;
  Seen seen;
  // One start's parts, in the order the window makes them.
  std::unique_ptr<QNetworkAccessManager> nam;
  std::unique_ptr<Uploads> uploads;
  std::unique_ptr<Controller> ctl;
  std::unique_ptr<QSignalSpy> answers;
  // The end-to-end test's window, and the parent of its media row.
  std::unique_ptr<Win> win;
  QWidget rows;

  // The parts a start of the player makes, without its flush: the network access as the window
  // sets it up, the queue, and the controller over it.
  void Make() {
    answers.reset();
    ctl.reset();
    uploads.reset();
    nam = std::make_unique<QNetworkAccessManager>();
    nam->setAutoDeleteReplies(true);
    nam->setTransferTimeout(60000);
    uploads = std::make_unique<Uploads>(nam.get(), nullptr);
    ctl = std::make_unique<Controller>(uploads.get(), &seen, nullptr, nullptr);
    ctl->decoder->folder = QDir(course.path());
    answers = std::make_unique<QSignalSpy>(uploads.get(), &Uploads::Answered);
  }
  // A new start of the player: what earlier runs left goes out first. The flush has only
  // queued its posts: no answer can have come yet.
  void Start() {
    Make();
    uploads->Flush();
  }

  // Makes a media of course lid, cid the controller's current playback without the engine, for
  // the tests that set its seconds and ranges themselves. Its serial is one no playback of the
  // decoder has, so no report of the engine counts for it.
  void Playing(const QByteArray& lid = kLidA, const QByteArray& cid = kCidA) {
    ctl->serial = -1;
    ctl->track = Track();
    ctl->track.item.id = kMid;
    ctl->track.lid = lid;
    ctl->track.cid = cid;
  }

  void Wait(int n) { QTRY_COMPARE_WITH_TIMEOUT(answers->count(), n, 20000); }
  // Waits for n answers and says whether each was accepted.
  QList<bool> Answers(int n) {
    Wait(n);
    QList<bool> out;
    for (const QList<QVariant>& a : *answers) out << a.at(1).toBool();
    return out;
  }

  QList<svc::Request> Posts() const { return stand.Requests("POST", "/"); }

  // No connection to the API host can be made.
  void Down() {
    svc::Fault refuse;
    refuse.status = 502;
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), svc::FaultPlan::Tunnel, refuse);
  }

  // The window in place of the parts alone: a start of the whole player.
  void Window() {
    answers.reset();
    ctl.reset();
    uploads.reset();
    nam.reset();
    win.reset();
    win = std::make_unique<Win>();
    answers = std::make_unique<QSignalSpy>(win->uploads, &Uploads::Answered);
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLidA, "key a"));
    QVERIFY(content.AddEnrolment(kLidB, "key b"));
    QVERIFY(content.AddCourse(kLidA, kCidA, {{"name", "A"}}, {}, 1));
    QVERIFY(content.AddCourse(kLidB, kCidB, {{"name", "B"}}, {}, 1));
    Start();
  }

  void init() {
    QSqlQuery("DELETE FROM uploads").exec();
    stand->ClearFaults();
    stand->ClearLog();
    answers->clear();
  }

  void record_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("record");
    const QByteArray head = kLidA + kCidA;
    QTest::newRow("ranges") << -1 << kMid + QByteArray::fromHex("00000009")
                            << QByteArray::fromHex("6e02") + head + kMid +
                                   QByteArray::fromHex("00000009");
    QTest::newRow("exam") << -2 << kExam << QByteArray::fromHex("6f02") + head + kExam;
  }
  void record() {
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, record);
    QCOMPARE(Uploads::Record(kind, kLidA, kCidA, body).toHex(), record.toHex());
  }

  void accepted_data() {
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("200") << QNetworkReply::NoError << 200 << true;
    QTest::newRow("299") << QNetworkReply::NoError << 299 << true;
    QTest::newRow("302") << QNetworkReply::NoError << 302 << false;
    QTest::newRow("199") << QNetworkReply::NoError << 199 << false;
    QTest::newRow("no status") << QNetworkReply::NoError << 0 << false;
    QTest::newRow("500") << QNetworkReply::InternalServerError << 500 << false;
    QTest::newRow("reset") << QNetworkReply::RemoteHostClosedError << 0 << false;
  }
  void accepted() {
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(bool, accepted);
    QCOMPARE(Uploads::Accepted(error, status), accepted);
  }

  // Watching 0-47 s, a seek to 120 and a stop at 200 s: the row is posted as it was stored,
  // and goes once the service has it.
  void posted_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ranges") << -1 << Controller::Ranges(kMid, {{0, 9}, {24, 40}});
    QTest::newRow("exam") << -2 << kExam;
  }
  void posted() {
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    const QByteArray record = Uploads::Record(kind, kLidA, kCidA, body);
    uploads->Queue(record, false);
    QCOMPARE(Stored(), QList<QByteArray>{record});
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(Stored(), QList<QByteArray>());
    const QList<svc::Upload> got = stand->Uploads();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].record.toHex(), record.toHex());
    if (kind == -1) QCOMPARE(got[0].ranges, (QVector<QPair<int, int>>{{0, 9}, {24, 40}}));
    const QList<svc::Request> posts = Posts();
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].Header("content-type"), QByteArray("application/octet-stream"));
    QVERIFY(posts[0].secure);
    QCOMPARE(posts[0].query, QString("p=2&v=33&u=" ORVANE_PRODUCT_ID));
  }

  // A playback of a real clip, stopped or ended with the program: the second it reached is
  // where the next start resumes, what it watched is kept merged before the rows are told of
  // the stop, and its one upload row carries exactly that to the service (at once, or at the
  // next start when the program ends) and goes once the service has it.
  void played_data() {
    QTest::addColumn<bool>("quitting");
    QTest::newRow("stopped") << false;
    QTest::newRow("program ending") << true;
  }
  void played() {
    QFETCH(bool, quitting);
    NEED(Sink::Available(), "a PulseAudio server");
    const QString clip = CONTROL_MEDIA "/long.kivo";
    const Track t = ClipTrack(Mid(1000 + quitting), clip, 60, kLidA, kCidA);
    QVERIFY(QFile::copy(clip, course.filePath(MediaItem::File(t.item.Name(false)))));
    ctl->Start(t, false);
    // Long enough for a watched range of its own.
    QTRY_VERIFY_WITH_TIMEOUT(ctl->second >= 7, 20000);
    const int at = ctl->second;
    // What a row that follows the media reads when it is told of the stop.
    QList<QPair<QByteArray, Watched::Ranges>> told;
    const auto follows =
        connect(&seen, &Seen::Changed, this,
                [&](const QByteArray& lid, const QByteArray& cid, const QByteArray& mid) {
                  told.append({lid + cid + mid, Seen::Load(mid)});
                });
    ctl->Stop(quitting);
    disconnect(follows);
    const Watched::Ranges watched{{0, Watched::Unit(at)}};
    QCOMPARE(Positions::Load(t.item.id), at);
    QCOMPARE(Seen::Load(t.item.id), watched);
    QCOMPARE(told,
             (QList<QPair<QByteArray, Watched::Ranges>>{{kLidA + kCidA + t.item.id, watched}}));
    const QByteArray record =
        Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(t.item.id, watched));
    QCOMPARE(Stored(), QList<QByteArray>{record});
    if (quitting) {
      // Replies of earlier posts may linger until their deferred deletion; none is running.
      for (QNetworkReply* r : nam->findChildren<QNetworkReply*>())
        QVERIFY(r->isFinished() || r->operation() != QNetworkAccessManager::PostOperation);
      Start();
    }
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(stand->Uploads().size(), 1);
    QCOMPARE(stand->Uploads()[0].record.toHex(), record.toHex());
    QCOMPARE(Stored(), QList<QByteArray>());

    // The next start resumes there; sound interleaved before the picture sought to may belong
    // to the second before.
    QSignalSpy seconds(ctl.get(), &Controller::Second);
    ctl->Start(t, false);
    QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty(), 20000);
    QVERIFY2(seconds[0][0].toInt() >= at - 1 && seconds[0][0].toInt() <= at,
             qPrintable(seconds[0][0].toString()));
    ctl->Stop(false);
    QTRY_COMPARE_WITH_TIMEOUT(ctl->Pending(), 0, 10000);
    // Whatever that stop posted is answered before the next test.
    QTRY_COMPARE_WITH_TIMEOUT(Stored(), QList<QByteArray>(), 20000);
  }

  // A stop posts what was watched: 0-47 s, then from a seek to 120 up to the stop at 200 s
  // (the reports that lead there are tst_controller's).
  void stopPosts() {
    Playing();
    ctl->ranges = {{0, 9}};
    ctl->rangeStart = 120;
    ctl->second = 200;
    ctl->Stop(false);
    const QByteArray record = QByteArray::fromHex("6e02") + kLidA + kCidA + kMid +
                              QByteArray::fromHex("0000000900180028");
    QCOMPARE(Stored(), QList<QByteArray>{record});
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(stand->Uploads().size(), 1);
    QCOMPARE(stand->Uploads()[0].record.toHex(), record.toHex());
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // The ranges so far, as a save while playing and the stop see them: the open range counts
  // once it reaches 6 s.
  void watched_data() {
    QTest::addColumn<int>("rangeStart");
    QTest::addColumn<int>("second");
    QTest::addColumn<Pairs>("expected");
    const Pairs before{{0, 9}};
    QTest::newRow("open 5 s") << 120 << 125 << before;
    QTest::newRow("open 6 s") << 120 << 126 << Pairs{{0, 9}, {24, 25}};
    QTest::newRow("open 80 s") << 120 << 200 << Pairs{{0, 9}, {24, 40}};
  }
  void watched() {
    QFETCH(int, rangeStart);
    QFETCH(int, second);
    QFETCH(Pairs, expected);
    QCOMPARE(Controller::Watched({{0, 9}}, rangeStart, second), expected);
  }

  // Which ticks save: none before the first report, then every fifth while the second moves.
  void due_data() {
    QTest::addColumn<bool>("heard");
    QTest::addColumn<QVector<int>>("seconds");
    QTest::addColumn<QVector<bool>>("due");
    const QVector<bool> fifth{false, false, false, false, true, false, false, false, false, true};
    QTest::newRow("playing") << true << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << fifth;
    QTest::newRow("no report yet") << false << QVector<int>(10, 0) << QVector<bool>(10, false);
    QTest::newRow("paused after a save")
        << true << QVector<int>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5}
        << QVector<bool>(fifth.mid(0, 5)) + QVector<bool>(5, false);
    QTest::newRow("moved while paused")
        << true << QVector<int>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 90}
        << QVector<bool>(fifth.mid(0, 5)) + QVector<bool>(5, false) + QVector<bool>{true};
  }
  void due() {
    QFETCH(bool, heard);
    QFETCH(QVector<int>, seconds);
    QFETCH(QVector<bool>, due);
    Checkpoint check;
    check.heard = heard;
    QVector<bool> got;
    for (int s : seconds) got << check.Due(s);
    QCOMPARE(got, due);
  }

  // While a media plays, its position and ranges so far are saved every few seconds: the
  // ranges into one row, updated in place and never posted while it plays; the stop completes
  // that row and posts it once.
  void pending() {
    Playing();
    ctl->check = Checkpoint();
    ctl->check.heard = true;
    const auto play = [this](int second) {
      ctl->second = second;
      for (int i = 0; i < Checkpoint::Every; ++i) ctl->Tick();
    };
    play(3);
    QCOMPARE(TestEnv::Resume(kMid), 3);
    QCOMPARE(Stored(), QList<QByteArray>());
    play(20);
    QCOMPARE(TestEnv::Resume(kMid), 20);
    const auto record = [](const QList<QPair<qint16, qint16>>& ranges) {
      return Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(kMid, ranges));
    };
    QCOMPARE(Stored(), QList<QByteArray>{record({{0, 4}})});
    const int row = ctl->check.row;
    QVERIFY(row > 0);
    // Watched up to 47 s, then a seek to 120 and on to 150 (the reports that lead there are
    // tst_controller's).
    ctl->ranges = {{0, 9}};
    ctl->rangeStart = 120;
    play(150);
    QCOMPARE(TestEnv::Resume(kMid), 150);
    QCOMPARE(Stored(), QList<QByteArray>{record({{0, 9}, {24, 30}})});
    QCOMPARE(ctl->check.row, row);
    QVERIFY(Posts().isEmpty());

    ctl->second = 200;
    ctl->Stop(false);
    QCOMPARE(TestEnv::Resume(kMid), 200);
    QSqlQuery q("SELECT id, body FROM uploads");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), row);
    QCOMPARE(q.value(1).toByteArray().toHex(), record({{0, 9}, {24, 40}}).toHex());
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(Stored(), QList<QByteArray>());
    QCOMPARE(ctl->check.row, 0);
    const QList<svc::Upload> got = stand->Uploads();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].ranges, (QVector<QPair<int, int>>{{0, 9}, {24, 40}}));
  }

  // A stop that queues nothing leaves no row: none made while fewer than 6 s were watched, and
  // a pending one deleted.
  void pendingShort_data() {
    QTest::addColumn<bool>("row");
    QTest::newRow("none made") << false;
    QTest::newRow("pending row") << true;
  }
  void pendingShort() {
    QFETCH(bool, row);
    Playing();
    ctl->check = Checkpoint();
    ctl->check.heard = true;
    if (row) ctl->check.row = uploads->Keep(0, "pending");
    ctl->second = 4;
    for (int i = 0; i < Checkpoint::Every; ++i) ctl->Tick();
    QCOMPARE(TestEnv::Resume(kMid), 4);
    QCOMPARE(Stored(), QList<QByteArray>());
    ctl->second = 5;
    ctl->Stop(false);
    QCOMPARE(TestEnv::Resume(kMid), 5);
    QCOMPARE(Stored(), QList<QByteArray>());
    QCOMPARE(ctl->check.row, 0);
    QTest::qWait(200);
    QVERIFY(Posts().isEmpty());
  }

  // Whatever the service answers besides 2xx, the row stays for the next start.
  void kept_data() {
    QTest::addColumn<svc::Fault>("fault");
    QTest::addColumn<QByteArray>("lid");
    svc::Fault drop;
    drop.reset = true;
    QTest::newRow("302") << Status(302) << kLidA;
    QTest::newRow("500") << Status(500) << kLidA;
    QTest::newRow("connection dropped") << drop << kLidA;
    QTest::newRow("unknown enrolment") << svc::Fault() << kLidB;
  }
  void kept() {
    QFETCH(svc::Fault, fault);
    QFETCH(QByteArray, lid);
    if (fault.status || fault.reset) stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", fault);
    const QByteArray record = Uploads::Record(-1, lid, kCidA, Controller::Ranges(kMid, {{1, 3}}));
    uploads->Queue(record, false);
    QCOMPARE(Answers(1), QList<bool>{false});
    QCOMPARE(Stored(), QList<QByteArray>{record});
    // Qt's network stack sends a request again when its connection closes before any answer;
    // the player itself posts once.
    const QList<svc::Request> posts = Posts();
    QVERIFY(!posts.isEmpty());
    if (!fault.reset) QCOMPARE(posts.size(), 1);
    for (const svc::Request& r : posts) QCOMPARE(r.body, record);
    QVERIFY(stand->Uploads().isEmpty());
  }

  // Each event adds a row and is posted once; the next start posts them all and empties the
  // table.
  void networkDown() {
    // A new start: the old network access keeps its connections open.
    Down();
    Start();
    for (qint16 i = 0; i < 3; ++i) {
      uploads->Queue(
          Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(kMid, {{i, qint16(i + 2)}})), false);
      QCOMPARE(Stored().size(), i + 1);
    }
    // One post each, none of which reached the service.
    QCOMPARE(Answers(3), QList<bool>({false, false, false}));
    QVERIFY(Posts().isEmpty());
    QList<QByteArray> stored = Stored();
    std::sort(stored.begin(), stored.end());

    stand->ClearFaults();
    stand->ClearLog();
    Start();
    QCOMPARE(Answers(3), QList<bool>({true, true, true}));
    QCOMPARE(Bodies(Posts()), stored);
    QCOMPARE(stand->Uploads().size(), 3);
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // The program ending while a media is on: stored without a request; the next start posts it.
  void shutdown() {
    Playing();
    ctl->second = 47;
    ctl->Stop(true);
    const QByteArray record = Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(kMid, {{0, 9}}));
    QCOMPARE(Stored(), QList<QByteArray>{record});
    // Replies of earlier posts may linger until their deferred deletion; none is running.
    for (QNetworkReply* r : nam->findChildren<QNetworkReply*>())
      QVERIFY(r->isFinished() || r->operation() != QNetworkAccessManager::PostOperation);

    Start();
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(Bodies(Posts()), QList<QByteArray>{record});
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // The stops of media of two courses keep their own course, also when both are still stored.
  void twoCourses() {
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", Status(503));
    for (const QByteArray& lid : {kLidA, kLidB}) {
      Playing(lid, lid == kLidA ? kCidA : kCidB);
      ctl->second = 47;
      ctl->Stop(false);
    }
    QCOMPARE(Answers(2), QList<bool>({false, false}));
    const QByteArray body = Controller::Ranges(kMid, {{0, 9}});
    const QList<QByteArray> stored = Stored();
    QCOMPARE(stored, QList<QByteArray>({Uploads::Record(-1, kLidA, kCidA, body),
                                        Uploads::Record(-1, kLidB, kCidB, body)}));

    stand->ClearFaults();
    Start();
    QCOMPARE(Answers(2), QList<bool>({true, true}));
    QList<QByteArray> courses;
    for (const svc::Upload& u : stand->Uploads()) courses << u.lid + u.cid;
    std::sort(courses.begin(), courses.end());
    QCOMPARE(courses, QList<QByteArray>({kLidA + kCidA, kLidB + kCidB}));
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // An event that cannot be stored is reported as a database error and posted all the same;
  // refused too, it is stored when its answer comes.
  void storeFails_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("accepted") << 0;
    QTest::newRow("refused") << 500;
  }
  void storeFails() {
    QFETCH(int, status);
    if (status) stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", Status(status));
    QList<QSqlError> errors;
    const auto reported =
        connect(uploads.get(), &Uploads::DbError, this, [&](const QSqlError& e) { errors << e; });
    QVERIFY(
        QSqlQuery().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON uploads "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QByteArray record = Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(kMid, {{5, 7}}));
    uploads->Queue(record, false);
    QVERIFY(QSqlQuery().exec("DROP TRIGGER refuse"));
    disconnect(reported);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].text().contains("disk full"), qPrintable(errors[0].text()));
    QCOMPARE(Stored(), QList<QByteArray>());

    QCOMPARE(Answers(1), QList<bool>{status == 0});
    QCOMPARE(Bodies(Posts()), QList<QByteArray>{record});
    QCOMPARE(Stored(), status ? QList<QByteArray>{record} : QList<QByteArray>());
    QCOMPARE(stand->Uploads().size(), status ? 0 : 1);
  }

  // The service fails for a while, then comes back: the queue tries again by itself, after
  // pauses that grow, and every event arrives exactly once, without a new start.
  void retried_data() {
    QTest::addColumn<svc::Fault>("fault");
    svc::Fault reset;
    reset.reset = true;
    QTest::newRow("500") << Status(500);
    QTest::newRow("reset") << reset;
  }
  void retried() {
    QFETCH(svc::Fault, fault);
    Start();
    uploads->Pauses(100, 400);
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", fault);
    for (qint16 i = 0; i < 3; ++i)
      uploads->Queue(
          Uploads::Record(-1, kLidA, kCidA,
                          Controller::Ranges(kMid, {{qint16(4 * i), qint16(4 * i + 2)}})),
          false);
    QList<QByteArray> stored = Stored();
    std::sort(stored.begin(), stored.end());
    QCOMPARE(stored.size(), 3);
    // The first failures, then retries until the pause has grown to its longest.
    QTRY_COMPARE_WITH_TIMEOUT(uploads->Pause(), 400, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(answers->count() > 3, 20000);
    QVERIFY(stand->Uploads().isEmpty());

    stand->ClearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(Stored(), QList<QByteArray>(), 20000);
    QList<QByteArray> arrived;
    for (const svc::Upload& u : stand->Uploads()) arrived << u.record;
    std::sort(arrived.begin(), arrived.end());
    QCOMPARE(arrived, stored);
    QCOMPARE(uploads->Pause(), 100);
    // Nothing more goes out once the table is empty.
    const int posts = Posts().size();
    QTest::qWait(600);
    QCOMPARE(Posts().size(), posts);
    QCOMPARE(stand->Uploads().size(), 3);
  }

  // A start with many stored rows posts a few at a time: the next as an answer comes.
  void batches() {
    QList<QByteArray> records;
    for (int i = 0; i < 12; ++i)
      records << Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(Mid(i), {{0, 2}}));
    QVERIFY(Insert(records));
    svc::Fault slow;
    slow.delay = 800;
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", slow);
    Make();
    // Posts the service has seen and not yet answered, whenever an answer comes.
    int most = 0;
    int answered = 0;
    const QMetaObject::Connection seenPosts = connect(uploads.get(), &Uploads::Answered, this, [&] {
      most = std::max(most, Posts().size() - answered);
      ++answered;
    });
    uploads->Flush();
    Wait(12);
    disconnect(seenPosts);
    QVERIFY2(most <= Uploads::Batch && most > 1, qPrintable(QString::number(most)));
    QCOMPARE(Posts().size(), 12);
    QCOMPARE(stand->Uploads().size(), 12);
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // A service out of reach for weeks: past the bound, the rows of one media become one (the
  // union of what was watched), then the oldest go; exam results and the row a playback still
  // grows are never touched.
  void bounded_data() {
    QTest::addColumn<int>("media");
    QTest::newRow("merged") << 10;
    QTest::newRow("dropped") << Uploads::Bound;
  }
  void bounded() {
    QFETCH(int, media);
    Down();
    Start();
    QList<QByteArray> exams;
    for (int i = 0; i < 3; ++i) exams << Uploads::Record(-2, kLidA, kCidA, kExam);
    QVERIFY(Insert(exams));
    const QByteArray growing =
        Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(Mid(0), {{9000, 9001}}));
    const int open = uploads->Keep(0, growing);
    QVERIFY(open > 0);
    QList<QByteArray> ranges;
    for (int i = 0; i < Uploads::Bound - 2; ++i)
      ranges << Uploads::Record(
          -1, kLidA, kCidA,
          Controller::Ranges(Mid(i % media), {{qint16(2 * i), qint16(2 * i + 1)}}));
    QVERIFY(Insert(ranges));
    // At the bound: nothing changes.
    uploads->Queue(
        Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(Mid(media - 1), {{-4, -2}})), true);
    QCOMPARE(Stored().size(), 3 + Uploads::Bound);
    // One more: past it.
    uploads->Queue(
        Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(Mid(media + 1), {{-8, -6}})), true);

    int examRows = 0;
    const QMap<QByteArray, Pairs> got = RangesByMedia(&examRows);
    QCOMPARE(examRows, 3);
    QCOMPARE(Stored().mid(0, 3), exams);
    QSqlQuery q;
    q.prepare("SELECT body FROM uploads WHERE id = ?");
    q.addBindValue(open);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toByteArray(), growing);
    if (media == 10) {
      QCOMPARE(Stored().size(), 3 + 1 + media + 1);
      QMap<QByteArray, Pairs> expected;
      for (int i = 0; i < Uploads::Bound - 2; ++i)
        expected[Mid(i % media)].append({qint16(2 * i), qint16(2 * i + 1)});
      expected[Mid(media - 1)].append({-4, -2});
      expected[Mid(media + 1)].append({-8, -6});
      expected[Mid(0)].append({9000, 9001});
      for (Pairs& p : expected) std::sort(p.begin(), p.end());
      QCOMPARE(got, expected);
    } else {
      // The oldest range row went: the first media's; the playback's row of it stays.
      QCOMPARE(Stored().size(), 3 + Uploads::Bound);
      QCOMPARE(got.value(Mid(0)), (Pairs{{9000, 9001}}));
      QCOMPARE(got.value(Mid(1)), (Pairs{{2, 3}}));
      QCOMPARE(got.value(Mid(media + 1)), (Pairs{{-8, -6}}));
    }
  }

  // The whole window, end to end: its start posts what earlier runs left; an exam's result is
  // an event of the course open in it; a result that cannot be stored opens the database
  // message; closing it while a media is on stores that playback's row without a request, and
  // the next start posts it.
  void window() {
    const QByteArray left = Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(Mid(7), {{0, 2}}));
    QVERIFY(Insert({left}));
    Window();
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(Bodies(Posts()), QList<QByteArray>{left});
    QCOMPARE(Stored(), QList<QByteArray>());

    answers->clear();
    win->lid = kLidB;
    win->cid = kCidB;
    emit win->main->exam->Report(kExam);
    const QByteArray exam = Uploads::Record(-2, kLidB, kCidB, kExam);
    QCOMPARE(Stored(), QList<QByteArray>{exam});
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(stand->Uploads().size(), 2);
    QCOMPARE(stand->Uploads()[1].record.toHex(), exam.toHex());
    QCOMPARE(Stored(), QList<QByteArray>());

    answers->clear();
    QVERIFY(
        QSqlQuery().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON uploads "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    emit win->main->exam->Report(kExam);
    QVERIFY(QSqlQuery().exec("DROP TRIGGER refuse"));
    QVERIFY2(win->dberr.text().contains("disk full"), qPrintable(win->dberr.text()));
    QCOMPARE(win->findChildren<WDialog*>().size(), 1);
    QCOMPARE(Answers(1), QList<bool>{true});
    for (WDialog* d : win->findChildren<WDialog*>()) d->close();

    answers->clear();
    stand->ClearLog();
    win->lid = kLidA;
    win->cid = kCidA;
    auto* m = new WMedia(1, QJsonObject{{"_id", QString(kMid.toHex())}, {"type", "vid"}}, nullptr,
                         nullptr, nullptr, QDir());
    m->setParent(&rows);
    Current(*win, m);
    win->ctl->second = 47;
    QVERIFY(!win->close());
    const QByteArray record = Uploads::Record(-1, kLidA, kCidA, Controller::Ranges(kMid, {{0, 9}}));
    QCOMPARE(Stored(), QList<QByteArray>{record});
    for (QNetworkReply* r : win->nam.findChildren<QNetworkReply*>())
      QVERIFY(r->isFinished() || r->operation() != QNetworkAccessManager::PostOperation);
    QVERIFY(Posts().isEmpty());

    Window();
    QCOMPARE(Answers(1), QList<bool>{true});
    QCOMPARE(Bodies(Posts()), QList<QByteArray>{record});
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  void cleanupTestCase() {
    answers.reset();
    win.reset();
    ctl.reset();
    uploads.reset();
    nam.reset();
  }
};

QTEST_MAIN(TstUploads)
#include "tst_uploads.moc"
