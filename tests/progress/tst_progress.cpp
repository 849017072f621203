// The watched figures as a user meets them, in a real window with the real engine: a course
// synchronised through the service stand-in, two of its media played into the PulseAudio null
// sink, and what the course view's rows and segment heads and the course list show of it, at
// the stop and without a rebuild; then a restart, a re-synchronisation, the deletion of the
// course's files and of the course, and the same pages in Farsi, right to left.
#include "support/Desktop.h"
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "app/WDialog.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "progress/Seen.h"
#include "progress/WShare.h"
#include "window/WMain.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>

namespace {

const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");
// Another enrolment whose course lists the first media too.
const QByteArray kLid2 = QByteArray::fromHex("b1b2b3b4b5b6b7b8b9babbbc");
const QByteArray kCid2 = QByteArray::fromHex("d1d2d3d4d5d6d7d8d9dadbdc");
const QString kM1 = "000000000000000000000001";
const QString kM2 = "000000000000000000000002";
const QString kM3 = "000000000000000000000003";

QByteArray Id(const QString& hex) {
  return QByteArray::fromHex(hex.toLatin1());
}

// Two media of 20 s (4 units each) in the first segment, one of 60 s (12 units) and a text in
// the second: the course has 20 units. name2 names the second media.
QJsonArray Items(const QString& folder, const QString& name2 = "Second") {
  const auto media = [&](const QString& id, const QString& name, int ms) {
    return QJsonObject{{"_id", id},
                       {"type", "vid"},
                       {"name", name},
                       {"stat", 1},
                       {"time", ms},
                       {"size", QJsonArray{QFileInfo(folder + "/" + id + ".kivo").size(), 0}},
                       {"cdn", QJsonArray{1, 0}}};
  };
  return {QJsonObject{{"type", "seg"}, {"name", "Basics"}, {"stat", 1}},
          media(kM1, "First", 20000),
          media(kM2, name2, 20000),
          QJsonObject{{"type", "seg"}, {"name", "More"}, {"stat", 1}},
          media(kM3, "Third", 60000),
          QJsonObject{{"_id", "0000000000000000000000a1"},
                      {"type", "txt"},
                      {"name", "Notes"},
                      {"stat", 1},
                      {"time", 2}}};
}

void Exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q;
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

WDialog* Dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

void Press(const QString& text) {
  WDialog* d = Dialog();
  QVERIFY(d);
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == text) return b->click();
  QFAIL(qPrintable("no button " + text));
}

}  // namespace

class TstProgress : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir course;
  QTranslator translator;
  std::unique_ptr<Win> win;
  // The end of the first media's range after its playback, and the units of the second.
  qint16 firstEnd = 0;
  int second = 0;

  void NewWindow(const QString& language) {
    win.reset();
    CONFS->plang = language;
    Main::Translate(translator);
    win = std::make_unique<Win>();
    win->resize(900, 700);
  }

  WCourse* Row(const QByteArray& cid) {
    for (WCourse* r : win->side->courses->content->findChildren<WCourse*>())
      if (r->cid == cid) return r;
    return nullptr;
  }
  WMedia* Media(const QString& id) {
    QWidget* content = win->side->course->content;
    if (!content) return nullptr;
    for (WMedia* m : content->findChildren<WMedia*>())
      if (m->id == Id(id)) return m;
    return nullptr;
  }
  WSegHead* Head(const QString& name) {
    for (WSegment* s : win->side->course->content->findChildren<WSegment*>())
      if (s->name == name) return s->head;
    return nullptr;
  }

  // Opens the course through the stand-in, as a click on its row does.
  void Open() {
    win->Course(kLid, kCid, false);
    QTRY_VERIFY_WITH_TIMEOUT(win->side->course->isVisible() && Media(kM3), 20000);
  }

  // Plays the media until it reports second `at` or later and stops it there; returns the
  // second the stop saved.
  int PlayTo(WMedia* m, int at) {
    win->Start(m);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->ctl->playing, 15000); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= at, 60000); }();
    const int stopped = win->ctl->second;
    win->Stop(false, false);
    return stopped;
  }

  // The course list's figure for the course: share of its 20 units.
  static QString Figure(int units) {
    return QString("%1% watched").arg(units * 100 / 20);
  }

  // Keeps a picture of a page where ORVANE_SHOTS names a folder, for a person to look at.
  void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
    if (!dir.isEmpty()) QVERIFY(w->grab().save(dir + "/" + name + ".png"));
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    for (const QString& id : {kM1, kM2, kM3})
      QVERIFY(QFile::copy(CONTROL_MEDIA "/long.kivo", course.filePath(id + ".kivo")));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "key"));
    QVERIFY(content.AddCourse(kLid, kCid, {{"name", "Watching"}, {"desc", "Two clips and one more"}},
                              Items(course.path()), 1));
    // The library: the course never synchronised, and a course of another enrolment that
    // shares the first media.
    Exec("INSERT INTO licenses (lid, key, user) VALUES (?, 'key', '{}')", {kLid});
    Exec("INSERT INTO licenses (lid, key, user) VALUES (?, 'key2', '{}')", {kLid2});
    Exec("INSERT INTO courses (lid, cid, info, data, path, sync, last) "
         "VALUES (?, ?, '{\"name\":\"Watching\",\"desc\":\"Two clips and one more\"}', '[]', ?, "
         "0, 2)",
         {kLid, kCid, course.path()});
    QJsonArray other;
    other.append(Items(course.path()).at(1));
    Exec("INSERT INTO courses (lid, cid, info, data, path, sync, last) "
         "VALUES (?, ?, '{\"name\":\"Elsewhere\",\"desc\":\"Shares the first clip\"}', ?, ?, 0, 1)",
         {kLid2, kCid2, QJsonDocument(other).toJson(QJsonDocument::Compact), course.path()});
    NewWindow("English");
  }

  // Two playbacks: the rows, the heads and the course list's row follow at each stop, and
  // nothing is built again.
  void twoPlaybacks() {
    QPointer<WCourse> listed = Row(kCid);
    QVERIFY(listed);
    // Never synchronised: its media are not known yet, so it shows no figure.
    QVERIFY(listed->watched->isHidden());
    Open();
    QPointer<QWidget> body = win->side->course->content;
    QPointer<WMedia> first = Media(kM1), next = Media(kM2);
    WSegHead* basics = Head("Basics");
    QCOMPARE(basics->count->text(), QString("0 of 2 watched"));
    QCOMPARE(Head("More")->count->text(), QString("0 of 1 watched"));
    QVERIFY(first->share->isHidden() && first->done->isHidden());

    // 20 s of a 20 s media: watched whole.
    firstEnd = Watched::Unit(PlayTo(first, 19));
    QCOMPARE(Seen::Load(Id(kM1)), (Watched::Ranges{{0, firstEnd}}));
    QVERIFY(first && body == win->side->course->content);
    QCOMPARE(first->share->share, 1.0);
    QVERIFY(!first->share->isHidden() && !first->done->isHidden());
    QCOMPARE(basics->count->text(), QString("1 of 2 watched"));

    // About half of the second: a bar, no check.
    const int at = PlayTo(next, 11);
    second = std::min<int>(Watched::Unit(at), 4);
    QVERIFY(next && body == win->side->course->content);
    QCOMPARE(Seen::Load(Id(kM2)), (Watched::Ranges{{0, Watched::Unit(at)}}));
    QCOMPARE(next->share->share, second / 4.0);
    QVERIFY(!next->share->isHidden() && next->done->isHidden());
    QCOMPARE(basics->count->text(), QString("1 of 2 watched"));
    QCOMPARE(Head("More")->count->text(), QString("0 of 1 watched"));

    // The list's row, made before any of it, learnt it too.
    QVERIFY(listed);
    QVERIFY(!listed->watched->isHidden());
    QCOMPARE(listed->watched->text(), Figure(4 + second));
    QCOMPARE(listed->share->share, (4 + second) / 20.0);
    Shot(win->side, "course-en");
    win->side->Home();
    QTRY_VERIFY(Row(kCid));
    QCOMPARE(Row(kCid)->watched->text(), Figure(4 + second));
    // The other enrolment's course holds only the first media, watched whole.
    QCOMPARE(Row(kCid2)->watched->text(), QString("100% watched"));
    Shot(win->side, "list-en");
  }

  // A new start on the database as it was left: the same figures, also after the course's
  // description changed at the service and was fetched again.
  void restartAndResync() {
    win.reset();
    env.Close();
    QVERIFY(env.Open());
    QVERIFY(stand->Store().AddCourse(kLid, kCid, {{"name", "Watching"}, {"desc", "Renamed"}},
                                     Items(course.path(), "Second, renamed"), 2));
    NewWindow("English");
    QCOMPARE(Row(kCid)->watched->text(), Figure(4 + second));
    Open();
    QCOMPARE(Media(kM2)->name, QString("Second, renamed"));
    QCOMPARE(Media(kM1)->share->share, 1.0);
    QVERIFY(!Media(kM1)->done->isHidden());
    QCOMPARE(Media(kM2)->share->share, second / 4.0);
    QCOMPARE(Head("Basics")->count->text(), QString("1 of 2 watched"));
  }

  // Farsi: the texts translated, the page mirrored, and the bar filling from the right.
  void farsi() {
    NewWindow("Farsi");
    QVERIFY(!CONFS->ltr);
    QCOMPARE(Row(kCid)->watched->text(), QString("%1٪ دیده شده").arg((4 + second) * 100 / 20));
    Shot(win->side, "list-fa");
    Open();
    QCOMPARE(Head("Basics")->count->text(), QString("1 از 2 دیده شده"));
    WShare* bar = Media(kM2)->share;
    QCOMPARE(bar->layoutDirection(), Qt::RightToLeft);
    // Opened, as the user would, so that the row is laid out; then as the panel shows it.
    QTest::mouseClick(Head("Basics"), Qt::LeftButton);
    QTRY_VERIFY(bar->isVisible() && bar->width() > 100);
    const QImage shown = win->side->grab().toImage();
    const QRect at(bar->mapTo(win->side, bar->contentsRect().topLeft()), bar->contentsRect().size());
    const int y = at.center().y();
    // Filled at the leading (right) end, not at the trailing one.
    QVERIFY(qGray(shown.pixel(at.right() - 1, y)) > 180);
    QVERIFY(qGray(shown.pixel(at.left() + 1, y)) < 120);
    Shot(win->side, "course-fa");
  }

  // Deleting the files keeps what was watched; deleting the course forgets it, except for a
  // media another course still lists.
  void deleting() {
    NewWindow("English");
    Menu([&] { Row(kCid)->Menu({5, 5}); }, "Delete Files");
    Press("Delete Files");
    QTRY_VERIFY(!QFile::exists(course.filePath(kM1 + ".kivo")));
    QVERIFY(!Seen::Load(Id(kM1)).isEmpty());
    QVERIFY(!Seen::Load(Id(kM2)).isEmpty());
    QCOMPARE(Row(kCid)->watched->text(), Figure(4 + second));

    Menu([&] { Row(kCid)->Menu({5, 5}); }, "Delete Course");
    Press("Delete Course");
    QTRY_VERIFY(!Row(kCid));
    QVERIFY(Seen::Load(Id(kM2)).isEmpty());
    QSqlQuery q("SELECT count(*) FROM metas WHERE key = 1");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(Seen::Load(Id(kM1)), (Watched::Ranges{{0, firstEnd}}));
    QCOMPARE(Row(kCid2)->watched->text(), QString("100% watched"));
  }

  void cleanupTestCase() { win.reset(); }
};

QTEST_MAIN(TstProgress)
#include "tst_progress.moc"
