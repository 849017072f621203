// Killed with SIGKILL: a child process starts as the player does, opens the course from its
// library and plays a media, its parent kills it mid-playback, and
// the next start, a window in the test itself, must find a sound database, the resume position
// of at most ten seconds before the kill with the ranges the media keeps saved beside it, and
// the ranges watched before it posted to the stand-in exactly once, after which no row is left.
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "progress/Seen.h"
#include "service/Uploads.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <memory>

#include <signal.h>

namespace {

const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");

QList<QByteArray> Stored() {
  QList<QByteArray> rows;
  QSqlQuery q("SELECT body FROM uploads ORDER BY id");
  while (q.next()) rows << q.value(0).toByteArray();
  return rows;
}

QString Integrity() {
  QSqlQuery q("PRAGMA integrity_check");
  return q.next() ? q.value(0).toString() : q.lastError().text();
}

qint16 Unit(int second) {
  return qint16(std::lround(second * 0.2));
}

}  // namespace

class TstKill : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir course;

  // Runs the player on media id until it reports second `at` or later and ready() holds, then
  // kills it; returns the last second it reported, -1 when it never got there. started() runs
  // at its first reported second, when the course's synchronisation is over.
  int Kill(
      const QString& id, int at, const QStringList& extra = {},
      const std::function<bool()>& ready = [] { return true; },
      const std::function<void()>& started = [] {}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(KILL_PLAYER, QStringList{id} + extra);
    if (!child.waitForStarted()) return -1;
    int last = -1;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && (last < at || !ready())) {
      if (!child.canReadLine() && !child.waitForReadyRead(100)) continue;
      const bool first = last < 0;
      while (child.canReadLine()) last = child.readLine().trimmed().toInt();
      if (first && last >= 0) started();
    }
    // A child that has ended already has no id: kill(0) would strike this whole process group.
    if (const qint64 pid = child.processId(); pid > 0) ::kill(pid_t(pid), SIGKILL);
    child.waitForFinished();
    while (child.canReadLine()) last = child.readLine().trimmed().toInt();
    return child.exitStatus() == QProcess::CrashExit && last >= at ? last : -1;
  }

  // The next start: its flush posts every stored row; waits for the n answers, all accepted.
  void NextStart(int n) {
    Win win;
    QSignalSpy answers(win.uploads, &Uploads::Answered);
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), n, 20000);
    for (const QList<QVariant>& a : answers) QVERIFY(a.at(1).toBool());
  }

  QByteArray Record(const QString& id, const QList<QPair<qint16, qint16>>& ranges) {
    return Uploads::Record(-1, kLid, kCid, Controller::Ranges(QByteArray::fromHex(id.toLatin1()), ranges));
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "key"));
    const QStringList ids = {"000000000000000000000001", "000000000000000000000002"};
    for (const QString& id : ids)
      QVERIFY(QFile::copy(CONTROL_MEDIA "/long.kivo", course.filePath(id + ".kivo")));
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}}};
    for (const QString& id : ids)
      items.append(QJsonObject{{"_id", id},
                               {"type", "vid"},
                               {"name", "Clip " + id.right(1)},
                               {"stat", 1},
                               {"time", 60000},
                               {"size", QJsonArray{QFileInfo(course.filePath(id + ".kivo")).size(), 0}},
                               {"cdn", QJsonArray{1, 0}}});
    QVERIFY(content.AddCourse(kLid, kCid, {{"name", "A"}}, items, 1));
    // The library as the player keeps it: the enrolment and the course, never synchronised.
    QSqlQuery q;
    q.prepare("INSERT INTO licenses (lid, key, user) VALUES (?, 'key', '{}')");
    q.addBindValue(kLid);
    QVERIFY(q.exec());
    q.prepare("INSERT INTO courses (lid, cid, info, data, path, sync, last) "
              "VALUES (?, ?, '{\"name\":\"A\"}', '[]', ?, 0, 0)");
    q.addBindValue(kLid);
    q.addBindValue(kCid);
    q.addBindValue(course.path());
    QVERIFY(q.exec());
    CONFS->Lang("English");
    // The second playback of a media resumes where the first stopped.
    CONFS->pcont = true;
    CONFS->Update("pcont", 1);
    const QString ca = course.filePath("ca.pem");
    QFile f(ca);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(stand->Ca().toPem());
    f.close();
    qputenv("KILL_CA", ca.toUtf8());
    qputenv("KILL_LID", kLid.toHex());
    qputenv("KILL_CID", kCid.toHex());
  }

  void init() {
    stand->ClearFaults();
    stand->ClearLog();
  }

  // Killed after 16 s of playback: the last save, at most ten seconds back, is in the database
  // and nothing was posted; the next start posts it once.
  void playing() {
    const QString id = "000000000000000000000001";
    const int struck = Kill(id, 16);
    QVERIFY(struck >= 16);
    QCOMPARE(Integrity(), QString("ok"));
    const int resume = TestEnv::Resume(QByteArray::fromHex(id.toLatin1()));
    QVERIFY2(resume >= struck - 10 && resume <= struck,
             qPrintable(QString("resume %1, killed at %2").arg(resume).arg(struck)));
    const QByteArray record = Record(id, {{0, Unit(resume)}});
    QCOMPARE(Stored(), QList<QByteArray>{record});
    // Kept for the figures in the same save as the position and the pending row.
    QCOMPARE(Seen::Load(QByteArray::fromHex(id.toLatin1())),
             (Watched::Ranges{{0, Unit(resume)}}));
    // The synchronisation alone.
    QCOMPARE(stand.Requests("POST", "/").size(), 1);

    NextStart(1);
    const QList<svc::Upload> got = stand->Uploads();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].record.toHex(), record.toHex());
    QCOMPARE(Stored(), QList<QByteArray>());
  }

  // Killed while the stop's post of 0-8 s hangs at the service, 2 s into the same media's
  // resumed playback: that record arrives once at the next start, the short rest never.
  void uploadInFlight() {
    const QString id = "000000000000000000000002";
    auto stall = [this] {
      svc::Fault f;
      f.stall = true;
      stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", f);
    };
    // Past the synchronisation, the stop's post is the next request to the API.
    const int struck = Kill(
        id, 10, {"8"}, [this] { return stand.Requests("POST", "/").size() > 1; }, stall);
    QVERIFY(struck >= 10);
    QCOMPARE(stand.Requests("POST", "/").size(), 2);
    QVERIFY(stand->Uploads().isEmpty());
    QCOMPARE(Integrity(), QString("ok"));
    const int resume = TestEnv::Resume(QByteArray::fromHex(id.toLatin1()));
    QVERIFY2(resume >= struck - 10 && resume <= struck,
             qPrintable(QString("resume %1, killed at %2").arg(resume).arg(struck)));
    const QByteArray record = Record(id, {{0, Unit(8)}});
    QCOMPARE(Stored(), QList<QByteArray>{record});
    // The stop kept 0-8 s; the 2 s after the resume add nothing.
    QCOMPARE(Seen::Load(QByteArray::fromHex(id.toLatin1())), (Watched::Ranges{{0, Unit(8)}}));

    stand->ClearFaults();
    stand->ClearLog();
    NextStart(1);
    const QList<svc::Upload> got = stand->Uploads();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].record.toHex(), record.toHex());
    QCOMPARE(Stored(), QList<QByteArray>());
  }
};

QTEST_MAIN(TstKill)
#include "tst_kill.moc"
