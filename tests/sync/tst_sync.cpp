#include "support/TestEnv.h"

#include "Service.h"
#include "app/WDialog.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/Limits.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "service/PictureQueue.h"
#include "service/Sync.h"
#include "service/SyncAnswer.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/resource.h>

Q_DECLARE_METATYPE(svc::Fault)

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kKey = "the-key";

QByteArray Cid(char c) {
  return QByteArray(12, c);
}

// A real picture, padded with zero bytes to size when that is larger; a name makes it differ.
QByteArray Png(const QString& name = QString(), qint64 size = 0) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(QColor(qHash(name) & 0xffffff));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  if (size > bytes.size()) bytes.append(QByteArray(int(size - bytes.size()), '\0'));
  return bytes;
}

QJsonObject Json(const char* text) {
  return QJsonDocument::fromJson(text).object();
}

struct Stored {
  QString name;
  QByteArray data;
  long long sync;
  long long last;
};

Stored Row(const QByteArray& cid) {
  QSqlQuery q;
  q.prepare("SELECT info, data, sync, last FROM courses WHERE lid=? AND cid=?");
  q.addBindValue(kLid);
  q.addBindValue(cid);
  q.exec();
  if (!q.next()) return {};
  return {QJsonDocument::fromJson(q.value(0).toByteArray()).object().value("name").toString(),
          q.value(1).toByteArray(), q.value(2).toLongLong(), q.value(3).toLongLong()};
}

}  // namespace

class TestSync : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir root, certs, store;
  std::unique_ptr<svc::Service> service;
  std::unique_ptr<Win> win;

  // A stored course whose description the service may have replaced.
  void Add(const QByteArray& cid, const QString& name, long long sync) {
    QSqlQuery q;
    q.prepare(
        "INSERT INTO courses (lid, cid, info, data, path, sync, last) VALUES (?,?,?,?,?,?,0)");
    q.addBindValue(kLid);
    q.addBindValue(cid);
    q.addBindValue(QString(R"({"name":"%1"})").arg(name));
    q.addBindValue(QByteArray("[]"));
    q.addBindValue(store.filePath(cid.toHex()));
    q.addBindValue(sync);
    QVERIFY(q.exec());
  }

  void Open(const QByteArray& cid) {
    win->Course(kLid, cid, false);
    QTRY_VERIFY_WITH_TIMEOUT(win->side->course->isVisible() || !win->course, 10000);
  }

  void Back() {
    if (win->course) win->side->course->back->click();
    QTRY_VERIFY(!win->course);
  }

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
    QSqlQuery q;
    q.prepare("INSERT INTO licenses (lid, key, user) VALUES (?, ?, '{}')");
    q.addBindValue(kLid);
    q.addBindValue(kKey);
    QVERIFY(q.exec());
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

    win = std::make_unique<Win>();
    QNetworkProxy::setApplicationProxy(service->Proxy());
  }

  void cleanup() {
    Back();
    service->ClearFaults();
    service->ClearLog();
  }

  // Runs first, before the stand-in's CA is trusted: certificates are checked.
  void untrustedCertificateOpensOffline() {
    Stored before = Row(Cid('a'));
    Open(Cid('a'));
    QVERIFY(win->course);
    QCOMPARE(win->side->course->title->text(), QString("Old A"));
    Stored after = Row(Cid('a'));
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    QVERIFY(after.last > before.last);

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates({service->Ca()});
    QSslConfiguration::setDefaultConfiguration(conf);
    // A network manager keeps what it learnt of a host: the rest runs with a new window.
    Back();
    win = std::make_unique<Win>();
    QNetworkProxy::setApplicationProxy(service->Proxy());
  }

  void newDescriptionIsStored() {
    // Served if ever asked for, so that a hostile name that got through would land.
    svc::Fault evil;
    evil.status = 200;
    evil.body = "evil";
    service->AddFault("api.*", "*evil*", evil);
    Open(Cid('a'));
    QCOMPARE(win->side->course->title->text(), QString("New A"));
    svc::Request post = Post();
    QCOMPARE(post.Header("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(post.body, QByteArray("\x0b\x02", 2) + kLid + Cid('a') + QByteArray(8, '\0'));
    Stored row = Row(Cid('a'));
    QCOMPARE(row.name, QString("New A"));
    QCOMPARE(row.sync, 12345LL);
    QVERIFY(row.data.startsWith("[{\"img\":\"seg.png\""));
    QCOMPARE(win->base, "." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" +
                            QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex() + "/" +
                            Cid('a').toHex() + "/");

    // Every image the description names lands in "data/", nested ones too; names that are not
    // plain file names are neither asked for nor written. (The requests run in parallel, so
    // the order in which they arrive says nothing of the order in which they were made.)
    QDir data(store.filePath(Cid('a').toHex() + "/data"));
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
    // The image view looks into that folder, and the player view keeps the course's cover.
    QTRY_COMPARE(win->main->cover, QString("cover.png"));
    QCOMPARE(win->main->image->folder.absolutePath(), data.absolutePath());
  }

  void presentImagesAreNotFetched() {
    Open(Cid('a'));
    QTest::qWait(300);
    QCOMPARE(Requests("/img/"), QStringList());
  }

  void noNewDescriptionKeepsTheStoredOne() {
    Open(Cid('b'));
    QCOMPARE(win->side->course->title->text(), QString("Old B"));
    QCOMPARE(Row(Cid('b')).sync, 777LL);
    QCOMPARE(Post().body.right(8), Sync::Num2Buf(777));
  }

  void stampsOfTwoToTheSixtyThreeAndMoreGiveZero() {
    Open(Cid('c'));
    QCOMPARE(Row(Cid('c')).name, QString("New C"));
    QCOMPARE(Row(Cid('c')).sync, 0LL);
    QCOMPARE(SyncAnswer::Stamp(QByteArray::fromHex("7fffffffffffffff").toBase64()), 0x7fffffffffffffffLL);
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
    QVERIFY(win->course);
    QCOMPARE(win->side->course->title->text(), QString("Old B"));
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
    QTest::newRow("at the bound") << 'd' << Win::ImageLimit << qint64(-1) << true;
    QTest::newRow("over the bound") << 'e' << Win::ImageLimit + 1 << qint64(-1) << false;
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
    connect(&win->nam, &QNetworkAccessManager::finished, this, [&](QNetworkReply* r) {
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
    disconnect(&win->nam, &QNetworkAccessManager::finished, this, nullptr);

    const QDir data(store.filePath(Cid(cid).toHex() + "/data"));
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
    connect(&win->nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + name)) ++done;
    });
    const QDir data(store.filePath(Cid(cid).toHex() + "/data"));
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
      Back();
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

  void networkErrorOpensOffline() {
    svc::Fault reset;
    reset.reset = true;
    service->AddFault("api.*", "*", reset);
    Stored before = Row(Cid('b'));
    Open(Cid('b'));
    QCOMPARE(win->side->course->title->text(), QString("Old B"));
    QCOMPARE(Row(Cid('b')).sync, before.sync);
    // Opened from what was stored: the head says so, quietly; an answer takes the mark away.
    QVERIFY(!win->side->course->offlineMark->isHidden());
    QCOMPARE(win->side->course->offlineMark->text(), QString("Offline"));
    Back();
    service->ClearFaults();
    Open(Cid('b'));
    QVERIFY(win->side->course->offlineMark->isHidden());
  }

  void failureStatusShowsItsCode() {
    svc::Fault missing;
    missing.status = 404;
    service->AddFault("api.*", "*", missing);
    Stored before = Row(Cid('a'));
    Open(Cid('a'));
    QVERIFY(!win->course);
    QVERIFY(win->side->course->isHidden());
    QVERIFY(win->side->isEnabled());
    MError* error = win->main->error;
    QVERIFY(error->isVisible());
    QCOMPARE(error->message->text(), QString("Unknown Error 404-0."));
    QVERIFY(!win->findChild<WDialog*>());
    win->main->HideAll();
    QCOMPARE(Row(Cid('a')).last, before.last);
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
    connect(&win->nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().contains("/img/")) ++finished;
    });
    QTimer probe;
    connect(&probe, &QTimer::timeout, &watch, [&] {
      int live = 0;
      for (QNetworkReply* r : win->nam.findChildren<QNetworkReply*>())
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
    const QDir data(store.filePath(Cid('p').toHex() + "/data"));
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

  // The cover comes late, after the learner started a media: the step leaves the media's ring
  // and its view alone, and only keeps the cover for the next stop.
  void lateCoverLeavesAStartedMedia() {
    const QString cover = "late-cover.png";
    QVERIFY(service->Store().AddImage(cover, Png(cover)));
    const QString id = "0000000000000000000000c1";
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}},
                     QJsonObject{{"_id", id},
                                 {"type", "vid"},
                                 {"name", "Clip"},
                                 {"stat", 1},
                                 {"time", 20000},
                                 {"size", QJsonArray{100000, 0}},
                                 {"cdn", QJsonArray{1, 0}}}};
    QVERIFY(service->Store().AddCourse(
        kLid, Cid('q'), Json(R"({"name":"Late","img":"late-cover.png"})"), items, 9));
    Add(Cid('q'), "Late", 0);
    svc::Fault late;
    late.delay = 1500;
    service->AddFault("api.*", "/img/" + cover, late);
    // The media's data never comes: it stays loading.
    svc::Fault stall;
    stall.stall = true;
    service->AddFault("dl*", "*", stall);

    bool done = false;
    QObject watch;
    connect(&win->nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + cover)) done = true;
    });
    Open(Cid('q'));
    WMedia* media = nullptr;
    for (WMedia* m : win->side->course->content->findChildren<WMedia*>()) media = m;
    QVERIFY(media);
    win->Start(media);
    QCOMPARE(win->content, static_cast<WContent*>(media));
    QVERIFY(!win->main->load->hidden);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCoreApplication::processEvents();
    QVERIFY(!win->main->load->hidden);
    QVERIFY(win->main->image->isHidden());
    QCOMPARE(win->main->cover, cover);
    win->Stop(false, false);
  }

  // A cover of a course left before it came is not the next course's.
  void lateCoverOfAnEarlierCourse() {
    const QString cover = "earlier-cover.png";
    QVERIFY(service->Store().AddImage(cover, Png(cover)));
    QVERIFY(service->Store().AddCourse(
        kLid, Cid('r'), Json(R"({"name":"Earlier","img":"earlier-cover.png"})"), {}, 9));
    Add(Cid('r'), "Earlier", 0);
    svc::Fault late;
    late.delay = 1500;
    service->AddFault("api.*", "/img/" + cover, late);

    bool done = false;
    QObject watch;
    connect(&win->nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* r) {
      if (r->url().path().endsWith("/img/" + cover)) done = true;
    });
    Open(Cid('r'));
    Back();
    Open(Cid('b'));
    QCOMPARE(win->cid, Cid('b'));
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCoreApplication::processEvents();
    QCOMPARE(win->main->cover, QString());
    QCOMPARE(win->main->image->folder.absolutePath(),
             QDir(store.filePath(Cid('b').toHex() + "/data")).absolutePath());
  }

  void secondCourseWaitsForTheFirst() {
    Open(Cid('b'));
    service->ClearLog();
    win->Course(kLid, Cid('a'), false);
    QTest::qWait(200);
    QCOMPARE(win->cid, Cid('b'));
    QVERIFY(service->Log().isEmpty());
  }
};

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
