// A course's opening in the whole window, end to end through the service stand-in: the course
// view built from what the synchronisation reports, the offline mark, a failure's overlay, a
// cover that comes late, and an opening that waits for the one under way.
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "SyncFixture.h"
#include "app/WDialog.h"
#include "exams/MExam.h"
#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

using namespace sync_fixture;

class TestSyncView : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir store;
  QSslConfiguration trusted;
  std::unique_ptr<Win> win;

  void Add(const QByteArray& cid, const QString& name, long long sync) {
    QVERIFY(sync_fixture::Add(cid, name, sync, store.filePath(cid.toHex())));
  }

  void Open(const QByteArray& cid) {
    win->Course(kLid, cid, false);
    QTRY_VERIFY_WITH_TIMEOUT(win->side->course->isVisible() || !win->course, 10000);
  }

  void Back() {
    if (win->course) win->side->course->back->click();
    QTRY_VERIFY(!win->course);
  }

  QDir Data(const QByteArray& cid) { return QDir(store.filePath(cid.toHex() + "/data")); }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY(Enrol());
    Add(Cid('a'), "Old A", 0);
    Add(Cid('b'), "Old B", 777);
    // The stand-in's CA is trusted only after the first case.
    const QSslConfiguration plain = QSslConfiguration::defaultConfiguration();
    QVERIFY(stand.Up());
    trusted = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(plain);
    auto& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, kKey));
    QVERIFY(content.AddCourse(kLid, Cid('a'), Json(R"({"name":"New A","img":"cover.png"})"), {},
                              12345));
    QVERIFY(content.AddCourse(kLid, Cid('b'), Json(R"({"name":"New B"})"), {}, 777));
    QVERIFY(content.AddImage("cover.png", Png("cover.png")));
    win = std::make_unique<Win>();
  }

  void cleanup() {
    Back();
    stand->ClearFaults();
    stand->ClearLog();
  }

  // Runs first, before the stand-in's CA is trusted: the window's requests check certificates,
  // and the course opens from what was stored, marked as opened.
  void untrustedCertificateOpensOffline() {
    Stored before = Row(Cid('a'));
    Open(Cid('a'));
    QVERIFY(win->course);
    QCOMPARE(win->side->course->title->text(), QString("Old A"));
    QVERIFY(!win->side->course->offlineMark->isHidden());
    Stored after = Row(Cid('a'));
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    QVERIFY(after.last > before.last);

    QSslConfiguration::setDefaultConfiguration(trusted);
    // A network manager keeps what it learnt of a host: the rest runs with a new window.
    Back();
    win = std::make_unique<Win>();
  }

  // The view is the reported course's: its title, its download base path, its image folder
  // for the text, image and exam views, and its cover kept by the player view.
  void openedCourseIsShown() {
    Open(Cid('a'));
    QVERIFY(win->course);
    QCOMPARE(win->side->course->title->text(), QString("New A"));
    QCOMPARE(win->name, QString("New A"));
    QCOMPARE(win->cid, Cid('a'));
    QCOMPARE(win->base, "." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" +
                            QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex() + "/" +
                            Cid('a').toHex() + "/");
    QVERIFY(win->side->isEnabled());
    QTRY_COMPARE(win->main->cover, QString("cover.png"));
    const QDir data = Data(Cid('a'));
    QVERIFY(QFile::exists(data.filePath("cover.png")));
    QCOMPARE(win->main->image->folder.absolutePath(), data.absolutePath());
    QCOMPARE(win->main->text->folder.absolutePath(), data.absolutePath());
    QCOMPARE(win->main->exam->folder.absolutePath(), data.absolutePath());
    QVERIFY(win->side->course->offlineMark->isHidden());
  }

  void networkErrorShowsTheOfflineMark() {
    svc::Fault reset;
    reset.reset = true;
    stand->AddFault("api.*", "*", reset);
    Open(Cid('b'));
    QCOMPARE(win->side->course->title->text(), QString("Old B"));
    // Opened from what was stored: the head says so, quietly; an answer takes the mark away.
    QVERIFY(!win->side->course->offlineMark->isHidden());
    QCOMPARE(win->side->course->offlineMark->text(), QString("Offline"));
    Back();
    stand->ClearFaults();
    Open(Cid('b'));
    QVERIFY(win->side->course->offlineMark->isHidden());
  }

  void failureStatusShowsItsCode() {
    svc::Fault missing;
    missing.status = 404;
    stand->AddFault("api.*", "*", missing);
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

  // The cover comes late, after the learner started a media: the step leaves the media's ring
  // and its view alone, and only keeps the cover for the next stop.
  void lateCoverLeavesAStartedMedia() {
    const QString cover = "late-cover.png";
    QVERIFY(stand->Store().AddImage(cover, Png(cover)));
    const QString id = "0000000000000000000000c1";
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", "S"}, {"stat", 1}},
                     QJsonObject{{"_id", id},
                                 {"type", "vid"},
                                 {"name", "Clip"},
                                 {"stat", 1},
                                 {"time", 20000},
                                 {"size", QJsonArray{100000, 0}},
                                 {"cdn", QJsonArray{1, 0}}}};
    QVERIFY(stand->Store().AddCourse(kLid, Cid('q'),
                                     Json(R"({"name":"Late","img":"late-cover.png"})"), items, 9));
    Add(Cid('q'), "Late", 0);
    svc::Fault late;
    late.delay = 1500;
    stand->AddFault("api.*", "/img/" + cover, late);
    // The media's data never comes: it stays loading.
    svc::Fault stall;
    stall.stall = true;
    stand->AddFault("dl*", "*", stall);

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
    QVERIFY(stand->Store().AddImage(cover, Png(cover)));
    QVERIFY(stand->Store().AddCourse(
        kLid, Cid('r'), Json(R"({"name":"Earlier","img":"earlier-cover.png"})"), {}, 9));
    Add(Cid('r'), "Earlier", 0);
    svc::Fault late;
    late.delay = 1500;
    stand->AddFault("api.*", "/img/" + cover, late);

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
    QCOMPARE(win->main->image->folder.absolutePath(), Data(Cid('b')).absolutePath());
  }

  void secondCourseWaitsForTheFirst() {
    Open(Cid('b'));
    stand->ClearLog();
    win->Course(kLid, Cid('a'), false);
    QTest::qWait(200);
    QCOMPARE(win->cid, Cid('b'));
    QVERIFY(stand->Log().isEmpty());
  }
};

QTEST_MAIN(TestSyncView)
#include "tst_syncview.moc"
