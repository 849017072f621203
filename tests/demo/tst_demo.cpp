// The demo course end to end but for the player: orvane-demo writes it into a content root and
// imports it into a library; the stand-in then serves its description, pictures and media.
#include "support/Need.h"
#include "BuildConfig.h"
#include "Service.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

const QByteArray Lid = QByteArray::fromHex("d3e0000000000000000000a1");
const QByteArray Cid = QByteArray::fromHex("d3e0000000000000000000c1");

struct Got {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
};

QUrl Api(const QString& path) {
  QUrl url(ORVANE_API_BASE);
  url.setPath(url.path() + path);
  url.setQuery(QString("p=2&v=33&u=%1").arg(ORVANE_PRODUCT_ID));
  return url;
}

}  // namespace

class TestDemo : public QObject {
  Q_OBJECT

private:
  QString Demo(const QStringList& args, const QStringList& wrap = {});
  Got Fetch(const QUrl& url, const QByteArray& post = {});

  QTemporaryDir dir;
  std::unique_ptr<svc::Service> service;
  QJsonObject course;  // the stand-in's answer to a first synchronisation

private slots:
  void initTestCase();
  void cleanupTestCase();
  void library();
  void night();
  void description();
  void pictures();
  void media();
  void check_data();
  void check();
  void copies();
};

// Runs orvane-demo, after the command wrap when given; returns an empty text, or "exit N: "
// and its error output when it failed.
QString TestDemo::Demo(const QStringList& args, const QStringList& wrap) {
  QProcess process;
  // The player's way to the service: the lower-case proxy variables, pointed at the stand-in.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (service) {
    const QString proxy = QString("http://127.0.0.1:%1").arg(service->Port());
    env.insert("http_proxy", proxy);
    env.insert("https_proxy", proxy);
    env.remove("no_proxy");
  }
  process.setProcessEnvironment(env);
  if (wrap.isEmpty())
    process.start(ORVANE_DEMO_PROGRAM, args);
  else
    process.start(wrap[0], wrap.mid(1) + QStringList(ORVANE_DEMO_PROGRAM) + args);
  if (!process.waitForFinished(60000)) return "did not finish";
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString("exit %1: %2").arg(process.exitCode()).arg(err);
  return {};
}

Got TestDemo::Fetch(const QUrl& url, const QByteArray& post) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setTransferTimeout(20000);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates({service->Ca()});
  request.setSslConfiguration(ssl);
  QNetworkReply* reply;
  if (post.isNull()) {
    reply = manager.get(request);
  } else {
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    reply = manager.post(request, post);
  }
  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  Got got{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
          reply->readAll()};
  delete reply;
  return got;
}

void TestDemo::initTestCase() {
  QVERIFY(dir.isValid());
  // The demo's six media files, made of the playback tests' clips.
  const QString media = dir.filePath("media");
  QVERIFY(QDir().mkpath(media));
  for (const char* name : {"welcome", "bunny", "melody"})
    for (const char* low : {"", "L"})
      QVERIFY(QFile::copy(QString(KIVO_MEDIA) + (name[0] == 'm' ? "/a.kivo" : "/av.kivo"),
                          media + "/" + name + low + ".kivo"));

  const QString root = dir.filePath("root");
  QString error = Demo({"content", root, media});
  QVERIFY2(error.isEmpty(), qPrintable(error));
  // A second import finds the rows there and leaves them.
  for (int i = 0; i < 2; ++i) {
    error = Demo({"import", dir.filePath("data"), root, dir.filePath("courses")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }
  // A content root that holds no course is refused.
  QVERIFY(
      !Demo({"import", dir.filePath("data"), dir.filePath("none"), dir.filePath("c")}).isEmpty());

  service = std::make_unique<svc::Service>(root, dir.filePath("certs"));
  QVERIFY2(service->Start(), qPrintable(service->Error()));
  QNetworkProxy::setApplicationProxy(service->Proxy());

  // The request of a first opening: no stamp yet.
  const Got got = Fetch(Api("/"), QByteArray("\x0b\x02") + Lid + Cid + QByteArray(8, 0));
  QCOMPARE(got.error, QNetworkReply::NoError);
  QCOMPARE(got.status, 200);
  const QJsonObject answer = QJsonDocument::fromJson(got.body).object();
  course = answer["crs"].toObject();
  QVERIFY(!course.isEmpty());
  const QByteArray sec = QByteArray::fromBase64(answer["sec"].toString().toLatin1());
  QCOMPARE(sec.size(), 8);
  QVERIFY(qFromBigEndian<qint64>(sec.constData()) > 0);
}

void TestDemo::cleanupTestCase() {
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  service.reset();
}

// What the player needs of an enrolment and its course, and nothing it fetches itself.
void TestDemo::library() {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library");
    db.setDatabaseName(dir.filePath("data/kv5.db"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT val FROM configs WHERE key='ver'") && q.next());
    QCOMPARE(q.value(0).toString(), QString("1"));

    QVERIFY(q.exec("SELECT lid, key, user FROM licenses"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), Lid);
    QCOMPARE(q.value(1).toByteArray(), service->Store().FindEnrolment(Lid)->key);
    QCOMPARE(QJsonDocument::fromJson(q.value(2).toByteArray()).object(),
             QJsonObject({{"exams", QJsonArray()}}));
    QVERIFY(!q.next());

    QVERIFY(q.exec("SELECT lid, cid, info, path, sync, last, data FROM courses"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), Lid);
    QCOMPARE(q.value(1).toByteArray(), Cid);
    const QJsonObject info = QJsonDocument::fromJson(q.value(2).toByteArray()).object();
    QCOMPARE(info, course["info"].toObject());
    QVERIFY(!info["name"].toString().isEmpty());
    QVERIFY(!info["desc"].toString().isEmpty());
    QCOMPARE(q.value(3).toString(), QDir(dir.filePath("courses")).absoluteFilePath(Cid.toHex()));
    QVERIFY(QFileInfo(q.value(3).toString()).isDir());
    QCOMPARE(q.value(4).toLongLong(), 0);
    QVERIFY(qAbs(q.value(5).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 600000);
    QVERIFY(q.value(6).isNull());
    QVERIFY(!q.next());
  }
  QSqlDatabase::removeDatabase("library");
  // It holds the access key: no one else may read it.
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  QCOMPARE(QFileInfo(dir.filePath("data/kv5.db")).permissions() & others, QFile::Permissions());
}

// The night window opened over the present hour, so that the list fetches at once.
void TestDemo::night() {
  const int before = QTime::currentTime().hour();
  const QString error = Demo({"night", dir.filePath("data")});
  QVERIFY2(error.isEmpty(), qPrintable(error));
  const int after = QTime::currentTime().hour();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "library");
    db.setDatabaseName(dir.filePath("data/kv5.db"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT key, val FROM configs WHERE key IN ('dlfrom', 'dltill') ORDER BY key"));
    QVERIFY(q.next());
    const int from = q.value(1).toInt();
    QVERIFY2(from == before || from == after, qPrintable(q.value(1).toString()));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 24);
  }
  QSqlDatabase::removeDatabase("library");
  // Before the player's first run there is no library yet: the window is written into a new
  // one, around which the player then makes the rest.
  QVERIFY(Demo({"night", dir.filePath("first")}).isEmpty());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first");
    db.setDatabaseName(dir.filePath("first/kv5.db"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT val FROM configs WHERE key='dltill'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 24);
  }
  QSqlDatabase::removeDatabase("first");
}

// Two segments; the exam gates what follows it; every question has options, the right first.
void TestDemo::description() {
  const QJsonArray items = course["data"].toArray();
  QStringList types;
  for (const QJsonValue& item : items) types << item["type"].toString();
  QCOMPARE(types, QStringList({"seg", "vid", "txt", "aud", "seg", "exm", "vid"}));
  for (const QJsonValue& item : items) {
    QVERIFY(item["stat"].toInt() != 0);
    if (item["type"] != "seg") QCOMPARE(item["_id"].toString().size(), 24);
  }
  const QJsonValue exam = items[5];
  QCOMPARE(exam["exam"]["preq"].toInt(), 1);
  QCOMPARE(exam["exam"]["online"].toInt(), 1);
  QVERIFY(exam["exam"]["time"].toInt() > 0);
  QVERIFY(exam["items"].toArray().size() >= 3);
  for (const QJsonValue& question : exam["items"].toArray()) {
    QCOMPARE(question["_id"].toString().size(), 24);
    QVERIFY(!question["desc"].toString().isEmpty());
    const int options = question["opts"].toArray().size();
    QVERIFY(options >= 2 && options <= 4);
  }
  QVERIFY(!items.at(1)["items"].toArray().isEmpty());  // chapters
  const QJsonValue text = items[2];
  for (const QJsonValue& name : text["imgs"].toArray())
    QVERIFY(text["text"].toString().contains("/img/" + name.toString()));
}

// Every picture the description names is there to be fetched.
void TestDemo::pictures() {
  QStringList names{course.value("info")["img"].toString()};
  std::function<void(const QJsonArray&)> collect = [&](const QJsonArray& items) {
    for (const QJsonValue& item : items) {
      collect(item["items"].toArray());
      if (item["img"].isString()) names << item["img"].toString();
      for (const QJsonValue& name : item["imgs"].toArray()) names << name.toString();
    }
  };
  collect(course["data"].toArray());
  QVERIFY(names.size() >= 7);
  for (const QString& name : names) {
    const Got got = Fetch(Api("/img/" + name));
    QCOMPARE(got.status, 200);
    QVERIFY2(!QImage::fromData(got.body, "PNG").isNull(), qPrintable(name));
  }
}

// Each variant of each media content: whole on the first host of its mask, sized as described,
// and not on a host outside the mask.
void TestDemo::media() {
  const QString digest =
      QCryptographicHash::hash(service->Store().FindEnrolment(Lid)->key, QCryptographicHash::Md5)
          .toHex();
  int files = 0;
  for (const QJsonValue& item : course["data"].toArray()) {
    if (item["type"] != "vid" && item["type"] != "aud") continue;
    QVERIFY(item["time"].toInt() > 0);
    for (int low = 0; low < 2; ++low) {
      const QList<int> hosts = svc::Content::Hosts(item["cdn"][low].toInt());
      const QString path = QString("/%1/%2/%3/%4%5.kivo")
                               .arg(QString(Lid.toHex()), digest, QString(Cid.toHex()),
                                    item["_id"].toString(), low ? "L" : "");
      auto url = [&](int host) {
        return QUrl(QString("http://dl%1.%2%3?bytes=0&r=0&f=3&v=33")
                        .arg(host)
                        .arg(ORVANE_CONTENT_DOMAIN, path));
      };
      const Got got = Fetch(url(hosts.first()));
      QCOMPARE(got.status, 200);
      QCOMPARE(got.body.size(), item["size"][low].toInt());
      QFile source(QString(KIVO_MEDIA) + (item["type"] == "aud" ? "/a.kivo" : "/av.kivo"));
      QVERIFY(source.open(QIODevice::ReadOnly));
      QVERIFY(got.body == source.readAll());
      int elsewhere = 0;
      while (hosts.contains(elsewhere)) ++elsewhere;
      QCOMPARE(Fetch(url(elsewhere)).status / 100, 3);
      ++files;
    }
  }
  QCOMPARE(files, 6);
}

void TestDemo::check_data() {
  QTest::addColumn<bool>("trusted");
  QTest::newRow("the system's certificates alone") << false;
  QTest::newRow("the stand-in's CA added for this process") << true;
}

// The demo's way of trusting the stand-in for one run: the system's certificate folder, with
// the CA added, mounted over the real one in a private mount namespace; Qt reads that folder.
void TestDemo::check() {
  QFETCH(bool, trusted);
  if (!trusted) {
    QVERIFY(Demo({"check"}).contains("SSL handshake failed"));
    return;
  }
  const QString trust = dir.filePath("trust");
  QProcess copy;
  copy.start("sh",
             {"-c", "cp -a /etc/ssl/certs \"$0\" && cp \"$1\" \"$0/\" && openssl rehash \"$0\"",
              trust, service->CaFile()});
  QVERIFY(copy.waitForFinished(30000) && copy.exitCode() == 0);
  QStringList wrap{"unshare", "--mount"};
  if (getuid() != 0) wrap << "--map-root-user";
  wrap << "--"
       << "sh"
       << "-c"
       << "mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"" << trust;
  QProcess probe;
  probe.start(wrap[0], wrap.mid(1) + QStringList{"true"});
  NEED(probe.waitForFinished(10000) && probe.exitCode() == 0, "a private mount namespace");
  const QString error = Demo({"check"}, wrap);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(service->Log().last().host, QUrl(ORVANE_API_BASE).host());
  QVERIFY(service->Log().last().secure);
}

// Further courses of the same contents: their own identifiers and names, the same items and
// media; a count out of range is refused.
void TestDemo::copies() {
  const QString root = dir.filePath("copies");
  QString error = Demo({"content", root, dir.filePath("media"), "2"});
  QVERIFY2(error.isEmpty(), qPrintable(error));
  svc::Content store(root);
  QByteArray second = Cid, third = Cid;
  second[11] = char(0xc2);
  third[11] = char(0xc3);
  QCOMPARE(store.Courses(Lid), (QList<QByteArray>{Cid, second, third}));
  const auto first = store.FindCourse(Lid, Cid);
  QVERIFY(first);
  const QStringList names{"Orvane demo course", "Orvane demo course 2", "Orvane demo course 3"};
  for (int i = 0; i < 3; ++i) {
    const QByteArray cid = store.Courses(Lid)[i];
    const auto course = store.FindCourse(Lid, cid);
    QVERIFY(course);
    QCOMPARE(course->info["name"].toString(), names[i]);
    QCOMPARE(course->data, first->data);
    QVERIFY(course->sync > 0);
    for (const QJsonValue item : course->data) {
      const QString id = item["_id"].toString();
      if (item["type"] != "vid" && item["type"] != "aud") continue;
      for (bool low : {false, true})
        QVERIFY2(!store.MediaFile(Lid.toHex(), cid.toHex(), svc::Content::MediaName(
                                      QByteArray::fromHex(id.toLatin1()), low)).isEmpty(),
                 qPrintable(id));
    }
  }
  for (const char* bad : {"-1", "63", "two"})
    QVERIFY(!Demo({"content", dir.filePath("bad"), dir.filePath("media"), bad}).isEmpty());
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
