// The service stand-in, driven through Qt's real network stack with the stand-in as the
// application proxy, as the player will reach it.
#include "BuildConfig.h"
#include "Chaos.h"
#include "Handler.h"
#include "Service.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

#include <memory>

using svc::Fault;

// Lets a Fault travel in a QVariant, which the test table's fault column and QFETCH need. The
// macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(svc::Fault)

namespace {

// The ids are 12 bytes each and all different, so a request that swaps two of them names something
// unknown.
const QByteArray Lid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray Cid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");
const QByteArray Mid = QByteArray::fromHex("0102030405060708090a0b0c");
const QByteArray Exam = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
const QByteArray Key = "enrolment-key-7";
const quint64 Stored = 0x8000000000000001ull;  // uses the top bit: no rounding, no sign games

// i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern, so a slice from a wrong
// offset doesn't match. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, whose low eight bits are
// 1.
QByteArray Pattern(int size) {
  QByteArray bytes(size, 0);
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

const QByteArray Media = Pattern(100000);
// Upper-casing keeps the length but changes the bytes that are small letters, so Low is no mere
// prefix of Media: byte 87 is 97 in Media and 65 here.
const QByteArray Low = Pattern(30000).toUpper();

QString ApiHost() {
  return QUrl(ORVANE_API_BASE).host();
}

// The path is added to the one the base address may already have. StrictMode keeps percent escapes
// as written, so "%2F" reaches the service as an escape and not as "%252F". With "http" the
// request goes to the proxy in clear; with "https" it needs a tunnel first.
QUrl Api(const QString& path, const QString& scheme = "https") {
  QUrl url(ORVANE_API_BASE);
  url.setScheme(scheme);
  url.setPath(url.path() + path, QUrl::StrictMode);
  url.setQuery(QString("p=2&v=33&u=%1").arg(ORVANE_PRODUCT_ID));
  return url;
}

// The second part is the MD5 of the key in hex, so passing another key gives a well-formed path
// that the service must refuse.
QString MediaPath(const QByteArray& key = Key, bool low = false) {
  return "/" + Lid.toHex() + "/" + QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex() +
         "/" + Cid.toHex() + "/" + Mid.toHex() + (low ? "L" : "") + ".kivo";
}

// The query is passed on exactly as written, because the order of its fields tells playback (bytes
// first) from the download list (r first).
QUrl Download(int host, const QString& path, const QString& query, const QString& scheme = "http") {
  return QUrl(
      QString("%1://dl%2.%3%4?%5").arg(scheme).arg(host).arg(ORVANE_CONTENT_DOMAIN, path, query));
}

QByteArray Stamp(quint64 value) {
  return svc::Handler::Stamp(value);
}

// What Fetch saw of one exchange. status stays 0 when no answer head came, as after a reset.
struct Got {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
  QNetworkReply* reply = nullptr;
  // Null when the header is missing, which the exam tests tell apart from a header with a value.
  QByteArray wait;
  QByteArray type;
  bool length = false;  // a Content-Length was announced
  qint64 elapsed = 0;
};

// The kind of a fault as the chaos makes them.
QString KindOf(const Fault& fault) {
  // The first match wins, so combined faults have one kind: a stall after a cut counts as "stall",
  // and a reset after a cut as "cut".
  if (fault.status > 0) return "status";
  if (fault.delay > 0) return "delay";
  if (fault.throttle > 0) return "throttle";
  if (fault.stall) return "stall";
  if (fault.cut >= 0) return "cut";
  return fault.reset ? "reset" : "none";
}

}  // namespace

// One service runs for the whole class as Qt's application proxy: Fetch sends a real request
// through it, and the tests compare the answer and the service's own log. init clears faults,
// chaos and log before each test and each data row, but the stored content stays. The tests of a
// second service or of the separate program start their own, with folders of their own.
class TestService : public QObject {
  Q_OBJECT

private:
  Got Fetch(const QUrl& url, const QByteArray& post = {}, bool trusted = true, int timeout = 10000,
            const QByteArray& type = "application/octet-stream");

  QTemporaryDir dir;
  // Declared after dir, so it is destroyed before the folder it works in is removed.
  std::unique_ptr<svc::Service> service;

private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void plainByHost_data();
  void plainByHost();
  void mediaRange_data();
  void mediaRange();
  void untrustedCertificate();
  void sync_data();
  void sync();
  void examCheck();
  void uploads();
  void faults_data();
  void faults();
  void faultCountsAndPatterns();
  void faultBody();
  void chaosDraws_data();
  void chaosDraws();
  void chaosServes();
  void requestLog();
  void stopEndsConnections();
  void program();
  void programChaos();
};

// Runs one request to its end in a local event loop. A null post sends a GET, anything else a POST
// of the given type.
Got TestService::Fetch(const QUrl& url, const QByteArray& post, bool trusted, int timeout,
                       const QByteArray& type) {
  // A new manager for each call keeps no connection from the last one, so an https request opens
  // its own tunnel and the log's counts can be foretold.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // This limit is on silence, not on total time: it starts again whenever bytes move, so a
  // throttled answer can take longer while a stalled one is aborted.
  request.setTransferTimeout(timeout);
  if (trusted) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The service's own CA is added for this request alone; without it the TLS handshake fails,
    // which untrustedCertificate relies on.
    ssl.addCaCertificates({service->Ca()});
    request.setSslConfiguration(ssl);
  }
  QElapsedTimer clock;
  clock.start();
  QNetworkReply* reply;
  // isNull, not isEmpty: the default argument is null, while an empty but non-null array would
  // still be posted.
  if (post.isNull())
    reply = manager.get(request);
  else {
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    reply = manager.post(request, post);
  }
  Got got;
  // Bytes are gathered as they arrive because an aborted reply is closed and gives nothing
  // afterwards. The cut and stall rows count what came before the failure.
  connect(reply, &QNetworkReply::readyRead, [&] { got.body += reply->readAll(); });
  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A last resort, 5 s later than the transfer time-out, so that a reply that never finishes can't
  // hang the run.
  QTimer::singleShot(timeout + 5000, &loop, &QEventLoop::quit);
  loop.exec();
  got.elapsed = clock.elapsed();
  // Picks up what came after the last readyRead; an aborted reply is no longer open and is left
  // alone.
  if (reply->isOpen()) got.body += reply->readAll();
  got.error = reply->error();
  got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  got.wait = reply->rawHeader("x-wait");
  got.type = reply->rawHeader("Content-Type");
  got.length = reply->hasRawHeader("Content-Length");
  // The loop was ended by the timer: without this, a hanging request would report NoError.
  if (!reply->isFinished()) got.error = QNetworkReply::UnknownNetworkError;
  delete reply;
  return got;
}

// Fills the store, then starts the service and makes it the application proxy. The proxy comes
// last because its port is known only once the service has started.
void TestService::initTestCase() {
  QVERIFY(dir.isValid());
  service = std::make_unique<svc::Service>(dir.filePath("root"), dir.filePath("certs"));
  svc::Content& store = service->Store();
  QVERIFY(store.AddEnrolment(Lid, Key, QJsonObject{{"exams", QJsonArray()}}));
  const QJsonArray data{QJsonObject{{"type", "vid"},
                                    {"_id", QString(Mid.toHex())},
                                    {"size", QJsonArray{Media.size(), Low.size()}},
                                    {"cdn", QJsonArray{1, 4}},
                                    {"img", "cover.png"}}};
  QVERIFY(store.AddCourse(Lid, Cid, QJsonObject{{"name", "Course"}, {"img", "cover.png"}}, data,
                          Stored));
  // mediaRange shows where the files are then found: Media on dl0 and dl1 but not on dl2, Low on
  // dl5 but not on dl0.
  QVERIFY(store.AddMedia(Lid, Cid, Mid, false, Media, svc::Content::Hosts(1)));
  QVERIFY(store.AddMedia(Lid, Cid, Mid, true, Low, svc::Content::Hosts(4)));
  QVERIFY(store.AddImage("cover.png", "PNG-bytes"));
  QVERIFY(store.AddImage("my cover.png", "spaced"));
  // A name that leads out of the image folder is refused when it is stored, not just when it is
  // asked for.
  QVERIFY(!store.AddImage("../escape.png", "x"));
  QVERIFY(store.SetWait(Lid, Exam, 30));
  QVERIFY(store.SetVersion("30-34"));
  // The site's page is put straight into the service's folder, with no call to the store.
  QDir().mkpath(dir.filePath("root/site/player"));
  QFile page(dir.filePath("root/site/player/index.html"));
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.write("<p>help</p>");
  page.close();

  QVERIFY2(service->Start(), qPrintable(service->Error()));
  QVERIFY(service->Port() > 0);
  QVERIFY(!service->Ca().isNull());
  QNetworkProxy::setApplicationProxy(service->Proxy());
}

// ClearFaults doesn't end the chaos, so a share of 0 has to be set as well; otherwise one test's
// chaos would spoil the next.
void TestService::init() {
  service->ClearFaults();
  service->SetChaos(0, 0);
  service->ClearLog();
}

void TestService::cleanupTestCase() {
  // The proxy is taken away before the service goes, so that nothing is sent to a closed port.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  service.reset();
}

void TestService::plainByHost_data() {
  QTest::addColumn<QUrl>("url");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");

  QTest::newRow("version check") << Api("/player/", "http") << 200 << QByteArray("30-34");
  QTest::newRow("image") << Api("/img/cover.png", "http") << 200 << QByteArray("PNG-bytes");
  QTest::newRow("percent-encoded image name")
      << Api("/img/my%20cover.png", "http") << 200 << QByteArray("spaced");
  // The escaped slash would lead out of the image folder once decoded; the answer is a plain 404.
  QTest::newRow("image name with a path")
      << Api("/img/..%2Fversion", "http") << 404 << QByteArray();
  QTest::newRow("missing image") << Api("/img/none.png", "http") << 404 << QByteArray();
  QUrl noQuery = Api("/player/", "http");
  noQuery.setQuery(QString());
  QTest::newRow("API without its query") << noQuery << 400 << QByteArray();
  QTest::newRow("site page") << QUrl(QString("http://%1/player/").arg(ORVANE_SITE_HOST)) << 200
                             << QByteArray("<p>help</p>");
  // Offset 99998 of 100000 leaves two bytes. The start comes from the query, and the status is
  // 200, not 206.
  QTest::newRow("download host") << Download(1, MediaPath(), "bytes=99998&r=0&f=3&v=33") << 200
                                 << Media.right(2);
  QTest::newRow("unknown host") << QUrl("http://elsewhere.invalid/") << 502 << QByteArray();
}

void TestService::plainByHost() {
  QFETCH(QUrl, url);
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  const Got got = Fetch(url);
  QCOMPARE(got.status, status);
  QCOMPARE(got.body, body);
  const QList<svc::Request> log = service->Log();
  // Plain http needs no tunnel, so the log has the request alone; over https a CONNECT would come
  // before it.
  QCOMPARE(log.size(), 1);
  QCOMPARE(log[0].host, url.host());
  // Compared in encoded form: the log keeps the path as sent, with "%20" and not a space.
  QCOMPARE(log[0].path, url.path(QUrl::FullyEncoded));
  QVERIFY(!log[0].secure);
}

void TestService::mediaRange_data() {
  QTest::addColumn<QUrl>("url");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");

  const QString path = MediaPath();
  QTest::newRow("playback, whole file")
      << Download(0, path, "bytes=0&r=0&f=3&v=33") << 200 << Media;
  QTest::newRow("playback, from the middle")
      << Download(1, path, "bytes=40000&r=7&f=3&v=33") << 200 << Media.mid(40000);
  QTest::newRow("download list, from the middle")
      << Download(0, path, "r=2&f=3&v=33&bytes=99000") << 200 << Media.mid(99000);
  QTest::newRow("download list over TLS")
      << Download(1, path, "r=1&f=3&v=33&bytes=50000", "https") << 200 << Media.mid(50000);
  // An offset equal to the size is valid and gives an empty 200; one byte further, 100001, is past
  // the end.
  QTest::newRow("nothing left") << Download(0, path, "bytes=100000&r=0&f=3&v=33") << 200
                                << QByteArray();
  // Past the end: fetch again from 0, in each form's own status.
  QTest::newRow("playback past the end")
      << Download(0, path, "bytes=100001&r=0&f=3&v=33") << 500 << QByteArray();
  QTest::newRow("download list past the end")
      << Download(0, path, "r=0&f=3&v=33&bytes=100001") << 400 << QByteArray();
  // The statuses fit 300 plus the number of a host that has the file: 300 for Media, found on dl0,
  // and 304 below for Low, whose hosts were stored from 4.
  QTest::newRow("host without the file names a holder")
      << Download(2, path, "bytes=0&r=0&f=3&v=33") << 300 << QByteArray();
  QTest::newRow("low variant on its host")
      << Download(5, MediaPath(Key, true), "bytes=10&r=0&f=3&v=33") << 200 << Low.mid(10);
  QTest::newRow("low variant elsewhere")
      << Download(0, MediaPath(Key, true), "r=0&f=3&v=33&bytes=0") << 304 << QByteArray();
  QTest::newRow("wrong key digest")
      << Download(0, MediaPath("other key"), "bytes=0&r=0&f=3&v=33") << 403 << QByteArray();
  QTest::newRow("unknown file") << Download(0,
                                            QString(path).replace(Mid.toHex(),
                                                                  "ffffffffffffffffffffffff"),
                                            "bytes=0&r=0&f=3&v=33")
                                << 580 << QByteArray();
  QTest::newRow("query without r") << Download(0, path, "bytes=0&f=3&v=33") << 400 << QByteArray();
  QTest::newRow("negative offset")
      << Download(0, path, "bytes=-5&r=0&f=3&v=33") << 400 << QByteArray();
}

void TestService::mediaRange() {
  QFETCH(QUrl, url);
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  const Got got = Fetch(url);
  QCOMPARE(got.status, status);
  // The size is compared first, so a failure prints two numbers; the content is compared with
  // QVERIFY, which doesn't print the bytes.
  QCOMPARE(got.body.size(), body.size());
  QVERIFY(got.body == body);
}

void TestService::untrustedCertificate() {
  const Got got = Fetch(Api("/player/"), {}, false);
  // The failure has to come from the handshake itself, so that nothing of the answer gets through.
  QCOMPARE(got.error, QNetworkReply::SslHandshakeFailedError);
  QVERIFY(got.body.isEmpty());
}

void TestService::sync_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QByteArray>("type");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("crs");

  // Two leading bytes and two ids make 26 bytes; the 8-byte stamp brings a whole request to 34.
  const QByteArray head = QByteArray("\x0b\x02") + Lid + Cid;
  const QByteArray json = "application/octet-stream";
  QTest::newRow("never synchronised") << head + Stamp(0) << json << 200 << true;
  QTest::newRow("same stamp") << head + Stamp(Stored) << json << 200 << false;
  // Only the lowest bit differs from the stored stamp. As a double both values would round to 2^63
  // and look the same, and the course would not be sent.
  QTest::newRow("older stamp") << head + Stamp(Stored - 1) << json << 200 << true;
  // Exam is a valid id but names no course of this enrolment.
  QTest::newRow("unknown course") << QByteArray("\x0b\x02") + Lid + Exam + Stamp(0) << json << 404
                                  << false;
  // One byte short of a whole stamp, 33 in place of 34.
  QTest::newRow("short body") << head + Stamp(0).left(7) << json << 400 << false;
  QTest::newRow("other platform") << QByteArray("\x0b\x03") + Lid + Cid + Stamp(0) << json << 400
                                  << false;
  QTest::newRow("not octet-stream") << head + Stamp(0) << QByteArray("text/plain") << 415 << false;
}

void TestService::sync() {
  QFETCH(QByteArray, body);
  QFETCH(QByteArray, type);
  QFETCH(int, status);
  QFETCH(bool, crs);
  const Got got = Fetch(Api("/"), body, true, 10000, type);
  QCOMPARE(got.status, status);
  // The error rows end here: what follows reads the JSON that comes with a 200.
  if (status != 200) return;
  const QJsonObject answer = QJsonDocument::fromJson(got.body).object();
  // The description comes only when the stamps differ, while sec comes with both kinds of 200.
  QCOMPARE(answer.contains("crs"), crs);
  // The stamp travels as base64 of 8 big-endian bytes, since a JSON number read as a double would
  // lose its low bits.
  const QByteArray sec = QByteArray::fromBase64(answer["sec"].toString().toLatin1());
  QCOMPARE(sec.size(), 8);
  QCOMPARE(qFromBigEndian<quint64>(sec.constData()), Stored);
  if (crs) {
    QCOMPARE(answer["crs"]["info"]["name"].toString(), QString("Course"));
    QCOMPARE(answer["crs"]["data"].toArray().size(), 1);
  }
}

// The wait is sent in the x-wait header. An exam with no wait set still gets a 200, without the
// header; an unknown enrolment gets a 404.
void TestService::examCheck() {
  const QByteArray head = QByteArray("\x32\x02") + Lid;
  Got got = Fetch(Api("/"), head + Exam);
  QCOMPARE(got.status, 200);
  QCOMPARE(got.wait, QByteArray("30"));
  got = Fetch(Api("/"), head + Mid);
  QCOMPARE(got.status, 200);
  QVERIFY(got.wait.isNull());
  got = Fetch(Api("/"), QByteArray("\x32\x02") + Cid + Exam);
  QCOMPARE(got.status, 404);
  // A wait given as text goes out as written, also when it is no number.
  for (const QByteArray& text : {QByteArray("-5"), QByteArray("soon")}) {
    QVERIFY(service->Store().SetWait(Lid, Mid, text));
    QCOMPARE(Fetch(Api("/"), head + Mid).wait, text);
  }
  // As a number, -1 takes the wait away, while the text "-5" above was sent as it stood. This also
  // leaves Mid as it was before the test.
  QVERIFY(service->Store().SetWait(Lid, Mid, -1));
  QVERIFY(Fetch(Api("/"), head + Mid).wait.isNull());
}

void TestService::uploads() {
  // Signed 16-bit, high byte first: -1 becomes FF FF and 32767 becomes 7F FF.
  auto be16 = [](qint16 value) {
    QByteArray bytes(2, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
  };
  const QByteArray head = Lid + Cid;
  // 2 + 24 + 12 bytes of head and ids, then two ranges of 4 bytes each, 46 in all. The values
  // include -1 and the largest qint16, so a reader that takes them as unsigned would show.
  const QByteArray watched =
      QByteArray("\x6e\x02") + head + Mid + be16(0) + be16(3) + be16(-1) + be16(32767);
  const QByteArray question = QByteArray::fromHex("dddddddddddddddddddddddd");
  // After the ids comes one byte that is read back as correct, then 13 bytes for each answer: an
  // id and one byte for its value.
  const QByteArray result =
      QByteArray("\x6f\x02") + head + Exam + char(2) + question + char(0) + Mid + char(3);

  QCOMPARE(Fetch(Api("/"), watched).status, 200);
  QCOMPARE(Fetch(Api("/"), result).status, 200);
  // A byte short leaves the last range incomplete, and a byte too many on the next line starts an
  // answer that isn't there; both are refused whole.
  QCOMPARE(Fetch(Api("/"), watched.left(watched.size() - 1)).status, 400);
  QCOMPARE(Fetch(Api("/"), result + char(1)).status, 400);
  // Lid and Cid are swapped, so the enrolment is unknown and the answer is 404, not 400.
  QCOMPARE(Fetch(Api("/"), QByteArray("\x6e\x02") + Cid + Lid + Mid).status, 404);

  const QList<svc::Upload> uploads = service->Uploads();
  // The three refused bodies left nothing behind.
  QCOMPARE(uploads.size(), 2);
  QCOMPARE(uploads[0].kind, 110);
  QCOMPARE(uploads[0].lid, Lid);
  QCOMPARE(uploads[0].cid, Cid);
  QCOMPARE(uploads[0].id, Mid);
  const QVector<QPair<int, int>> ranges{{0, 3}, {-1, 32767}};
  QCOMPARE(uploads[0].ranges, ranges);
  // The bytes are kept as sent, next to the fields read from them.
  QCOMPARE(uploads[0].record, watched);
  QCOMPARE(uploads[1].kind, 111);
  QCOMPARE(uploads[1].id, Exam);
  QCOMPARE(uploads[1].correct, 2);
  const QVector<QPair<QByteArray, int>> answers{{question, 0}, {Mid, 3}};
  QCOMPARE(uploads[1].answers, answers);
}

void TestService::faults_data() {
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<int>("status");
  QTest::addColumn<int>("bytes");
  QTest::addColumn<bool>("failed");
  QTest::addColumn<int>("atLeast");  // ms

  const int tail = 20000;  // the request below asks for the last 20000 bytes
  Fault fault;
  fault.status = 503;
  fault.body = "busy";
  QTest::newRow("status") << fault << 503 << 4 << true << 0;
  // Starting again from a fresh Fault keeps one row's settings out of the next.
  fault = Fault();
  fault.cut = 1000;
  // The head has already gone out with 200 and the full length, so the reply fails although its
  // status is good.
  QTest::newRow("cut") << fault << 200 << 1000 << true << 0;
  fault = Fault();
  fault.reset = true;
  // No head arrives at all, hence status 0.
  QTest::newRow("reset") << fault << 0 << 0 << true << 0;
  fault = Fault();
  fault.cut = 2000;
  fault.reset = true;
  QTest::newRow("reset after a cut") << fault << 200 << 2000 << true << 0;
  fault = Fault();
  fault.delay = 300;
  QTest::newRow("delay") << fault << 200 << tail << false << 300;
  fault = Fault();
  fault.throttle = 20000;
  // The whole tail still arrives: bytes keep moving, so the 1000 ms limit on silence doesn't end
  // it.
  QTest::newRow("throttle") << fault << 200 << tail << false << 700;
  fault = Fault();
  fault.stall = true;
  // Nothing comes until the transfer time-out of 1000 ms aborts the request; the floor of 500 ms
  // shows that the service did not close it early.
  QTest::newRow("stall") << fault << 0 << 0 << true << 500;
  fault = Fault();
  fault.cut = 3000;
  fault.stall = true;
  QTest::newRow("stall after a cut") << fault << 200 << 3000 << true << 500;
}

void TestService::faults() {
  QFETCH(Fault, fault);
  QFETCH(int, status);
  QFETCH(int, bytes);
  QFETCH(bool, failed);
  QFETCH(int, atLeast);
  service->AddFault("dl0." ORVANE_CONTENT_DOMAIN, MediaPath(), fault);
  // The short time-out keeps the two stall rows quick; the answers that do come are quicker or
  // keep moving.
  const Got got = Fetch(Download(0, MediaPath(), "bytes=80000&r=0&f=3&v=33"), {}, true, 1000);
  QCOMPARE(got.status, status);
  QCOMPARE(got.body.size(), bytes);
  // Checked for 200 alone, since the 503 row's body is the fault's own text and no part of the
  // file.
  if (status == 200) QVERIFY(got.body == Media.mid(80000, bytes));
  QCOMPARE(got.error != QNetworkReply::NoError, failed);
  QVERIFY2(got.elapsed >= atLeast, qPrintable(QString::number(got.elapsed)));
  // Another host is left alone.
  QCOMPARE(Fetch(Download(1, MediaPath(), "bytes=99000&r=0&f=3&v=33")).body, Media.mid(99000));
}

void TestService::faultCountsAndPatterns() {
  Fault once;
  once.status = 500;
  once.times = 1;
  // The pattern is in capitals and the host is not: hosts match whatever their case.
  service->AddFault("DL*", "*.kivo", once);
  // Over TLS a CONNECT comes first. It does not match "*.kivo", so it doesn't use up the rule's
  // single time.
  const QUrl url = Download(1, MediaPath(), "bytes=99990&r=0&f=3&v=33", "https");
  QCOMPARE(Fetch(url).status, 500);
  QCOMPARE(Fetch(url).status, 200);

  // The tunnel itself is spoilt only by a rule for "CONNECT".
  Fault refused;
  refused.status = 503;
  service->AddFault(ApiHost(), "CONNECT", refused);
  // In clear there is no CONNECT, so the rule isn't met; the https request after it is refused at
  // the tunnel.
  QCOMPARE(Fetch(Api("/player/", "http")).status, 200);
  QCOMPARE(Fetch(Api("/player/")).error, QNetworkReply::ConnectionRefusedError);
  service->ClearFaults();

  // The download list's requests apart from playback's, by the form of their query.
  Fault list;
  list.status = 404;
  // Patterns match from the start of the query: playback's also holds an r field, but begins with
  // "bytes=" and is spared.
  list.query = "r=*";
  service->AddFault("dl*", "*.kivo", list);
  QCOMPARE(Fetch(Download(1, MediaPath(), "r=0&f=3&v=33&bytes=99990")).status, 404);
  QCOMPARE(Fetch(Download(1, MediaPath(), "bytes=99990&r=0&f=3&v=33")).status, 200);
}

// A status answer with a type of its own, and a body made to any size from a pattern.
void TestService::faultBody() {
  Fault page;
  page.status = 200;
  page.type = "text/html";
  page.body = "<p>";
  // The three-byte body is repeated and cut to size: 33333 times give 99999 bytes, and one more
  // "<" makes 100000, hence the ending "<p><".
  page.size = 100000;
  service->AddFault(ApiHost(), "/img/*", page);
  Got got = Fetch(Api("/img/cover.png"));
  QCOMPARE(got.status, 200);
  QCOMPARE(got.type, QByteArray("text/html"));
  QCOMPARE(got.body.size(), 100000);
  QCOMPARE(got.body.left(8), QByteArray("<p><p><p"));
  QCOMPARE(got.body.right(4), QByteArray("<p><"));

  // Without a length, the body ends with the connection.
  page.unsized = true;
  // The earlier rule matches the same requests, so it has to go before the changed one is added.
  service->ClearFaults();
  service->AddFault(ApiHost(), "/img/*", page);
  got = Fetch(Api("/img/cover.png"));
  QCOMPARE(got.error, QNetworkReply::NoError);
  QCOMPARE(got.status, 200);
  QCOMPARE(got.body.size(), 100000);
  QVERIFY(!got.length);

  // Cut short, the head still announces the whole size.
  Fault huge;
  huge.status = 200;
  // The cast comes before the shift, since 1 << 40 doesn't fit an int. The cut keeps all but 10 of
  // these bytes from being sent.
  huge.size = qint64(1) << 40;
  huge.cut = 10;
  service->AddFault(ApiHost(), "/player/", huge);
  // Fetch would wait for the end of the body; here the head is enough, so the reply is watched
  // directly and dropped.
  QNetworkAccessManager manager;
  QNetworkRequest request(Api("/player/"));
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates({service->Ca()});
  request.setSslConfiguration(ssl);
  QNetworkReply* reply = manager.get(request);
  // Connecting after get() is early enough, as the answer is only handled once the event loop runs
  // in wait().
  QSignalSpy head(reply, &QNetworkReply::metaDataChanged);
  QVERIFY(head.wait(10000));
  QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(1) << 40);
  // No type was set in the fault, so none is sent.
  QVERIFY(reply->rawHeader("Content-Type").isEmpty());
  delete reply;
}

void TestService::chaosDraws_data() {
  QTest::addColumn<int>("percent");
  QTest::addColumn<bool>("tunnel");
  QTest::addColumn<QStringList>("kinds");
  const QStringList all{"cut", "delay", "reset", "stall", "status", "throttle"};
  // A tunnel's set-up has no body to cut or throttle.
  const QStringList tunnel{"delay", "reset", "stall", "status"};
  QTest::newRow("none") << 0 << false << QStringList();
  QTest::newRow("a share") << 30 << false << all;
  QTest::newRow("every request") << 100 << false << all;
  QTest::newRow("tunnels") << 30 << true << tunnel;
}

void TestService::chaosDraws() {
  QFETCH(int, percent);
  QFETCH(bool, tunnel);
  QFETCH(QStringList, kinds);
  const int draws = 3000;
  // Draws from a new Chaos, so the outcome depends on the seed and the share alone. A draw without
  // a fault is kept as an empty text, so the comparison covers which requests are spoilt as well
  // as how.
  const auto run = [&](quint64 seed) {
    svc::Chaos chaos(seed, percent);
    QStringList faults;
    for (int i = 0; i < draws; ++i) {
      const auto fault = chaos.Draw(tunnel);
      faults << (fault ? fault->Describe() : QString());
    }
    return faults;
  };
  const QStringList faults = run(42);
  QCOMPARE(run(42), faults);  // a run can be replayed
  // With a share of 0 both seeds give nothing but empty texts and can't differ.
  if (percent > 0) QVERIFY(run(43) != faults);

  int spoilt = 0;
  QSet<QString> seen;
  // Seeded like the first run, but new, because run() used up its own.
  svc::Chaos chaos(42, percent);
  for (int i = 0; i < draws; ++i)
    if (const auto fault = chaos.Draw(tunnel)) {
      ++spoilt;
      seen.insert(KindOf(*fault));
      QCOMPARE(fault->query, QString("*"));
      // A fault without a cut holds -1, which passes too. The limits are 4 s and 262144 bytes.
      QVERIFY(fault->delay <= 4000 && fault->cut <= 256 * 1024);
    }
  // Within a few standard deviations of the share.
  QVERIFY2(qAbs(spoilt - draws * percent / 100) <= draws / 25, qPrintable(QString::number(spoilt)));
  // A set has no fixed order, so the names are sorted; the expected lists have to be in
  // alphabetical order too.
  QStringList sorted = seen.values();
  sorted.sort();
  QCOMPARE(sorted, kinds);
}

// Chaos spoils what no rule spoils, and is logged as such; ClearFaults leaves it, 0 ends it.
void TestService::chaosServes() {
  Fault gone;
  gone.status = 404;
  gone.times = 1;
  service->AddFault("dl0." ORVANE_CONTENT_DOMAIN, "*", gone);
  service->SetChaos(9, 100);
  const QUrl url = Download(0, MediaPath(), "bytes=99000&r=0&f=3&v=33");
  // The rule comes before the chaos even at 100 percent. It holds for one request, so the next
  // ones fall to the chaos.
  QCOMPARE(Fetch(url, {}, true, 1000).status, 404);
  // The answers don't matter here, only their log entries; the short time-out keeps stalls from
  // dragging on.
  for (int i = 0; i < 8; ++i) Fetch(url, {}, true, 1000);
  service->ClearFaults();
  Fetch(url, {}, true, 1000);
  QList<svc::Request> log = service->Log();
  // One request for the rule, eight for the chaos and one after ClearFaults.
  QVERIFY(log.size() >= 10);  // Qt may send a request again after a reset
  QCOMPARE(log[0].fault, QString("status 404"));
  for (const svc::Request& request : log) QVERIFY(!request.fault.isEmpty());

  service->SetChaos(9, 0);
  service->ClearLog();
  QCOMPARE(Fetch(url).body, Media.mid(99000));
  log = service->Log();
  QCOMPARE(log.size(), 1);
  QVERIFY(log[0].fault.isEmpty());
}

void TestService::requestLog() {
  const QByteArray body = QByteArray("\x0b\x02") + Lid + Cid + Stamp(Stored);
  QCOMPARE(Fetch(Api("/"), body).status, 200);
  // Low has 30000 bytes, so this asks for the last one.
  QCOMPARE(Fetch(Download(4, MediaPath(Key, true), "r=0&f=3&v=33&bytes=29999")).status, 200);

  const QList<svc::Request> log = service->Log();
  // The https POST makes two entries, the tunnel's CONNECT and the request inside it; the plain
  // GET makes one.
  QCOMPARE(log.size(), 3);
  QCOMPARE(log[0].method, QString("CONNECT"));
  QCOMPARE(log[0].host, ApiHost());
  QCOMPARE(log[0].status, 200);
  // The CONNECT itself travels in clear, before TLS starts; the POST inside the tunnel is marked
  // secure.
  QVERIFY(!log[0].secure);

  QCOMPARE(log[1].method, QString("POST"));
  QCOMPARE(log[1].host, ApiHost());
  QCOMPARE(log[1].path, QUrl(ORVANE_API_BASE).path() + "/");
  QCOMPARE(log[1].query, QString("p=2&v=33&u=" ORVANE_PRODUCT_ID));
  // The name is given in small letters on purpose: headers are found whatever their case.
  QCOMPARE(log[1].Header("content-type"), QByteArray("application/octet-stream"));
  QCOMPARE(log[1].body, body);
  QVERIFY(log[1].secure);
  QCOMPARE(log[1].status, 200);

  QCOMPARE(log[2].method, QString("GET"));
  QCOMPARE(log[2].host, QString("dl4." ORVANE_CONTENT_DOMAIN));
  QCOMPARE(log[2].path, MediaPath(Key, true));
  QCOMPARE(log[2].query, QString("r=0&f=3&v=33&bytes=29999"));
  QVERIFY(log[2].body.isEmpty());
  QCOMPARE(log[2].status, 200);
}

// Stopping closes what is open, even a stalled answer, and frees the port.
void TestService::stopEndsConnections() {
  QTemporaryDir own;
  QVERIFY(own.isValid());
  svc::Service second(own.filePath("root"), own.filePath("certs"));
  QVERIFY(second.Start());
  const quint16 port = second.Port();
  Fault stall;
  stall.stall = true;
  second.AddFault("*", "*", stall);

  QNetworkAccessManager manager;
  QNetworkRequest request(Api("/player/", "http"));
  // This manager's own proxy overrides the application proxy, so the request reaches the second
  // service and not the shared one.
  manager.setProxy(second.Proxy());
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  // Waits until the request has arrived, so that Stop meets a connection that is open and stalled.
  QTRY_COMPARE(second.Log().size(), 1);
  second.Stop();
  // The request has no transfer time-out of its own, so an ending within 5 s is put down to Stop.
  QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
  QVERIFY(reply->error() != QNetworkReply::NoError);
  // Starting on the same port shows that it was given up, and that a stopped service can be
  // started again.
  QVERIFY(second.Start(port));
  QCOMPARE(second.Port(), port);
}

// The standalone program: its announced address works and its log reaches the file.
void TestService::program() {
  QTemporaryDir own;
  QVERIFY(own.isValid());
  // Written to disk before the program starts. The value differs from the shared service's
  // "30-34", so an answer from the wrong one would be noticed.
  svc::Content(own.filePath("root")).SetVersion("31-33");
  QProcess process;
  // Port 0 lets the system choose a free one, which the program then prints.
  process.start(ORVANE_SERVICE_PROGRAM, {"--log", own.filePath("log.jsonl"), own.filePath("root"),
                                         "0", own.filePath("certs")});
  QVERIFY(process.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 20000);
  const QString line = QString::fromLatin1(process.readLine()).trimmed();
  QVERIFY2(line.startsWith("proxy 127.0.0.1:"), qPrintable(line));
  const quint16 port = line.section(':', 1).toUShort();

  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port));
  const Got got = Fetch(Api("/player/", "http"));
  // Put back before the answer is checked: a failing QCOMPARE leaves the function at once and
  // would leave the later tests with a proxy that is gone.
  QNetworkProxy::setApplicationProxy(service->Proxy());
  QCOMPARE(got.body, QByteArray("31-33"));

  process.terminate();
  QVERIFY(process.waitForFinished(10000));
  // terminate() asks the program to end, and NormalExit with code 0 shows that it closed down by
  // itself and was not killed by the signal.
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QFile log(own.filePath("log.jsonl"));
  QVERIFY(log.open(QIODevice::ReadOnly));
  // The log holds one JSON object per line, so its first line can be read alone.
  const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
  QCOMPARE(entry["path"].toString(), QUrl(ORVANE_API_BASE).path() + "/player/");
  QCOMPARE(entry["status"].toInt(), 200);
}

// The program's chaos: every request spoilt at 100 %, each log line saying how; a share
// outside 0 to 100 is refused.
void TestService::programChaos() {
  QTemporaryDir own;
  QVERIFY(own.isValid());
  svc::Content(own.filePath("root")).SetVersion("31-33");
  QProcess refused;
  refused.start(ORVANE_SERVICE_PROGRAM, {"--chaos", "1", "--chaos-share", "101",
                                         own.filePath("root"), "0", own.filePath("certs")});
  QVERIFY(refused.waitForFinished(10000));
  // 101 is just past the range; the program has to end by itself with code 2 and not start
  // serving.
  QCOMPARE(refused.exitCode(), 2);

  QProcess process;
  process.start(ORVANE_SERVICE_PROGRAM,
                {"--log", own.filePath("log.jsonl"), "--chaos", "5", "--chaos-share", "100",
                 own.filePath("root"), "0", own.filePath("certs")});
  QVERIFY(process.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 20000);
  // The line break still on the end does no harm, as toUShort ignores blanks around the number.
  const quint16 port = QString::fromLatin1(process.readLine()).section(':', 1).toUShort();
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port));
  // What comes back is left unchecked, since each request is spoilt in some way; the log is what
  // counts.
  for (int i = 0; i < 4; ++i) Fetch(Api("/player/", "http"), {}, true, 1000);
  QNetworkProxy::setApplicationProxy(service->Proxy());
  process.terminate();
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitCode(), 0);

  QFile log(own.filePath("log.jsonl"));
  QVERIFY(log.open(QIODevice::ReadOnly));
  int lines = 0;
  while (!log.atEnd()) {
    const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
    // On failure this prints the path of the request that was logged without a fault.
    QVERIFY2(!entry["fault"].toString().isEmpty(), qPrintable(entry["path"].toString()));
    ++lines;
  }
  QVERIFY(lines >= 4);  // Qt may send a request again after a reset
}

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
