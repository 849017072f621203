// The download list's worker against the service stand-in, through the real network stack:
// the requests it makes, the end-of-request table, its bounds, stopping, and the disk.
#include "support/KivoMedia.h"
#include "support/Need.h"
#include "support/Refusals.h"
#include "support/Stand.h"

#include "BuildConfig.h"
#include "downloads/SDownloader.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kId = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
const QByteArray kKey = "enrolment-key";
const QString kMd5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
const QString kPath = "/" + kLid.toHex() + "/" + kMd5 + "/" + kCid.toHex() + "/" + kId.toHex() + ".kivo";
const QString kAddress = QStringLiteral("http%1://dl%2." ORVANE_CONTENT_DOMAIN) + kPath;

QByteArray Bytes(int n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char& c : b) c = char(gen.generate());
  return b;
}

struct Report {
  int id;
  double progress;
  int code;
  int sub;
};

}  // namespace

class TestDownloader : public QObject {
  Q_OBJECT

  Stand stand;
  QTemporaryDir dir;
  QByteArray media = KivoMedia(1000, 3);
  std::unique_ptr<SDownloader> worker;
  QList<Report> reports;
  // Every transfer has an id of its own, the last one `current`; a final report of an earlier
  // test's transfer may still be on its way (posted just after the worker went idle) and is
  // not this test's.
  int current = 0;
  int first = 1;
  // Set when the test asked for a stop: a final report before it is a fault.
  bool stopAsked = false;
  bool endedBeforeStop = false;

  QString File() const { return dir.filePath(kId.toHex() + ".kivo"); }

  void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
  }

  QByteArray Read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Hands a transfer to the worker as the list does.
  void Start(const QString& path, qint64 size) {
    const int id = ++current;
    worker->busy = true;
    worker->running = true;
    SDownloader* w = worker.get();
    QMetaObject::invokeMethod(
        w, [w, id, path, size] { w->Start(id, kAddress, path, size); }, Qt::QueuedConnection);
  }

  // Whether a report ends the transfer: a result code, or the file complete. A refused answer
  // is reported while the transfer goes on.
  static bool Ends(int code, double progress) {
    return (code != 0 && code != SDownloader::Refused) || progress >= 1;
  }

  // The final report of the transfer.
  const Report* Final() const {
    for (const Report& r : reports)
      if (Ends(r.code, r.progress)) return &r;
    return nullptr;
  }

  bool Ended() const { return !worker->busy && Final(); }

  QList<svc::Request> Media() const { return stand.Requests("GET", kPath); }

private slots:
  void initTestCase() {
    QVERIFY(stand.Up());
    QVERIFY(stand->Store().AddEnrolment(kLid, kKey));
    QVERIFY(stand->Store().AddMedia(kLid, kCid, kId, false, media, {0, 1, 2}));
    worker = std::make_unique<SDownloader>();
    connect(worker.get(), &SDownloader::Report, this, [this](int id, double p, int c, int s) {
      if (id < first) return;
      reports << Report{id, p, c, s};
      if (Ends(c, p) && !stopAsked) endedBeforeStop = true;
    });
  }

  void init() {
    stand->ClearFaults();
    stand->ClearLog();
    QFile::remove(File());
    reports.clear();
    first = current + 1;
    stopAsked = endedBeforeStop = false;
    worker->steps = 1;
  }

  void cleanup() {
    worker->Stop(true);
    QTRY_VERIFY(!worker->busy);
  }

  // A new file asks for everything, a partial one for what it lacks; either way the file ends
  // byte for byte as the service holds it and is reported complete for its row.
  void fetch_data() {
    QTest::addColumn<int>("present");
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << 0 << "r=0&f=3&v=33&bytes=0";
    QTest::newRow("400 bytes") << 400 << "r=0&f=3&v=33&bytes=400";
  }

  void fetch() {
    QFETCH(int, present);
    if (present) Put(File(), media.left(present));
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->id, current);
    QCOMPARE(Final()->progress, 1.0);
    QCOMPARE(Final()->code, 0);
    for (const Report& r : reports) QCOMPARE(r.id, current);
    const QList<svc::Request> log = Media();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].host, QString("dl0." ORVANE_CONTENT_DOMAIN));
    QTEST(log[0].query, "query");
    QVERIFY(!log[0].secure);
    QCOMPARE(Read(File()), media);
  }

  void completeFileMakesNoRequest() {
    Put(File(), media);
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(Final()->progress, 1.0);
    QVERIFY(stand->Log().isEmpty());
  }

  void redirectGoesToTheNamedHost() {
    svc::Fault moved;
    moved.status = 302;
    moved.times = 1;
    stand->AddFault("dl0.*", "*", moved);
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    const QList<svc::Request> log = Media();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1].host, QString("dl2." ORVANE_CONTENT_DOMAIN));
    QCOMPARE(QUrlQuery(log[1].query).queryItemValue("r"), QString("0"));
    QCOMPARE(Read(File()), media);
  }

  // 400: what the file held is thrown away and fetched again from the start with f=0.
  void status400Restarts() {
    Put(File(), Bytes(400, 9));
    svc::Fault refused;
    refused.status = 400;
    refused.times = 1;
    stand->AddFault("dl0.*", "*", refused);
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    const QList<svc::Request> log = Media();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].query, QString("r=0&f=3&v=33&bytes=400"));
    QCOMPARE(log[1].host, QString("dl0." ORVANE_CONTENT_DOMAIN));
    QCOMPARE(log[1].query, QString("r=0&f=0&v=33&bytes=0"));
    QCOMPARE(Read(File()), media);
  }

  // A cache file longer than the service's (a row whose file is still being uploaded) is
  // answered as the service answers it: thrown away and asked for again from the start with
  // f=0. The service's shorter file is then not the declared one: refused, the row kept.
  void longerThanTheServiceRestarts() {
    Put(File(), Bytes(media.size() + 500, 9));
    Start(File(), 2 * media.size());
    auto refused = [this] {
      for (const Report& r : reports)
        if (r.id == current && r.code == SDownloader::Refused) return true;
      return false;
    };
    QTRY_VERIFY(Media().size() >= 2 && refused());
    const QList<svc::Request> log = Media();
    QCOMPARE(log[0].query, QString("r=0&f=3&v=33&bytes=%1").arg(media.size() + 500));
    QCOMPARE(log[1].query, QString("r=0&f=0&v=33&bytes=0"));
    QVERIFY(!Final());
    QVERIFY(worker->busy);
    QCOMPARE(Read(File()), QByteArray());
  }

  void status404MarksTheRow() {
    Put(File(), media.left(100));
    svc::Fault gone;
    gone.status = 404;
    stand->AddFault("dl*", "*", gone);
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->code, 404);
    QCOMPARE(Final()->progress, 0.1);
    QCOMPARE(Media().size(), 1);
    // What was there stays.
    QCOMPARE(Read(File()), media.left(100));
  }

  // A network failure is retried on the same host after the wait, alternating plain and secure.
  void failuresAlternateSchemes() {
    // Cut after the head: a reset before it would be sent again by the network stack itself.
    svc::Fault reset;
    reset.cut = 0;
    reset.reset = true;
    reset.times = 2;
    stand->AddFault("dl0.*", "*", reset);
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    const QList<svc::Request> log = Media();
    QCOMPARE(log.size(), 3);
    const QList<bool> secure = {false, true, false};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(log[i].host, QString("dl0." ORVANE_CONTENT_DOMAIN));
      QCOMPARE(QUrlQuery(log[i].query).queryItemValue("r"), QString::number(i));
      QCOMPARE(log[i].secure, secure[i]);
    }
    QCOMPARE(Read(File()), media);
  }

  // With the full 15-second wait, a stop ends it long before it is over, reporting -1.
  void stopDuringTheWait() {
    worker->steps = 150;
    svc::Fault reset;
    reset.cut = 0;
    reset.reset = true;
    stand->AddFault("dl*", "*", reset);
    Start(File(), media.size());
    QTRY_COMPARE(Media().size(), 1);
    stopAsked = true;
    worker->Stop(false);
    QTRY_VERIFY_WITH_TIMEOUT(Ended(), 5000);
    QVERIFY(!endedBeforeStop);
    QCOMPARE(Final()->code, -1);
    QCOMPARE(Media().size(), 1);
  }

  // Answers that would otherwise be asked again at once, forever: each is bounded within the
  // transfer, after which the worker waits (a stop then ends it) or marks the row.
  void bounds_data() {
    QTest::addColumn<svc::Fault>("fault");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("code");
    svc::Fault moved;
    moved.status = 303;
    // Ten redirects in a row are followed, then the worker waits.
    QTest::newRow("3xx to a host without the file") << moved << 11 << -1;
    svc::Fault refused;
    refused.status = 400;
    // One restart from the beginning, then the status marks the row.
    QTest::newRow("400 after the restart") << refused << 2 << 400;
    svc::Fault nothing;
    nothing.status = 200;
    // An answer that adds no byte is waited for before it is asked again.
    QTest::newRow("2xx without bytes") << nothing << 1 << -1;
  }

  void bounds() {
    QFETCH(svc::Fault, fault);
    QFETCH(int, requests);
    QFETCH(int, code);
    worker->steps = 150;
    stand->AddFault("dl*", "*", fault);
    Start(File(), media.size());
    QTRY_COMPARE(Media().size(), requests);
    if (code == -1) {
      stopAsked = true;
      worker->Stop(false);
    }
    QTRY_VERIFY(Ended());
    QVERIFY(!endedBeforeStop || code != -1);
    QCOMPARE(Final()->code, code);
    QCOMPARE(Media().size(), requests);
  }

  // Answers that are not the part of the file asked for: nothing of them stays in the file, the
  // row is neither done nor failed, and it is asked again after waits that double (with 100 ms
  // steps: 0.1, 0.2, 0.4, 0.8, 1.6 s, so about five requests in 3 s where a fixed wait of
  // one step would make some twenty). Once the server is right, the file completes.
  void refused_data() { RefusedAnswers(media.size()); }

  void refused() {
    QFETCH(svc::Fault, fault);
    QFETCH(int, present);
    if (present) Put(File(), media.left(present));
    stand->AddFault("dl*", "*", fault);
    Start(File(), media.size());
    QTest::qWait(3000);
    const int asked = Media().size();
    QVERIFY2(asked >= 3 && asked <= 6, qPrintable(QString::number(asked)));
    QVERIFY(!Final());
    QVERIFY(worker->busy);
    // What was there stays; past it, only an answer without a length may be on its way in,
    // judged as its bytes come.
    const QByteArray held = Read(File());
    QVERIFY2(held.size() < media.size(), qPrintable(QString::number(held.size())));
    QCOMPARE(held.left(present), media.left(present));
    if (!fault.unsized) QCOMPARE(held.size(), present);
    bool shown = false;
    for (const Report& r : reports) shown |= r.id == current && r.code == SDownloader::Refused;
    QVERIFY(shown);

    stand->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(Ended(), 15000);
    QCOMPARE(Final()->progress, 1.0);
    QCOMPARE(Final()->code, 0);
    QCOMPARE(Read(File()), media);
  }

  // A file of the full size that is not a kivo file (a portal's pages, say) is not complete:
  // it is fetched again from the start.
  void fullSizeButNotKivo() {
    Put(File(), Bytes(media.size(), 9));
    Start(File(), media.size());
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->progress, 1.0);
    const QList<svc::Request> log = Media();
    QCOMPARE(log.size(), 1);
    QCOMPARE(QUrlQuery(log[0].query).queryItemValue("bytes"), QString("0"));
    QCOMPARE(Read(File()), media);
  }

  // Sizes of 2 GiB and more are refused as playback refuses them, before any file is made.
  void refusedSize() {
    Start(File(), qint64(1) << 31);
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->code, int(SDownloader::Size));
    QCOMPARE(Final()->sub, 2048);
    QVERIFY(!QFile::exists(File()));
    QVERIFY(stand->Log().isEmpty());
  }

  void unopenableFile() {
    Start(dir.filePath("missing/folder/x.kivo"), media.size());
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->code, int(SDownloader::Open));
    QCOMPARE(Final()->sub, int(QFileDevice::OpenError));
    QVERIFY(stand->Log().isEmpty());
  }

  // A small volume of its own: too little room asks nothing; a disk that fills up mid-transfer
  // ends it with code 3 and no retry.
  void smallVolume() {
    QTemporaryDir mnt;
    NEED(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", mnt.path()}) == 0,
         "the right to mount a small volume");
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {"-l", mnt.path()}); });
    const QString big = mnt.filePath(kId.toHex() + ".kivo");

    Start(big, 6 * 1048576);
    QTRY_VERIFY(Ended());
    QCOMPARE(Final()->code, int(SDownloader::Space));
    QVERIFY(stand->Log().isEmpty());
    QFile::remove(big);

    const QByteArray large = KivoMedia(3 * 1048576, 5);
    QVERIFY(stand->Store().AddMedia(kLid, kCid, kId, false, large, {0, 1, 2}));
    auto restore = qScopeGuard(
        [&] { stand->Store().AddMedia(kLid, kCid, kId, false, media, {0, 1, 2}); });
    svc::Fault slow;
    slow.throttle = 400000;
    stand->AddFault("dl*", "*", slow);
    reports.clear();
    Start(big, large.size());
    QTRY_VERIFY(!reports.isEmpty() && reports.last().progress > 0);
    QFile filler(mnt.filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(3 * 1048576, 'f'));
    filler.close();
    QTRY_VERIFY_WITH_TIMEOUT(Ended(), 20000);
    QCOMPARE(Final()->code, int(SDownloader::Write));
    // A full volume is what the file layer calls a resource error.
    QCOMPARE(Final()->sub, int(QFileDevice::ResourceError));
    QCOMPARE(Media().size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
