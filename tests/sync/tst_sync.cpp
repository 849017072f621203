// The course synchronisation alone, without a window: its request, how it judges the answer,
// the rows it writes, the pictures it has fetched, and openings that came late. Against the
// service stand-in and a real library database.
#include "support/TestEnv.h"

#include "Service.h"
#include "SyncFixture.h"
#include "library/Limits.h"
#include "service/PictureQueue.h"
#include "service/Sync.h"
#include "service/SyncAnswer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/resource.h>

Q_DECLARE_METATYPE(svc::Fault)

using namespace sync_fixture;

class TestSync : public QObject {
  Q_OBJECT

  // The largest picture taken, as the window gives it.
  static constexpr qint64 kLimit = 16 << 20;

  TestEnv env;
  QTemporaryDir root, certs, store;
  std::unique_ptr<svc::Service> service;
  std::unique_ptr<QNetworkAccessManager> nam;
  std::unique_ptr<Sync> sync;
  // What the synchronisation reported since the last Open.
  QList<SyncCourse> opened;
  QList<QPair<int, QString>> failed;
  QStringList covers;

  // A synchronisation with a network access of its own, set up as the window's.
  void Make() {
    sync.reset();
    nam = std::make_unique<QNetworkAccessManager>();
    nam->setTransferTimeout(60000);
    nam->setAutoDeleteReplies(true);
    auto* pictures = new PictureQueue(nam.get(), kLimit, nullptr);
    sync = std::make_unique<Sync>(nam.get(), pictures, nullptr);
    pictures->setParent(sync.get());
    connect(sync.get(), &Sync::Opened, this, [this](const SyncCourse& c) { opened << c; });
    connect(sync.get(), &Sync::Failed, this,
            [this](int code, int, const QString& text) { failed << qMakePair(code, text); });
    connect(sync.get(), &Sync::Cover, this, [this](const QString& name) { covers << name; });
    QNetworkProxy::setApplicationProxy(service->Proxy());
  }

  void Add(const QByteArray& cid, const QString& name, long long sync) {
    QVERIFY(sync_fixture::Add(cid, name, sync, store.filePath(cid.toHex())));
  }

  void Open(const QByteArray& cid) {
    opened.clear();
    failed.clear();
    covers.clear();
    sync->Open(kLid, cid);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() || !failed.isEmpty(), 10000);
  }

  // The course the last Open reported.
  SyncCourse Course() {
    if (opened.size() != 1 || !failed.isEmpty()) {
      qWarning("opened %d times, failed %d times", int(opened.size()), int(failed.size()));
      return {};
    }
    return opened.first();
  }

  QDir Data(const QByteArray& cid) { return QDir(store.filePath(cid.toHex() + "/data")); }

  svc::Request Post() {
    for (const auto& r : service->Log())
      if (r.method == "POST") return r;
    return {};
  }

  QStringList Requests(const QString& prefix) {
    QStringList out;
    for (const auto& r : service->Log())
      if (r.path.startsWith(prefix)) out << r.path.mid(prefix.size());
    return out;
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY(Enrol());
    Add(Cid('a'), "Old A", 0);
    Add(Cid('b'), "Old B", 777);
    Add(Cid('c'), "Old C", 5);

    service = std::make_unique<svc::Service>(root.path(), certs.path());
    QVERIFY2(service->Start(), qPrintable(service->Error()));
    auto& content = service->Store();
    QVERIFY(content.AddEnrolment(kLid, kKey));
    QJsonArray items = QJsonDocument::fromJson(R"([
      {"type":"seg","name":"S","stat":1,"img":"seg.png"},
      {"type":"exm","name":"E","stat":1,"img":"parent.png",
       "items":[{"img":"child.png","items":[{"img":"grandchild.png"}]}]},
      {"type":"txt","name":"T","stat":1,"imgs":["t1.png","../evil.png","/etc/x.png","..",""]}
    ])")
                           .array();
    QVERIFY(content.AddCourse(kLid, Cid('a'), Json(R"({"name":"New A","img":"cover.png"})"), items,
                              12345));
    QVERIFY(content.AddCourse(kLid, Cid('b'), Json(R"({"name":"New B"})"), {}, 777));
    QVERIFY(
        content.AddCourse(kLid, Cid('c'), Json(R"({"name":"New C"})"), {}, 0x8000000000000005ull));
    for (const char* name :
         {"cover.png", "seg.png", "parent.png", "child.png", "grandchild.png", "t1.png"})
      QVERIFY(content.AddImage(name, Png(name)));
    Make();
  }

  void cleanup() {
    service->ClearFaults();
    service->ClearLog();
  }

  // Runs first, before the stand-in's CA is trusted: certificates are checked, and the stored
  // course opens as it is, marked as opened.
  void untrustedCertificateOpensOffline() {
    Stored before = Row(Cid('a'));
    Open(Cid('a'));
    const SyncCourse course = Course();
    QCOMPARE(course.name, QString("Old A"));
    QVERIFY(course.offline);
    Stored after = Row(Cid('a'));
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    QVERIFY(after.last > before.last);

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates({service->Ca()});
    QSslConfiguration::setDefaultConfiguration(conf);
    // A network manager keeps what it learnt of a host: the rest runs with a new one.
    Make();
  }

  void newDescriptionIsStored() {
    // Served if ever asked for, so that a hostile name that got through would land.
    svc::Fault evil;
    evil.status = 200;
    evil.body = "evil";
    service->AddFault("api.*", "*evil*", evil);
    Open(Cid('a'));
    const SyncCourse course = Course();
    QCOMPARE(course.lid, kLid);
    QCOMPARE(course.cid, Cid('a'));
    QCOMPARE(course.name, QString("New A"));
    QCOMPARE(course.info.value("img").toString(), QString("cover.png"));
    QCOMPARE(course.data.size(), 3);
    QCOMPARE(course.user, QJsonObject());
    QVERIFY(!course.offline);
    svc::Request post = Post();
    QCOMPARE(post.Header("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(post.body, QByteArray("\x0b\x02", 2) + kLid + Cid('a') + QByteArray(8, '\0'));
    Stored row = Row(Cid('a'));
    QCOMPARE(row.name, QString("New A"));
    QCOMPARE(row.sync, 12345LL);
    QVERIFY(row.data.startsWith("[{\"img\":\"seg.png\""));
    QCOMPARE(course.base, "." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" +
                              QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex() +
                              "/" + Cid('a').toHex() + "/");
    QCOMPARE(course.folder.absolutePath(), QDir(store.filePath(Cid('a').toHex())).absolutePath());

    // Every image the description names lands in "data/", nested ones too; names that are not
    // plain file names are neither asked for nor written. (The requests run in parallel, so
    // the order in which they arrive says nothing of the order in which they were made.)
    QDir data = Data(Cid('a'));
    QTRY_COMPARE(data.entryList(QDir::Files).size(), 6);
    QStringList asked = Requests("/img/");
    asked.sort();
    QCOMPARE(asked, QStringList({"child.png", "cover.png", "grandchild.png", "parent.png",
                                 "seg.png", "t1.png"}));
    QFile f(data.filePath("child.png"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Png("child.png"));
    QCOMPARE(data.entryList(QDir::Files).size(), 6);
    // "data/../evil.png" would be the course folder's own.
    QVERIFY(!QFile::exists(store.filePath(Cid('a').toHex() + "/evil.png")));
    // The cover is reported once it is there.
    QTRY_COMPARE(covers, QStringList{"cover.png"});
    QVERIFY(QFile::exists(data.filePath("cover.png")));
  }

  void presentImagesAreNotFetched() {
    Open(Cid('a'));
    QCOMPARE(Course().name, QString("New A"));
    // A cover that is there is reported at once.
    QCOMPARE(covers, QStringList{"cover.png"});
    QTest::qWait(300);
    QCOMPARE(Requests("/img/"), QStringList());
  }

  void noNewDescriptionKeepsTheStoredOne() {
    Open(Cid('b'));
    QCOMPARE(Course().name, QString("Old B"));
    QCOMPARE(Row(Cid('b')).sync, 777LL);
    QCOMPARE(Post().body.right(8), Sync::Num2Buf(777));
    // A course without a cover reports none, at once.
    QCOMPARE(covers, QStringList{QString()});
  }

  void stampsOfTwoToTheSixtyThreeAndMoreGiveZero() {
    Open(Cid('c'));
    QCOMPARE(Row(Cid('c')).name, QString("New C"));
    QCOMPARE(Row(Cid('c')).sync, 0LL);
    QCOMPARE(SyncAnswer::Stamp(QByteArray::fromHex("7fffffffffffffff").toBase64()),
             0x7fffffffffffffffLL);
    QCOMPARE(SyncAnswer::Stamp(QByteArray::fromHex("8000000000000000").toBase64()), 0LL);
  }

  // A 2xx answer whose course lacks a description object or an item list keeps the stored
  // description and stamp: the next opening asks again.
  void malformedAnswerKeepsTheStoredCourse_data() {
    QTest::addColumn<QByteArray>("crs");
    QTest::newRow("no info") << QByteArray(R"({"data":[]})");
    QTest::newRow("info not an object") << QByteArray(R"({"info":"x","data":[]})");
    QTest::newRow("no data") << QByteArray(R"({"info":{"name":"Bad"}})");
    QTest::newRow("data not a list") << QByteArray(R"({"info":{"name":"Bad"},"data":{}})");
    QTest::newRow("crs not an object") << QByteArray("[]");
  }
  void malformedAnswerKeepsTheStoredCourse() {
    QFETCH(QByteArray, crs);
    svc::Fault answer;
    answer.status = 200;
    const QByteArray sec = QByteArray::fromHex("0000000000000999").toBase64();
    answer.body = "{\"sec\":\"" + sec + "\",\"crs\":" + crs + "}";
    service->AddFault("api.*", "*", answer);
    Stored before = Row(Cid('b'));
    Open(Cid('b'));
    QCOMPARE(Course().name, QString("Old B"));
    QVERIFY(!Course().offline);
    Stored after = Row(Cid('b'));
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
  }

  // An image lands whole or not at all: a body over the bound is refused, and a write that
  // fails half-way (here: the process may not write files over 256 KiB) leaves nothing behind.
  void imagesLandWholeOrNotAtAll_data() {
    QTest::addColumn<char>("cid");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("writable");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the bound") << 'd' << kLimit << qint64(-1) << true;
    QTest::newRow("over the bound") << 'e' << kLimit + 1 << qint64(-1) << false;
    QTest::newRow("short write") << 'f' << qint64(1 << 20) << qint64(256 << 10) << false;
  }
  void imagesLandWholeOrNotAtAll() {
    QFETCH(char, cid);
    QFETCH(qint64, size);
    QFETCH(qint64, writable);
    QFETCH(bool, kept);
    const QString name = QString("%1.png").arg(cid);
    const QByteArray body = Png(name, size);
    QVERIFY(service->Store().AddImage(name, body));
    QJsonArray items{QJsonObject{{"type", "txt"}, {"name", "T"}, {"stat", 1}, {"img", name}}};
    QVERIFY(service->Store().AddCourse(kLid, Cid(cid), Json(R"({"name":"Images"})"), items, 9));
    Add(Cid(cid), "Images", 0);

    bool done = false;
    QObject watch;
    connect(nam.get(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + name)) done = true;
    });
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    if (writable >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit low = before;
      low.rlim_cur = rlim_t(writable);
      QVERIFY(setrlimit(RLIMIT_FSIZE, &low) == 0);
    }
    Open(Cid(cid));
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);

    const QDir data = Data(Cid(cid));
    QCOMPARE(data.entryList(QDir::Files | QDir::Hidden), kept ? QStringList{name} : QStringList());
    if (kept) QCOMPARE(QFileInfo(data.filePath(name)).size(), size);
  }

  // Only a 2xx answer typed as a picture whose bytes read as one is kept: a redirect or a page
  // (a captive portal's) is not saved, not even in part, and the next opening asks again.
  void picturesOnly_data() {
    QTest::addColumn<char>("cid");
    QTest::addColumn<svc::Fault>("fault");
    QTest::addColumn<bool>("kept");
    const QByteArray page = "<!DOCTYPE html><html><body>Sign in to the network</body></html>";
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
        "<rect width='4' height='4' fill='red'/></svg>";
    auto answer = [](int status, const QByteArray& type, const QByteArray& body) {
      svc::Fault f;
      f.status = status;
      f.type = type;
      f.body = body;
      f.times = 1;
      return f;
    };
    QTest::newRow("a picture") << 'g' << svc::Fault() << true;
    QTest::newRow("302") << 'h' << answer(302, "text/html", page) << false;
    QTest::newRow("a page") << 'i' << answer(200, "text/html; charset=utf-8", page) << false;
    QTest::newRow("a page typed as a picture") << 'j' << answer(200, "image/png", page) << false;
    QTest::newRow("a picture typed as a page")
        << 'k' << answer(200, "text/html", Png("x")) << false;
    QTest::newRow("a picture without a type") << 'l' << answer(200, "", Png("x")) << false;
    QTest::newRow("a picture answered 203") << 'm' << answer(203, "image/png", Png("x")) << true;
    QTest::newRow("a drawing") << 'n' << answer(200, "image/svg+xml", svg) << true;
  }
  void picturesOnly() {
    QFETCH(char, cid);
    QFETCH(svc::Fault, fault);
    QFETCH(bool, kept);
    const QString name = QString("%1.png").arg(cid);
    QVERIFY(service->Store().AddImage(name, Png(name)));
    QJsonArray items{QJsonObject{{"type", "txt"}, {"name", "T"}, {"stat", 1}, {"img", name}}};
    QVERIFY(service->Store().AddCourse(kLid, Cid(cid), Json(R"({"name":"Pictures"})"), items, 9));
    Add(Cid(cid), "Pictures", 0);
    if (fault.status) service->AddFault("api.*", "/img/" + name, fault);

    int done = 0;
    // Gone with this case, also when it fails half-way.
    QObject watch;
    connect(nam.get(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + name)) ++done;
    });
    const QDir data = Data(Cid(cid));
    const QString path = data.filePath(name);
    Open(Cid(cid));
    QTRY_COMPARE_WITH_TIMEOUT(done, 1, 20000);
    QCoreApplication::processEvents();
    const QByteArray picture = fault.status ? fault.body : Png(name);
    QCOMPARE(data.entryList(QDir::Files | QDir::Hidden), kept ? QStringList{name} : QStringList());
    if (kept) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), picture);
    } else {
      // The next opening asks again, and the service's picture lands.
      Open(Cid(cid));
      QTRY_COMPARE_WITH_TIMEOUT(done, 2, 20000);
      QCoreApplication::processEvents();
      QCOMPARE(data.entryList(QDir::Files | QDir::Hidden), QStringList{name});
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), Png(name));
    }
    const QStringList asked = kept ? QStringList{name} : QStringList{name, name};
    QCOMPARE(Requests("/img/"), asked);
  }

  // No answer at all opens the stored course, said to be offline; an answer takes that away.
  void networkErrorOpensOffline() {
    svc::Fault reset;
    reset.reset = true;
    service->AddFault("api.*", "*", reset);
    Stored before = Row(Cid('b'));
    Open(Cid('b'));
    QCOMPARE(Course().name, QString("Old B"));
    QVERIFY(Course().offline);
    QCOMPARE(Row(Cid('b')).sync, before.sync);
    service->ClearFaults();
    Open(Cid('b'));
    QVERIFY(!Course().offline);
  }

  // A status of 300 or more is the failure's code; nothing is written, not even the opening.
  void failureStatusIsItsCode() {
    svc::Fault missing;
    missing.status = 404;
    service->AddFault("api.*", "*", missing);
    Stored before = Row(Cid('a'));
    Open(Cid('a'));
    QVERIFY(opened.isEmpty());
    QCOMPARE(failed, (QList<QPair<int, QString>>{{404, QString()}}));
    QCOMPARE(Row(Cid('a')).last, before.last);
    QCOMPARE(Row(Cid('a')).sync, before.sync);
  }

  // A course that is not stored does not open, and nothing is asked.
  void unstoredCourseFailsQuietly() {
    Open(Cid('z'));
    QVERIFY(opened.isEmpty());
    QCOMPARE(failed, (QList<QPair<int, QString>>{{-1, QString()}}));
    QVERIFY(service->Log().isEmpty());
  }

  // 5,000 picture names under a low descriptor limit: a few requests at a time, each file opened
  // only with its answer, so nothing else fails to open a file meanwhile; the first names up to
  // the bound land, and the rest are never asked for.
  void manyPicturesFewAtATime() {
    const int names = 5000;
    QJsonArray items;
    for (int i = 0; i < names / 100; ++i) {
      QJsonArray imgs;
      for (int j = 0; j < 100; ++j) {
        const QString name = QString("p%1.png").arg(i * 100 + j);
        imgs.append(name);
        if (i * 100 + j < Limits::kPictures + 10)
          QVERIFY(service->Store().AddImage(name, Png(name)));
      }
      items.append(QJsonObject{{"type", "txt"}, {"name", "T"}, {"stat", 1}, {"imgs", imgs}});
    }
    QVERIFY(service->Store().AddCourse(kLid, Cid('p'), Json(R"({"name":"Many"})"), items, 9));
    Add(Cid('p'), "Many", 0);

    int finished = 0, most = 0, unopened = 0;
    QObject watch;
    connect(nam.get(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().contains("/img/")) ++finished;
    });
    QTimer probe;
    connect(&probe, &QTimer::timeout, &watch, [&] {
      int live = 0;
      for (QNetworkReply* r : nam->findChildren<QNetworkReply*>())
        if (r->url().path().contains("/img/") && !r->isFinished()) ++live;
      most = qMax(most, live);
      QTemporaryFile other;
      if (!other.open()) ++unopened;
    });
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &before) == 0);
    rlimit low = before;
    low.rlim_cur = 256;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    probe.start(2);
    Open(Cid('p'));
    const QDir data = Data(Cid('p'));
    QTRY_COMPARE_WITH_TIMEOUT(finished, Limits::kPictures, 120000);
    probe.stop();
    QVERIFY(setrlimit(RLIMIT_NOFILE, &before) == 0);
    QTest::qWait(200);

    QCOMPARE(finished, Limits::kPictures);
    QVERIFY2(most <= PictureQueue::kInFlight, qPrintable(QString::number(most)));
    QVERIFY(most > 0);
    QCOMPARE(unopened, 0);
    QCOMPARE(data.entryList(QDir::Files | QDir::Hidden).size(), Limits::kPictures);
    QVERIFY(QFile::exists(data.filePath(QString("p%1.png").arg(Limits::kPictures - 1))));
    QVERIFY(!QFile::exists(data.filePath(QString("p%1.png").arg(Limits::kPictures))));
    QCOMPARE(Requests("/img/").size(), Limits::kPictures);
  }

  // Each bound of a description alone, just within it and just past it: taken, the course
  // opens and its description is stored; past it, the refusal says which bound, and the stored
  // description and stamp stay.
  void bounds_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("why");  // empty: taken
    const QByteArray name = R"({"name":"A"})";
    const QByteArray unknown = R"({"type":"zip","stat":1})";
    const QByteArray seg = R"({"type":"seg","name":"s","stat":1})";
    QTest::newRow("items at the bound") << Answer(name, Items(unknown, Limits::kItems)) << "";
    QTest::newRow("items past it")
        << Answer(name, Items(unknown, Limits::kItems + 1)) << "it has more than 10000 items";
    QTest::newRow("segments at the bound") << Answer(name, Items(seg, Limits::kSegments)) << "";
    QTest::newRow("segments past it")
        << Answer(name, Items(seg, Limits::kSegments + 1)) << "it has more than 1000 segments";
    const QByteArray at = QByteArray(Limits::kName, 'n');
    QTest::newRow("name at the bound")
        << Answer(name, "[{\"type\":\"txt\",\"stat\":1,\"name\":\"" + at + "\"}]") << "";
    QTest::newRow("name past it") << Answer(name, "[{\"type\":\"txt\",\"stat\":1,\"name\":\"" + at +
                                                      "n\"}]")
                                  << "the field \"name\" is longer than 1000 characters";
    QTest::newRow("course name past it") << Answer("{\"name\":\"" + at + "n\"}", "[]")
                                         << "the field \"name\" is longer than 1000 characters";
    QTest::newRow("description past it")
        << Answer(name, "[{\"type\":\"txt\",\"stat\":1,\"desc\":\"" +
                            QByteArray(Limits::kDesc + 1, 'd') + "\"}]")
        << "the field \"desc\" is longer than 100000 characters";
    QTest::newRow("text past it") << Answer(name, "[{\"type\":\"txt\",\"stat\":1,\"text\":\"" +
                                                      QByteArray(Limits::kText + 1, 't') + "\"}]")
                                  << "the field \"text\" is longer than 4194304 characters";
    QTest::newRow("chapters past it")
        << Answer(name, "[{\"type\":\"vid\",\"stat\":1,\"cdn\":[1],\"items\":[" +
                            Repeat(R"({"name":"c","time":1})", Limits::kChildren + 1) + "]}]")
        << "the list \"items\" has more than 1000 entries";
    QTest::newRow("depth at the bound") << Answer(name, "[" + Nested(Limits::kDepth) + "]") << "";
    QTest::newRow("depth past it") << Answer(name, "[" + Nested(Limits::kDepth + 1) + "]")
                                   << "it is nested more than 12 levels deep";
    QTest::newRow("identifier of 24 digits")
        << Answer(name, R"([{"type":"txt","stat":1,"_id":"0123456789abcdef01234567"}])") << "";
    QTest::newRow("identifier of 25 digits")
        << Answer(name, R"([{"type":"txt","stat":1,"_id":"0123456789abcdef012345678"}])")
        << "an identifier is not 24 hexadecimal digits";
    QTest::newRow("identifier not hex")
        << Answer(name, R"([{"type":"txt","stat":1,"_id":"0123456789abcdef0123456x"}])")
        << "an identifier is not 24 hexadecimal digits";
    const QList<QPair<QByteArray, QString>> types{
        {R"({"type":"txt","stat":"1"})", "stat"},
        {R"({"type":"txt","stat":1,"name":5})", "name"},
        {R"({"type":"vid","stat":1,"cdn":[1],"size":"1000"})", "size"},
        {R"({"type":"vid","stat":1,"cdn":["1"]})", "cdn"},
        {R"({"type":"exm","stat":1,"exam":[]})", "exam"},
        {R"({"type":"exm","stat":1,"exam":{"preq":"1"}})", "preq"},
        {R"({"type":"exm","stat":1,"items":[{"desc":"q","opts":[1]}]})", "opts"},
        {R"({"type":"txt","stat":1,"imgs":[1]})", "imgs"},
        {R"({"type":["seg"],"stat":1})", "type"},
    };
    for (const auto& [item, key] : types)
      QTest::newRow(qPrintable("wrong type: " + key))
          << Answer(name, "[" + item + "]")
          << QString("the field \"%1\" has the wrong type").arg(key);
    QTest::newRow("wrong type: an item")
        << Answer(name, "[5]") << "the field \"data\" has the wrong type";
    QTest::newRow("wrong type: sec")
        << QByteArray(R"({"sec":5,"crs":{"info":{"name":"A"},"data":[]}})")
        << "the field \"sec\" has the wrong type";
    QTest::newRow("answer past the bound")
        << Answer(name, "[]")
               .replace("\"sec\"", "\"pad\":\"" + QByteArray(Limits::kAnswer, 'p') + "\",\"sec\"")
        << "it is larger than 32 MB";
  }
  void bounds() {
    QFETCH(QByteArray, body);
    QFETCH(QString, why);
    const QByteArray cid = Cid('h');
    QSqlQuery q;
    q.prepare(
        "INSERT OR REPLACE INTO courses (lid, cid, info, data, path, sync, last) "
        "VALUES (?,?,?,?,?,5,0)");
    q.addBindValue(kLid);
    q.addBindValue(cid);
    q.addBindValue(QByteArray(R"({"name":"Stored"})"));
    q.addBindValue(QByteArray(R"([{"type":"txt","name":"kept","stat":1}])"));
    q.addBindValue(store.filePath("bounds"));
    QVERIFY(q.exec());
    svc::Fault answer;
    answer.status = 200;
    answer.body = body;
    service->AddFault("api.*", "/", answer);
    const Stored before = Row(cid);
    Open(cid);
    if (why.isEmpty()) {
      QCOMPARE(Course().name, QString("A"));
      QVERIFY(Row(cid).data != before.data);
      QCOMPARE(Row(cid).sync, 0x777LL);
      return;
    }
    QVERIFY(opened.isEmpty());
    QCOMPARE(failed, (QList<QPair<int, QString>>{{SyncAnswer::kRefused, Limits::Refused(why)}}));
    const Stored after = Row(cid);
    QCOMPARE(after.info, before.info);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    QCOMPARE(after.last, before.last);
  }

  // An opening overtaken by a later one: its late answer opens nothing and writes nothing, and
  // a late cover of it is not reported.
  void lateStepsOfAnEarlierOpeningAreDropped() {
    const QString cover = "overtaken-cover.png";
    QVERIFY(service->Store().AddImage(cover, Png(cover)));
    QVERIFY(service->Store().AddCourse(
        kLid, Cid('r'), Json(R"({"name":"Overtaken","img":"overtaken-cover.png"})"), {}, 9));
    Add(Cid('r'), "Stored R", 0);
    QVERIFY(service->Store().AddCourse(kLid, Cid('s'), Json(R"({"name":"Slow"})"), {}, 11));
    Add(Cid('s'), "Stored S", 0);

    // The cover comes late: a second opening comes first.
    svc::Fault late;
    late.delay = 1500;
    service->AddFault("api.*", "/img/" + cover, late);
    bool done = false;
    QObject watch;
    connect(nam.get(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + cover)) done = true;
    });
    Open(Cid('r'));
    QCOMPARE(Course().name, QString("Overtaken"));
    QVERIFY(covers.isEmpty());
    Open(Cid('b'));
    QCOMPARE(Course().cid, Cid('b'));
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCoreApplication::processEvents();
    QVERIFY(QFile::exists(Data(Cid('r')).filePath(cover)));
    QCOMPARE(covers, QStringList{QString()});

    // The answer comes late: the second opening is answered first.
    service->ClearFaults();
    svc::Fault slow;
    slow.delay = 1500;
    slow.times = 1;
    service->AddFault("api.*", "/", slow);
    const Stored before = Row(Cid('s'));
    opened.clear();
    failed.clear();
    sync->Open(kLid, Cid('s'));
    Open(Cid('b'));
    QCOMPARE(Course().cid, Cid('b'));
    // Long enough for the delayed answer to come.
    QTest::qWait(2500);
    QCOMPARE(opened.size(), 1);
    QVERIFY(failed.isEmpty());
    const Stored after = Row(Cid('s'));
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.sync, before.sync);
    QCOMPARE(after.last, before.last);
  }
};

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
