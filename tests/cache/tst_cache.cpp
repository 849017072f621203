/*
 * Plays media through Decoder and its Downloader against a local service reached by way of the
 * application proxy, then compares the bytes read, the cache file in the course folder and the
 * requests the service logged. Service, database and decoder are built once in initTestCase() and
 * shared; init() resets faults, log, folder and decoder state before each test or data row, and
 * cleanup() stops and closes the decoder. A test sets up faults or a cache file first, then calls
 * Open(), which starts any download needed, and then reads. Reading blocks while bytes are
 * awaited, so stops and seeks come from a second thread.
 */
#include "support/KivoMedia.h"
#include "support/Need.h"
#include "support/Refusals.h"
#include "support/Unreachable.h"
#include "support/TestEnv.h"

#include "BuildConfig.h"

#include "Service.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/EX.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <chrono>
#include <thread>

extern "C" {
#include <libavutil/error.h>
}

// Lets addColumn() and QFETCH carry a list of faults as test data.
Q_DECLARE_METATYPE(QList<svc::Fault>)

namespace {

// Each id is 12 bytes and appears as 24 hex digits in request paths; kId also names the cache
// file.
const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kId = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
const QByteArray kKey = "enrolment-key";

// The fixed seed gives the same bytes on every run.
QByteArray Bytes(int n) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator gen(7);
  for (char& c : b) c = char(gen.generate());
  return b;
}

// Reads the whole media through the decoder's read callback, as the container reader does.
QByteArray ReadAll(Decoder& d) {
  // Reading starts at decoder.pos, so the result is the whole media only from position 0, which
  // init() sets.
  QByteArray out;
  char buf[65536];
  for (;;) {
    int n = d.Read(reinterpret_cast<uint8_t*>(buf), sizeof buf);
    // AVERROR_EOF is itself negative and has to be tested before the general error check.
    if (n == AVERROR_EOF) break;
    if (n < 0) throw EX{-1, n, {}};
    out.append(buf, n);
  }
  return out;
}

// Turns the outcome of f into a number to compare: the code of the EX it threw, or -1 if it ended
// without one. Code 0 is a real outcome here, that of a read ended by a stop.
int Code(const std::function<void()>& f) {
  try {
    f();
  } catch (const EX& e) {
    return e.code;
  }
  return -1;
}

}  // namespace

class TestCache : public QObject {
  Q_OBJECT

  TestEnv env;
  // Members are destroyed in reverse order, so the decoder goes before the service it talks to,
  // and both go before these directories and the environment.
  QTemporaryDir root, certs, course;
  std::unique_ptr<svc::Service> service;
  std::unique_ptr<Decoder> decoder;
  // 3158073 bytes, which is 48 buffers of 65536 and 12345 over, so the end of the media does not
  // fall on a buffer boundary.
  QByteArray media = KivoMedia(3 * 1048576 + 12345, 7);

  // Each bit of the mask admits a pair of host numbers: bit n stands for dl(2n) and dl(2n+1). The
  // default 0b101 has bits 0 and 2 and so allows dl0, dl1, dl4 and dl5, while 0b11 allows dl0 to
  // dl3.
  MediaItem Item(int mask = 0b101) const {
    MediaItem item;
    item.id = kId;
    item.size[0] = media.size();
    item.cdn[0] = mask;
    return item;
  }

  // Keeps the log's order, so the first entry belongs to the first media request. Requests to
  // hosts not starting with "dl" are left out.
  QList<QUrlQuery> Queries() const {
    QList<QUrlQuery> out;
    for (const auto& r : service->Log())
      if (r.host.startsWith("dl")) out << QUrlQuery(r.query);
    return out;
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    service = std::make_unique<svc::Service>(root.path(), certs.path());
    QVERIFY2(service->Start(), qPrintable(service->Error()));
    // Sends requests for the content host names to the local service, so it has to be set before
    // anything is downloaded.
    QNetworkProxy::setApplicationProxy(service->Proxy());
    QVERIFY(service->Store().AddEnrolment(kLid, kKey));
    QVERIFY(service->Store().AddMedia(kLid, kCid, kId, false, media, {0, 1, 2, 3, 4, 5}));
    decoder = std::make_unique<Decoder>();
    QString md5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
    // Starts with a dot because the downloader puts the host label, such as "dl0", in front and
    // the media's file name behind. The key enters the path as its MD5 in hex.
    decoder->downloader->Base("." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" + md5 + "/" +
                              kCid.toHex() + "/");
  }

  void init() {
    service->ClearFaults();
    service->ClearLog();
    // The tests share one media id, so a file left by the previous test would count as cached and
    // suppress the requests the next one expects.
    QDir(course.path()).removeRecursively();
    QDir().mkpath(course.path());
    decoder->folder = QDir(course.path());
    decoder->confs = CONFS->Media();
    decoder->confs.pcache = 1;
    decoder->pos = 0;
    // Undoes the stop set by the last cleanup(), which would otherwise end the next read at once
    // with code 0.
    decoder->stop.Claim(decoder->stop.Issue());
    // Clears a seek still pending from seekWhileWaiting(), which would make the next Read() return
    // EAGAIN.
    decoder->seek.Done();
  }

  void cleanup() {
    decoder->stop.Set();
    // Ends the download before init() deletes the folder it writes to.
    decoder->Close();
  }

  void downloadsWhileReading() {
    decoder->Open(Item());
    QSignalSpy loading(decoder.get(), &Decoder::Loading);
    QCOMPARE(ReadAll(*decoder), media);
    QCOMPARE(decoder->downloader->error.load(), 0);
    QVERIFY(!loading.isEmpty());
    QCOMPARE(loading.last().at(0).toDouble(), 1.0);

    QList<QUrlQuery> q = Queries();
    QVERIFY(!q.isEmpty());
    // A fresh file is asked for from offset 0. In maskZero() the second request carries r=1.
    QCOMPARE(q.first().toString(), QString("bytes=0&r=0&f=3&v=33"));
    auto log = service->Log();
    QString md5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
    QCOMPARE(log.first().path,
             "/" + kLid.toHex() + "/" + md5 + "/" + kCid.toHex() + "/" + kId.toHex() + ".kivo");
    QVERIFY(QRegularExpression("^dl[0145]\\.").match(log.first().host).hasMatch());

    QFile cached(course.filePath(kId.toHex() + ".kivo"));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), media);
  }

  void completeFileMakesNoRequest() {
    QFile f(course.filePath(kId.toHex() + ".kivo"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(media);
    f.close();
    decoder->Open(Item());
    QSignalSpy loading(decoder.get(), &Decoder::Loading);
    // With 1000 bytes left, a 4096-byte read returns 1000 and the next one reports the end.
    decoder->pos = media.size() - 1000;
    char buf[4096];
    QCOMPARE(decoder->Read(reinterpret_cast<uint8_t*>(buf), sizeof buf), 1000);
    QCOMPARE(decoder->Read(reinterpret_cast<uint8_t*>(buf), sizeof buf), AVERROR_EOF);
    QCOMPARE(loading.size(), 2);
    // The arguments begin with the loaded share, the status text and the offline mark; a complete
    // file gives 1.0, no text and false.
    QCOMPARE(loading.at(0), (QList<QVariant>{1.0, QString(), false, 0}));
    QVERIFY(service->Log().isEmpty());
    QVERIFY(!decoder->downloader->running);
  }

  // Whatever the network does, the cache file ends up holding exactly the server's bytes.
  void faults_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QList<svc::Fault>>("faults");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("offsets");  // the "bytes" of the first requests
    svc::Fault cut;
    cut.cut = 700000;
    // Ends two answers after 700000 bytes each. The requests then start at 0, 700000 and 1400000,
    // and the third is answered in full.
    cut.times = 2;
    svc::Fault reset = cut;
    reset.reset = true;
    svc::Fault notFound;
    notFound.status = 404;
    // A body that must not reach the cache file: if it did, the next offset would be 5000 instead
    // of 0.
    notFound.body = QByteArray(5000, 'x');
    notFound.times = 3;
    svc::Fault moved;
    moved.status = 302;
    moved.body = "elsewhere";
    svc::Fault broken;
    broken.status = 500;
    broken.body = QByteArray(100, 'e');
    broken.times = 1;
    svc::Fault once = cut;
    once.times = 1;
    svc::Fault unavailable;
    unavailable.status = 503;
    svc::Fault stall;
    stall.cut = 100000;
    stall.stall = true;
    stall.times = 1;
    QTest::newRow("short answers")
        << "dl*" << QList<svc::Fault>{cut} << 0 << QStringList{"0", "700000", "1400000"};
    QTest::newRow("connection resets")
        << "dl*" << QList<svc::Fault>{reset} << 0 << QStringList{"0", "700000", "1400000"};
    QTest::newRow("404 bodies") << "dl*" << QList<svc::Fault>{notFound} << 0
                                << QStringList{"0", "0", "0", "0"};
    // The fault has no count and keeps hitting dl0, but dl1 to dl3 still serve the file. The
    // offsets are left empty because the order of hosts is not what is tested.
    QTest::newRow("one host redirects") << "dl0*" << QList<svc::Fault>{moved} << 0 << QStringList{};
    // The faults are used up in turn: the first answer stops at 700000, the request from there
    // gets the 500, and the download begins again at 0.
    QTest::newRow("server error mid-file refetches")
        << "dl*" << QList<svc::Fault>{once, broken} << 0 << QStringList{"0", "700000", "0"};
    // 580 is the player's own code, not the 302 the hosts sent; it comes once there is no host
    // left to turn to.
    QTest::newRow("every host redirects")
        << "dl*" << QList<svc::Fault>{moved} << 580 << QStringList{"0", "0"};
    // Unlike 404 or 500, a 503 is not retried until it works: the read fails with the status as
    // its code.
    QTest::newRow("fatal status") << "dl*" << QList<svc::Fault>{unavailable} << 503
                                  << QStringList{"0"};
    // The answer goes silent after 100000 bytes without closing. The timeout has to end it, and
    // the bytes received are kept, so the next request starts at 100000.
    QTest::newRow("stalled answer times out")
        << "dl*" << QList<svc::Fault>{stall} << 0 << QStringList{"0", "100000"};
  }
  void faults() {
    QFETCH(QString, host);
    QFETCH(QList<svc::Fault>, faults);
    QFETCH(int, error);
    QFETCH(QStringList, offsets);
    for (const auto& f : faults) service->AddFault(host, "*", f);
    decoder->Open(Item(0b11));
    if (error) {
      // The failure has to show twice: thrown to the reader and stored in the downloader.
      QCOMPARE(Code([&] { ReadAll(*decoder); }), error);
      QCOMPARE(decoder->downloader->error.load(), error);
    } else {
      QCOMPARE(ReadAll(*decoder), media);
    }
    // Closed first, so that nothing is written to the file while it is compared.
    decoder->Close();
    QFile cached(course.filePath(kId.toHex() + ".kivo"));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QByteArray got = cached.readAll();
    // A failed download may leave a short or even empty file, but what is there must be a true
    // beginning of the media.
    QCOMPARE(got, media.left(got.size()));
    QStringList seen;
    for (const auto& q : Queries()) seen << q.queryItemValue("bytes");
    // Compares just the leading requests; a row may cause more than it lists.
    QCOMPARE(seen.mid(0, offsets.size()), offsets);
  }

  // Answers that are not the part of the file asked for are not kept in the cache file: they
  // are asked for again after pauses that double from 0.2 s (about four requests in 3 s, where
  // the pauses of other failures would allow some fifteen), and the reader's wait says why.
  // Once the server is right, the file completes.
  void refused_data() { RefusedAnswers(media.size()); }

  void refused() {
    QFETCH(svc::Fault, fault);
    QFETCH(int, present);
    const QString path = course.filePath(kId.toHex() + ".kivo");
    // Starts the row with a correct beginning of the file already cached. The inner scope closes,
    // and so flushes, the file before Open() looks at it.
    if (present) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(media.left(present));
    }
    service->AddFault("dl*", "*", fault);
    decoder->Open(Item(0b11));
    QTest::qWait(3000);
    const int asked = Queries().size();
    // With pauses of 0.2, 0.4, 0.8 and 1.6 s, requests go out at about 0, 0.2, 0.6, 1.4 and 3.0 s.
    // The bounds leave room for a slow machine and still exclude steady short pauses.
    QVERIFY2(asked >= 2 && asked <= 6, qPrintable(QString::number(asked)));
    QVERIFY2(decoder->downloader->Status().startsWith("Download Refused http://dl"),
             qPrintable(decoder->downloader->Status()));
    // What was there stays; past it, only an answer without a length may be on its way in,
    // judged as its bytes come.
    QFile cached(path);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    const QByteArray held = cached.readAll();
    QVERIFY2(held.size() < media.size(), qPrintable(QString::number(held.size())));
    QCOMPARE(held.left(present), media.left(present));
    if (!fault.unsized) QCOMPARE(held.size(), present);

    service->ClearFaults();
    // The pause in progress has to run out before the next request, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(!decoder->downloader->running, 15000);
    QCOMPARE(decoder->downloader->error.load(), 0);
    QCOMPARE(ReadAll(*decoder), media);
  }

  // A file of the full size that is not a kivo file is not complete: emptied and fetched again.
  void fullSizeButNotKivo() {
    QFile f(course.filePath(kId.toHex() + ".kivo"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The right length with the wrong content, so a check of the size alone would accept it. The
    // first request asking for offset 0 shows that nothing of it was kept.
    f.write(Bytes(media.size()));
    f.close();
    decoder->Open(Item());
    QCOMPARE(ReadAll(*decoder), media);
    QCOMPARE(Queries().first().queryItemValue("bytes"), QString("0"));
  }

  void partialFileResumes() {
    QFile f(course.filePath(kId.toHex() + ".kivo"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(media.left(1000000));
    f.close();
    decoder->Open(Item());
    QCOMPARE(ReadAll(*decoder), media);
    // The offset equals the length already on disk; the bytes before it are not fetched again.
    QCOMPARE(Queries().first().queryItemValue("bytes"), QString("1000000"));
  }

  // Failures are retried without end, with growing pauses; after five double passes over the
  // hosts the reader's wait shows why. One host keeps the passes short.
  void statusTextAfterFiveDoublePasses() {
    svc::Fault notFound;
    notFound.status = 404;
    service->AddFault("dl*", "*", notFound);
    // Mask 1 leaves dl0 and dl1, so a double pass is two requests and five of them make the ten
    // attempts checked below.
    decoder->Open(Item(1));
    std::atomic<int> code{-1};
    // Read() blocks while the download keeps failing, so it gets a thread of its own and this one
    // is free to watch the status.
    std::thread reader([&] { code = Code([&] { ReadAll(*decoder); }); });
    QTRY_VERIFY_WITH_TIMEOUT(!decoder->downloader->Status().isEmpty(), 20000);
    // 203 is Qt's ContentNotFoundError, the network error a 404 turns into.
    QVERIFY2(decoder->downloader->Status().startsWith("Error 203 while downloading from http://dl"),
             qPrintable(decoder->downloader->Status()));
    QVERIFY(decoder->downloader->attempts >= 10);
    decoder->stop.Set();
    reader.join();
    // Code 0 means the read was ended by the stop, not by the failing hosts.
    QCOMPARE(code.load(), 0);
    QCOMPARE(Queries().size(), decoder->downloader->attempts.load());
  }

  // No host answers at all: once every one has failed so, the reader's wait says offline (no
  // name or proxy to reach) or that the service is out of reach (a reset), and carries the
  // offline mark for Retry and Cancel; the retries go on, and the file completes by itself
  // once the network is back.
  void offline_data() { Unreachable::Rows("status"); }

  void offline() {
    QFETCH(int, way);
    QFETCH(QString, status);
    // Restores the proxy if a check fails early. It is declared before the thread, so the reader
    // has been joined by the time it runs.
    auto proxy = qScopeGuard([this] { QNetworkProxy::setApplicationProxy(service->Proxy()); });
    Unreachable::Apply(way, *service);
    QSignalSpy loading(decoder.get(), &Decoder::Loading);
    decoder->Open(Item(0b11));
    std::atomic<int> code{-1};
    QByteArray got;
    std::thread reader([&] { code = Code([&] { got = ReadAll(*decoder); }); });
    // A failed check returns at once: the reader is stopped and joined all the same.
    auto joined = qScopeGuard([&] {
      if (!reader.joinable()) return;
      decoder->stop.Set();
      reader.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(decoder->downloader->offline, 10000);
    QCOMPARE(decoder->downloader->Status(), status);
    QTRY_VERIFY(!loading.isEmpty() && loading.last().at(2).toBool());
    QCOMPARE(loading.last().at(1).toString(), status);
    // Taken just before Retry(), so that a rise within one second shows the pause was cut short.
    const int asked = decoder->downloader->attempts;
    decoder->downloader->Retry();
    QTRY_VERIFY_WITH_TIMEOUT(decoder->downloader->attempts > asked, 1000);
    // The proxy is put back by hand here, because the join below waits for the download to
    // complete and needs the network for that.
    proxy.dismiss();
    QNetworkProxy::setApplicationProxy(service->Proxy());
    service->ClearFaults();
    reader.join();
    QCOMPARE(code.load(), -1);
    QCOMPARE(got, media);
    QVERIFY(!decoder->downloader->offline);
    QVERIFY(decoder->downloader->Status().isEmpty());
  }

  // A mask of 0 means host 0: its even and odd numbers take turns.
  void maskZero() {
    svc::Fault notFound;
    notFound.status = 404;
    // One failure on dl0 is enough to move the next request to dl1.
    notFound.times = 1;
    service->AddFault("dl0.*", "*", notFound);
    service->Store().AddMedia(kLid, kCid, kId, false, media, {0, 1});
    decoder->Open(Item(0));
    QCOMPARE(ReadAll(*decoder), media);
    auto log = service->Log();
    QVERIFY(log.size() >= 2);
    QVERIFY(log[0].host.startsWith("dl0."));
    QVERIFY(log[1].host.startsWith("dl1."));
    QCOMPARE(QUrlQuery(log[1].query).queryItemValue("r"), QString("1"));
    // The store is shared by the whole class, so the full list of hosts is put back for the tests
    // that follow.
    service->Store().AddMedia(kLid, kCid, kId, false, media, {0, 1, 2, 3, 4, 5});
  }

  void stopWhileWaiting() {
    svc::Fault slow;
    slow.throttle = 20000;
    service->AddFault("dl*", "*", slow);
    decoder->Open(Item());
    // The stop has to come from another thread, since this one is blocked in Read(). It arrives
    // after 300 ms, and the limit of 2000 ms shows that the wait is interrupted and not sat out.
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      decoder->stop.Set();
    });
    QElapsedTimer t;
    t.start();
    QCOMPARE(Code([&] { ReadAll(*decoder); }), 0);
    stopper.join();
    QVERIFY(t.elapsed() < 2000);
    decoder->Close();
    QVERIFY(!decoder->downloader->running);
  }

  void seekWhileWaiting() {
    svc::Fault slow;
    slow.throttle = 20000;
    service->AddFault("dl*", "*", slow);
    decoder->Open(Item());
    std::thread seeker([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // Asked while Read() is still waiting for bytes, which then gives up with EAGAIN so that the
      // caller can turn to the seek.
      decoder->seek.Ask(0, 0);
    });
    char buf[16];
    QCOMPARE(decoder->Read(reinterpret_cast<uint8_t*>(buf), sizeof buf), AVERROR(EAGAIN));
    seeker.join();
  }

  void sizeQuery() {
    decoder->Open(Item());
    // 0x10000 is FFmpeg's AVSEEK_SIZE: it asks for the size and moves nothing. A real seek returns
    // 0, not the new offset, which is read from pos instead.
    QCOMPARE(decoder->Seek(0, 0x10000), qint64(media.size()));
    QCOMPARE(decoder->Seek(1234, SEEK_SET), qint64(0));
    QCOMPARE(decoder->pos.load(), 1234);
  }

  // A course folder that is not absolute is nowhere of its own: error 11, and no file lands
  // in the working directory, nothing is asked of the hosts.
  void relativeFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("none") << QString();
    QTest::newRow("current") << ".";
    QTest::newRow("relative") << "course";
  }
  void relativeFolder() {
    QFETCH(QString, folder);
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    // Declared after cwd, so the process leaves the temporary directory before it is removed.
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    // Makes the "course" row name a folder that exists, so the refusal comes from the path being
    // relative and not from a missing folder.
    QDir(cwd.path()).mkpath("course");
    decoder->folder = folder.isNull() ? QDir() : QDir(folder);
    QCOMPARE(Code([&] { decoder->Open(Item()); }), 11);
    decoder->Close();
    QCOMPARE(QDir(cwd.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(cwd.path() + "/course").entryList(QDir::Files), QStringList());
    QVERIFY(service->Log().isEmpty());
  }

  void refusedSizes() {
    MediaItem item = Item();
    // 2147483648, one more than a signed 32-bit number can hold. The cast comes before the shift
    // so that the shift itself does not overflow. The size is refused before any request goes out.
    item.size[0] = qint64(1) << 31;
    QCOMPARE(Code([&] { decoder->Open(item); }), 15);
    QVERIFY(service->Log().isEmpty());
  }

  // A small volume of its own shows the free-space check and a failing write.
  void smallVolume() {
    QTemporaryDir mnt;
    NEED(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", mnt.path()}) == 0,
         "the right to mount a small volume");
    // The lazy unmount works even with a file still open on the volume. The guard runs before mnt
    // is destroyed, so the directory is free to be removed.
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {"-l", mnt.path()}); });
    decoder->folder = QDir(mnt.path());

    MediaItem big = Item();
    // 6991456 bytes cannot fit into 4 MiB, so Open() itself has to fail, before any reading.
    big.size[0] = 6 * 1048576 + 700000;
    try {
      decoder->Open(big);
      QFAIL("no error");
    } catch (const EX& e) {
      QCOMPARE(e.code, 14);
      QCOMPARE(e.sub, 2);
      // U+200E is the left-to-right mark, invisible in the text but part of the message.
      QVERIFY(e.text.endsWith(QChar(0x200E)));
    }
    decoder->Close();
    // Frees whatever the refused attempt may have left, as the second half needs the room.
    QFile::remove(mnt.filePath(kId.toHex() + ".kivo"));

    svc::Fault slow;
    // Slow enough for the filler to take its space before the download gets far.
    slow.throttle = 400000;
    service->AddFault("dl*", "*", slow);
    decoder->Open(Item());
    QFile filler(mnt.filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // The media of 3158073 bytes fits when Open() checks the volume of 4194304. The filler then
    // takes 3145728 and leaves at most 1048576, so a later write fails and the reader gets code
    // 13.
    filler.write(QByteArray(3 * 1048576, 'f'));
    filler.close();
    QCOMPARE(Code([&] { ReadAll(*decoder); }), 13);
    decoder->Close();
  }
};

QTEST_GUILESS_MAIN(TestCache)
#include "tst_cache.moc"
