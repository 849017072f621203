// The download list page over a clock the test sets, with its worker fetching from the service
// stand-in: the window, rows leaving and failing, deleting, stale reports, pausing for
// playback, and whole courses.
#include "support/Desktop.h"
#include "support/KivoMedia.h"
#include "support/Stand.h"
#include "support/Unreachable.h"
#include "support/TestEnv.h"

#include "app/Edition.h"
#include "app/WDialog.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "library/Format.h"
#include "window/BButton.h"
#include "window/WLoad.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QNetworkProxy>
#include <QTest>
#include <QUrlQuery>

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kKey = "enrolment-key";
const QByteArray kA = QByteArray::fromHex("0000000000000000000000a1");
const QByteArray kB = QByteArray::fromHex("0000000000000000000000b2");
const QByteArray kC = QByteArray::fromHex("0000000000000000000000c3");
const QDate kDay(2026, 3, 10);

void Exec(const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q;
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

int Count(const QString& sql) {
  QSqlQuery q(sql);
  return q.next() ? q.value(0).toInt() : -1;
}

QString Hex(const QByteArray& id) {
  return QString::fromLatin1(id.toHex());
}

QString Remote(const QByteArray& mid) {
  return "/" + kLid.toHex() + "/" + QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex() +
         "/" + kCid.toHex() + "/" + mid.toHex() + ".kivo";
}

}  // namespace

class TestDownloads : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir folder;
  QMap<QByteArray, QByteArray> media;
  QDateTime now;
  std::unique_ptr<SDownloads> page;

  QString File(const QByteArray& mid) const { return folder.filePath(mid.toHex() + ".kivo"); }

  QByteArray Read(const QByteArray& mid) const {
    QFile f(File(mid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  void Page() {
    page = std::make_unique<SDownloads>();
    page->night.clock = [this] { return now; };
    page->worker->steps = 1;
  }

  WDownload* Add(const QByteArray& mid, qint64 size = -1) {
    if (size < 0) size = media.value(mid).size();
    if (!page->Add(kLid, kCid, mid, false, size, "file " + mid.right(1).toHex())) return nullptr;
    return page->rows.last();
  }

  void At(const QString& hms) { now = QDateTime(kDay, QTime::fromString(hms, "HH:mm:ss")); }

  QStringList Names() const {
    QStringList out;
    for (WDownload* r : page->rows) out << r->name;
    return out;
  }

  int Requests(const QByteArray& mid) const { return stand.Requests("GET", Remote(mid)).size(); }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY(stand.Up());
    QVERIFY(stand->Store().AddEnrolment(kLid, kKey));
    media[kA] = KivoMedia(300000, 1);
    media[kB] = KivoMedia(5000, 2);
    media[kC] = KivoMedia(7000, 3);
    for (auto it = media.cbegin(); it != media.cend(); ++it)
      QVERIFY(stand->Store().AddMedia(kLid, kCid, it.key(), false, it.value(), {0, 1}));
    Exec("INSERT INTO licenses (lid, key) VALUES (?, ?)", {kLid, kKey});
    Exec("INSERT INTO courses (lid, cid, path) VALUES (?, ?, ?)", {kLid, kCid, folder.path()});
  }

  void init() {
    Exec("DELETE FROM downloads");
    Exec("UPDATE courses SET data = NULL");
    for (const QByteArray& mid : media.keys()) QFile::remove(File(mid));
    stand->ClearFaults();
    stand->ClearLog();
    At("04:00:00");
    Page();
  }

  void cleanup() { page.reset(); }

  // Off: the notice shows, the button hides, and nothing is ever asked.
  void off() {
    Add(kB);
    page->Set(-1, 0);
    QVERIFY(!page->offNotice->isHidden());
    QVERIFY(page->pauseButton->isHidden());
    QVERIFY(page->emptyNotice->isHidden());
    page->Next();
    page->Pause(false, {});
    QVERIFY(!page->worker->busy);
    QVERIFY(!page->timer.isActive());
    QVERIFY(stand->Log().isEmpty());
    page->Set(2, 6);
    QVERIFY(page->offNotice->isHidden());
    QVERIFY(!page->pauseButton->isHidden());
  }

  // Hours a settings record may hold but the window cannot use.
  void hoursOutOfRange() {
    Add(kB);
    page->Set(99, 100);
    QVERIFY(!page->offNotice->isHidden());
    QVERIFY(!page->timer.isActive());
    page->Set(3, 2);
    QCOMPARE(page->till, 4);
    QVERIFY(page->timer.isActive());
  }

  void helpLink() {
    Opener opener;
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    domain = "orvane.test/en";
    page->helpButton->click();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(opener.urls, QStringList({"https://orvane.test/en/player/help/downloads"}));
  }

  // The window 2 to 6 seen at three moments: what runs, when the timer fires, what is said.
  void window_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("timer");
    QTest::addColumn<QString>("opens");
    QTest::newRow("01:59:59") << "01:59:59" << false << 2000 << "Downloads Start 02:00.";
    QTest::newRow("04:00") << "04:00:00" << true << 7201000 << "";
    QTest::newRow("07:00") << "07:00:00" << false << 68401000 << "Downloads Start 02:00.";
  }

  void window() {
    QFETCH(QString, time);
    QFETCH(bool, runs);
    QFETCH(QString, opens);
    At(time);
    Add(kB);
    page->Set(2, 6);
    QCOMPARE(page->inWindow, runs);
    QVERIFY(page->timer.isActive());
    QTEST(page->timer.interval(), "timer");
    QCOMPARE(page->opensNotice->isHidden(), opens.isEmpty());
    if (!opens.isEmpty()) QCOMPARE(page->opensNotice->text(), opens);
    QCOMPARE(page->worker->busy.load(), runs);
    if (runs) QTRY_VERIFY(page->rows.isEmpty());
    QCOMPARE(Requests(kB), runs ? 1 : 0);
  }

  // The timer's run into the window starts the list; its run out of it stops the worker.
  void enteringAndLeaving() {
    At("01:59:59");
    Add(kA);
    svc::Fault slow;
    slow.throttle = 20000;
    stand->AddFault("dl*", Remote(kA), slow);
    page->Set(2, 6);
    QVERIFY(!page->worker->busy);
    At("02:00:01");
    page->Schedule();
    QVERIFY(page->worker->busy);
    QCOMPARE(page->timer.interval(), 14400000);
    QTRY_VERIFY(page->rows.first()->have > 0);
    At("06:00:01");
    page->Schedule();
    QVERIFY(!page->inWindow);
    QTRY_VERIFY(!page->worker->busy);
    QTRY_COMPARE(page->rows.first()->code, -1);
    QCOMPARE(page->rows.size(), 1);
  }

  // Finished files leave the list and the table, and the empty notice comes back.
  void finishedRowsLeave() {
    QVERIFY(!page->emptyNotice->isHidden());
    Add(kB);
    Add(kC);
    QVERIFY(page->emptyNotice->isHidden());
    QCOMPARE(page->leftNotice->text(), QString("Downloads Left \u2066" "12 KB\u2069."));
    page->Set(2, 6);
    QTRY_VERIFY(page->rows.isEmpty());
    QCOMPARE(Count("SELECT COUNT(*) FROM downloads"), 0);
    // What was fetched stays said until the learner clears it; then the list is empty again.
    QVERIFY(page->emptyNotice->isHidden());
    QVERIFY(!page->fetchedNotice->isHidden());
    QCOMPARE(page->fetchedNotice->text(), QString("Downloads Fetched 2 \u2066" "12 KB\u2069."));
    page->clearButton->click();
    QVERIFY(page->fetchedNotice->isHidden());
    QVERIFY(!page->emptyNotice->isHidden());
    QVERIFY(page->leftNotice->isHidden());
    QCOMPARE(Read(kB), media[kB]);
    QCOMPARE(Read(kC), media[kC]);
  }

  // With the window off, the list says when files are fetched and offers Download Now, which
  // fetches at once until the list is empty; a file added after that waits again.
  void downloadNow() {
    page->Set(-1, 0);
    QVERIFY(page->nowButton->isHidden());
    Add(kB);
    Add(kC);
    QVERIFY(!page->nowButton->isHidden());
    QCOMPARE(page->opensNotice->text(), QString("Downloads Only Now."));
    QVERIFY(!page->opensNotice->isHidden());
    QVERIFY(!page->worker->busy);
    page->nowButton->click();
    QVERIFY(page->nowButton->isHidden());
    QVERIFY(!page->pauseButton->isHidden());
    QTRY_VERIFY(page->rows.isEmpty());
    QCOMPARE(Read(kB), media[kB]);
    QCOMPARE(Read(kC), media[kC]);
    QCOMPARE(page->fetchedNotice->text(), QString("Downloads Fetched 2 \u2066" "12 KB\u2069."));
    QVERIFY(!page->now);
    QVERIFY(page->pauseButton->isHidden());
    Add(kA);
    QVERIFY(!page->worker->busy);
    QVERIFY(!page->nowButton->isHidden());
    QCOMPARE(Requests(kA), 0);
  }

  // Pausing ends Download Now: the transfer stops and the file waits for the window.
  void pauseEndsDownloadNow() {
    svc::Fault slow;
    slow.throttle = 20000;
    stand->AddFault("dl*", Remote(kA), slow);
    page->Set(-1, 0);
    WDownload* a = Add(kA);
    page->Now();
    QTRY_VERIFY(a->have > 0);
    page->pauseButton->click();
    QVERIFY(!page->now);
    QTRY_VERIFY(!page->worker->busy);
    QVERIFY(!page->nowButton->isHidden());
    QCOMPARE(page->rows.size(), 1);
  }

  // No host answers at all: the row says it waits for the network and why, its ring stops, and
  // it stays in line; once the network is back it completes by itself.
  void waitingForTheNetwork_data() { Unreachable::Rows("why"); }

  void waitingForTheNetwork() {
    QFETCH(int, way);
    QFETCH(QString, why);
    auto proxy = qScopeGuard([this] { QNetworkProxy::setApplicationProxy(stand->Proxy()); });
    Unreachable::Apply(way, *stand.service);
    page->worker->steps = 5;
    WDownload* b = Add(kB);
    page->Set(2, 6);
    QTRY_VERIFY(!b->detail->isHidden());
    QCOMPARE(b->detail->text(), Format::Mark(true) + "Waiting for the network: " + why);
    QVERIFY(b->ring->isHidden());
    QCOMPARE(b->code, 0);
    QCOMPARE(page->current, b);
    QNetworkProxy::setApplicationProxy(stand->Proxy());
    stand->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(page->rows.isEmpty(), 10000);
    QCOMPARE(Read(kB), media[kB]);
  }

  // A file removed while the list fetches it: the worker is stopped and waited for before the
  // file goes, so nothing is written into a file no longer on disk and reported complete; the
  // row stays listed and fetches the file again.
  void fileRemovedDuringTransfer() {
    svc::Fault slow;
    slow.throttle = 20000;
    stand->AddFault("dl*", Remote(kA), slow);
    WDownload* a = Add(kA);
    page->Set(2, 6);
    QTRY_VERIFY(a->have > 0);
    stand->ClearFaults();
    page->Release(kA, [this] { QVERIFY(QFile::remove(File(kA))); });
    QCOMPARE(page->rows, QList<WDownload*>({a}));
    QTRY_VERIFY_WITH_TIMEOUT(page->rows.isEmpty(), 10000);
    QCOMPARE(Read(kA), media[kA]);
  }

  // A network that answers with its own page: the row stays listed, in line, and shows why;
  // the next file is not started in its place. Once the answers are the file, it completes.
  void refusedAnswersKeepTheRow() {
    svc::Fault portal;
    portal.status = 200;
    portal.body = "<html><body>Sign in to the network</body></html>";
    portal.headers = {{"Content-Type", "text/html"}};
    stand->AddFault("dl*", "*", portal);
    WDownload* b = Add(kB);
    Add(kC);
    page->Set(2, 6);
    QTRY_VERIFY(b->error && !b->error->isHidden());
    QCOMPARE(b->error->toolTip(), QString("File Refused."));
    QTest::qWait(1000);
    QCOMPARE(Names(), QStringList({"file b2", "file c3"}));
    QCOMPARE(b->code, 0);
    QCOMPARE(page->current, b);
    QVERIFY(page->worker->busy);
    QCOMPARE(Requests(kC), 0);
    QCOMPARE(QFileInfo(File(kB)).size(), 0);
    stand->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(page->rows.isEmpty(), 15000);
    QCOMPARE(Read(kB), media[kB]);
    QCOMPARE(Read(kC), media[kC]);
  }

  // Rows come back from the table in id order; a second listing of a file adds nothing.
  void loadsInOrder() {
    Add(kC);
    Add(kB);
    QVERIFY(!Add(kC));
    page.reset();
    Page();
    QCOMPARE(Names(), QStringList({"file c3", "file b2"}));
    QVERIFY(page->emptyNotice->isHidden());
  }

  void deletingTheCurrentRowStartsTheNext() {
    svc::Fault slow;
    slow.throttle = 20000;
    stand->AddFault("dl*", Remote(kA), slow);
    WDownload* a = Add(kA);
    Add(kB);
    page->Set(2, 6);
    QTRY_VERIFY(a->have > 0);
    QCOMPARE(page->current, a);
    page->Delete(a);
    QTRY_VERIFY(page->rows.isEmpty());
    QCOMPARE(Read(kB), media[kB]);
    QCOMPARE(Count("SELECT COUNT(*) FROM downloads"), 0);
    // What was fetched of the deleted one stays on disk.
    QVERIFY(QFileInfo(File(kA)).size() > 0);
    QVERIFY(QFileInfo(File(kA)).size() < media[kA].size());
  }

  // Reports name their row: one about another row, or one that is gone, touches nothing else.
  void staleReports() {
    page->Set(2, 6);
    page->Pause(true, {});
    WDownload* a = Add(kA);
    WDownload* b = Add(kB);
    page->current = b;
    page->Update(a->id, 1.0, 0, 0);
    QCOMPARE(page->rows, QList<WDownload*>({b}));
    QCOMPARE(Count("SELECT COUNT(*) FROM downloads"), 1);
    page->Update(12345, 1.0, 0, 0);
    page->Update(12345, 0.5, 404, 0);
    QCOMPARE(page->rows.size(), 1);
    QCOMPARE(b->code, 0);
    // While it is fetched: its speed and the time it still needs, by the list's clock. Busy is
    // only pretended here, and must not outlive the test.
    page->worker->busy = true;
    auto idle = qScopeGuard([this] { page->worker->busy = false; });
    page->rate.Begin(now.toMSecsSinceEpoch(), 0);
    page->Update(b->id, 0.1, 0, 0);
    QVERIFY(b->detail->isHidden());
    now = now.addSecs(1);
    page->Update(b->id, 0.2, 0, 0);
    QVERIFY(!b->detail->isHidden());
    QCOMPARE(b->detail->text(), Format::Mark(true) + "Download Rate 1 KB 0:04.");
    QCOMPARE(b->status->text(), QString("20%"));
    // The end of an earlier transfer of the row being fetched again.
    page->Update(b->id, 0.3, -1, 0);
    page->worker->busy = false;
    QCOMPARE(b->code, 0);
    page->Update(b->id, 0.3, 404, 0);
    QCOMPARE(b->code, 404);
    QVERIFY(b->error && !b->error->isHidden());
    QVERIFY(!page->resetButton->isHidden());
    QCOMPARE(b->status->text(), QString("30%"));
  }

  // A media starting while its own file is fetched: the transfer has stopped when Pause
  // returns, and stopping playback resumes the list from where the file ends.
  void playbackPausesTheList() {
    svc::Fault slow;
    slow.throttle = 20000;
    slow.query = "r=*";
    stand->AddFault("dl*", Remote(kA), slow);
    WDownload* a = Add(kA);
    page->Set(2, 6);
    QTRY_VERIFY(a->have > 0);
    page->Pause(true, kA);
    QVERIFY(!page->worker->busy);
    QCOMPARE(page->pauseButton->icon().cacheKey(), page->playOnIcon.cacheKey());
    const qint64 kept = QFileInfo(File(kA)).size();
    QVERIFY(kept > 0);
    QCOMPARE(Requests(kA), 1);
    // Before the resumed request can reach the stand-in: the worker sends it at once.
    stand->ClearFaults();
    page->Pause(false, {});
    QVERIFY(page->worker->busy);
    QCOMPARE(page->pauseButton->icon().cacheKey(), page->pauseOnIcon.cacheKey());
    QTRY_VERIFY(page->rows.isEmpty());
    const QList<svc::Request> log = stand.Requests("GET", Remote(kA));
    QCOMPARE(log.size(), 2);
    QVERIFY(QUrlQuery(log[1].query).queryItemValue("bytes").toLongLong() >= kept);
    QCOMPARE(Read(kA), media[kA]);
  }

  // Rows that cannot be fetched are marked and skipped; the others go on.
  void rowsThatCannotBeFetched_data() {
    QTest::addColumn<QByteArray>("cid");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");
    const QByteArray gone = QByteArray::fromHex("ffffffffffffffffffffffff");
    const QByteArray relative = QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeeeee");
    QTest::newRow("course gone") << gone << qint64(5000) << 4 << "File Nowhere.";
    QTest::newRow("relative folder") << relative << qint64(5000) << 4 << "File Nowhere.";
    QTest::newRow("2 GiB") << kCid << (qint64(1) << 31) << 15 << "File Size 2048.";
    QTest::newRow("4 GiB") << kCid << (qint64(1) << 32) << 15 << "File Size 4096.";
  }

  void rowsThatCannotBeFetched() {
    QFETCH(QByteArray, cid);
    QFETCH(qint64, size);
    Exec("INSERT OR REPLACE INTO courses (lid, cid, path) VALUES (?, ?, 'here')",
         {kLid, QByteArray::fromHex("eeeeeeeeeeeeeeeeeeeeeeee")});
    QVERIFY(page->Add(kLid, cid, kC, false, size, "bad"));
    WDownload* bad = page->rows.last();
    Add(kB);
    page->Set(2, 6);
    QTRY_COMPARE(page->rows.size(), 1);
    QTEST(bad->code, "code");
    QVERIFY(bad->error && !bad->error->isHidden());
    QTEST(bad->error->toolTip(), "tip");
    QVERIFY(!page->resetButton->isHidden());
    QCOMPARE(Requests(kC), 0);
    QCOMPARE(Read(kB), media[kB]);
    QVERIFY(!QFile::exists(QDir::current().filePath(kC.toHex() + ".kivo")));
  }

  // A refused file keeps its mark until the errors are reset, then it is fetched.
  void resetPutsFailedRowsBack() {
    svc::Fault gone;
    gone.status = 404;
    gone.times = 1;
    stand->AddFault("dl*", Remote(kC), gone);
    WDownload* c = Add(kC);
    Add(kB);
    page->Set(2, 6);
    QTRY_COMPARE(page->rows, QList<WDownload*>({c}));
    QCOMPARE(c->code, 404);
    QVERIFY(!c->error->isHidden());
    page->Next();
    QVERIFY(!page->worker->busy);
    page->Reset();
    QVERIFY(page->resetButton->isHidden());
    QVERIFY(c->error->isHidden());
    QTRY_VERIFY(page->rows.isEmpty());
    QCOMPARE(Read(kC), media[kC]);
  }

  // A whole course: its media in course order, once each, complete files left out.
  void wholeCourse() {
    page->Set(-1, 0);
    QVERIFY(!page->AddCourse(kLid, kCid));
    QVERIFY(page->rows.isEmpty());
    const QString item = R"({"type":"vid","_id":"%1","name":"%2","stat":1,"size":[%3,0],"cdn":[1,0]})";
    QJsonArray items = QJsonDocument::fromJson(
        ("[" + QString(R"({"type":"seg","name":"S","stat":1},)") +
         item.arg(Hex(kC)).arg("c").arg(media[kC].size()) + "," +
         item.arg(Hex(kA)).arg("a").arg(media[kA].size()) + "," +
         item.arg(Hex(kC)).arg("c again").arg(media[kC].size()) + "," +
         item.arg(Hex(kB)).arg("b").arg(media[kB].size()) + "]")
            .toUtf8())
                           .array();
    QCOMPARE(items.size(), 5);
    QFile done(File(kA));
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.write(media[kA]);
    done.close();
    Exec("UPDATE courses SET data = ?", {QJsonDocument(items).toJson()});
    QVERIFY(page->AddCourse(kLid, kCid));
    QCOMPARE(Names(), QStringList({"c", "b"}));
    // Again: everything is listed already.
    QVERIFY(page->AddCourse(kLid, kCid));
    QCOMPARE(Names(), QStringList({"c", "b"}));
    QCOMPARE(Count("SELECT COUNT(*) FROM downloads"), 2);
  }

  // A course never synchronised waits for its synchronisation; one that still has no item list
  // afterwards is explained, and another course's view leaves it alone.
  void courseNeverSynchronised() {
    page->waitLid = kLid;
    page->waitCid = kCid;
    page->Synced(kLid, QByteArray::fromHex("111111111111111111111111"));
    QVERIFY(page->waitLid.isEmpty());
    QVERIFY(page->rows.isEmpty());

    page->waitLid = kLid;
    page->waitCid = kCid;
    page->Synced(kLid, kCid);
    WDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) shown = d;
    QVERIFY(shown);
    bool said = false;
    for (QLabel* l : shown->findChildren<QLabel*>()) said = said || l->text().contains("Course Unsynced.");
    QVERIFY(said);
    shown->close();

    const QString item = R"([{"type":"aud","_id":"%1","name":"b","stat":1,"size":[%2,0],"cdn":[1,0]}])";
    Exec("UPDATE courses SET data = ?", {QVariant(item.arg(Hex(kB)).arg(media[kB].size()))});
    page->waitLid = kLid;
    page->waitCid = kCid;
    page->Synced(kLid, kCid);
    QCOMPARE(Names(), QStringList({"b"}));
  }
};

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
