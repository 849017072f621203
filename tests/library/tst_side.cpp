// The side panel: the course list from the database, its rows and menu, the search delay and
// the pages, on a panel of its own with a fake of the window; and in the main window, opening a
// course into the course view and going back, its media menu, the pages over the player view and
// the database error.
#include "support/Desktop.h"
#include "support/FakeShell.h"
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "app/WDialog.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "downloads/WDownload.h"
#include "library/WSide.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/WLoad.h"
#include "window/WLogo.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QNetworkProxy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

// A search page that only records its searches.
class Probe : public WSPane {
public:
  QStringList calls;
  void Search(const QString& text) override { calls << text; }
};

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b");

void Exec(const QString& sql, const QVariantList& values = {}) {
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

QString Message(WDialog* d) {
  return qobject_cast<QLabel*>(d->body)->text();
}

void Press(WDialog* d, const QString& text) {
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == text) return b->click();
  QFAIL(qPrintable("no button " + text));
}

}  // namespace

// The course list of a panel as the user sees it.
struct Listing {
  WSide* side = nullptr;

  QList<WCourse*> Rows() const { return side->courses->content->findChildren<WCourse*>(); }
  QStringList Names() const {
    QStringList out;
    for (WCourse* r : Rows()) out << r->name;
    return out;
  }
  QStringList Shown() const {
    QStringList out;
    for (WCourse* r : Rows())
      if (!r->isHidden()) out << r->name;
    return out;
  }
  WCourse* Row(const QString& name) const {
    for (WCourse* r : Rows())
      if (r->name == name) return r;
    return nullptr;
  }
};

class TestSide : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir store;
  QTranslator translator;
  std::unique_ptr<Win> win;
  // The main window's panel.
  WSide* side = nullptr;
  Listing panel;
  // A panel of its own, whose window is the fake.
  FakeShell shell;
  std::unique_ptr<WSide> lone;
  Listing alone;

  void Course(const QByteArray& cid, const QString& info, qint64 last, const QString& path,
              const QByteArray& data = "[]", const QByteArray& lid = kLid) {
    Exec("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, ?)",
         {lid, cid, info, data, path, last});
  }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->plang = "English";
    Main::Translate(translator);
    QVERIFY(CONFS->ltr);

    Exec("INSERT INTO licenses (lid, key, user) VALUES (?, ?, ?)",
         {kLid, QByteArray("secret"), QByteArray(R"({"exams":[]})")});
    Course(QByteArray::fromHex("ff"),
           R"({"name":"Alpha Course","desc":"<p>First one</p>","img":"cover.png"})", 100,
           store.filePath("alpha"),
           R"([{"type":"seg","name":"Part","stat":1,"img":"part.png"},
               {"type":"vid","name":"Clip","stat":1,"_id":"0123456789abcdef01234567",
                "cdn":[1,1],"size":[1000,0],"time":90000},
               {"type":"txt","name":"Notes","stat":1,"time":2}])");
    Course(QByteArray::fromHex("01"), R"({"name":"Beta","desc":"Second"})", 300,
           store.filePath("beta"));
    Course(QByteArray::fromHex("02"), R"({"name":"Gamma","desc":"Third"})", 200,
           store.filePath("missing"));
    Course(QByteArray::fromHex("03"), "this is not json", 50, "");
    // Without its enrolment a course is not listed.
    Course(QByteArray::fromHex("01"), R"({"name":"Orphan"})", 900, "", "[]",
           QByteArray::fromHex("0d"));
    QVERIFY(QDir().mkpath(store.filePath("alpha")));

    win = std::make_unique<Win>();
    // No service here: every synchronisation fails at once and courses open offline.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
    side = win->side;
    QVERIFY(side->course && side->downloads && side->settings);
    panel.side = side;

    lone = std::make_unique<WSide>();
    lone->resize(350, 600);
    lone->Home();
    lone->Init(nullptr, &shell);
    lone->show();
    alone.side = lone.get();
  }

  void list() {
    QVERIFY(lone->courses->isVisible());
    QCOMPARE(alone.Names(), QStringList({"beta", "gamma", "alpha course", ""}));
    WCourse* alpha = alone.Row("alpha course");
    QCOMPARE(alpha->label->text(), QString("\u200E") + "Alpha Course");
    QCOMPARE(Markup::Shown(alpha->label->toolTip()), QString("alpha course"));
    QCOMPARE(alpha->findChild<QLabel*>("desc")->text(),
             QString("<div style='line-height: 1.1;'>\u200E<p>First one</p></div>"));
    // A summary that is not JSON: empty title and description.
    WCourse* broken = alone.Rows().last();
    QCOMPARE(broken->label->text(), QString("\u200E"));
    QCOMPARE(broken->findChild<QLabel*>("desc")->text(),
             QString("<div style='line-height: 1.1;'>\u200E</div>"));
    QVERIFY(lone->courses->back->isHidden());
    QVERIFY(lone->course->isHidden() && lone->downloads->isHidden() && lone->settings->isHidden());
  }

  // A row asks for its course through the panel, from the mouse or the keyboard; the window
  // opens it, and nothing here does.
  void chosen() {
    QSignalSpy open(lone.get(), &WSide::Open);
    QTest::mouseClick(alone.Row("gamma"), Qt::LeftButton);
    QTest::keyClick(alone.Row("beta"), Qt::Key_Return);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0], QVariantList({kLid, QByteArray::fromHex("02"), false}));
    QCOMPARE(open[1], QVariantList({kLid, QByteArray::fromHex("01"), true}));
    QVERIFY(lone->courses->isVisible());
  }

  // A course never synchronised: the download list waits for its files and the panel asks for
  // the course's opening, which synchronises it.
  void addCourseAsksToOpen() {
    Exec("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)",
         {kLid, QByteArray::fromHex("05"), R"({"name":"Epsilon"})", store.filePath("epsilon"), 1});
    lone->Home();
    QSignalSpy open(lone.get(), &WSide::Open);
    const int before = lone->downloads->rows.size();
    Menu([&] { alone.Row("epsilon")->Menu({5, 5}); }, "Add Course to Download List");
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0], QVariantList({kLid, QByteArray::fromHex("05"), false}));
    QCOMPARE(lone->downloads->waitLid, kLid);
    QCOMPARE(lone->downloads->waitCid, QByteArray::fromHex("05"));
    QCOMPARE(lone->downloads->rows.size(), before);
    lone->downloads->waitLid.clear();
    lone->downloads->waitCid.clear();
    Exec("DELETE FROM courses WHERE cid = ?", {QByteArray::fromHex("05")});
    lone->Home();
  }

  // The course view's way back leaves the course only when the window lets it (it refuses while
  // an exam attempt runs); then the list shows again.
  void closeAsksTheWindow_data() {
    QTest::addColumn<bool>("lets");
    QTest::newRow("lets") << true;
    QTest::newRow("exam attempt running") << false;
  }
  void closeAsksTheWindow() {
    QFETCH(bool, lets);
    shell.lets = lets;
    const int asked = shell.closes;
    lone->courses->hide();
    lone->course->show();
    lone->course->back->click();
    QCOMPARE(shell.closes, asked + 1);
    QCOMPARE(lone->course->isVisible(), !lets);
    QCOMPARE(lone->courses->isVisible(), lets);
    QCOMPARE(shell.leaves, 0);
    shell.lets = true;
    lone->Home();
  }

  // The panel's own pages replace the course: each asks the window to show the logo, which the
  // main window does (pages).
  void pagesAskForTheLogo() {
    QSignalSpy logo(lone.get(), &WSide::Logo);
    lone->courses->download->click();
    QVERIFY(lone->downloads->isVisible());
    lone->downloads->back->click();
    lone->courses->setting->click();
    QVERIFY(lone->settings->isVisible());
    lone->settings->back->click();
    QCOMPARE(logo.size(), 2);
    lone->courses->add->click();
    QVERIFY(lone->add->isVisible());
    QCOMPARE(logo.size(), 3);
    lone->Home();
    QVERIFY(lone->courses->isVisible());
  }

  void openAndBack() {
    QTest::mouseClick(panel.Row("gamma"), Qt::LeftButton);
    QVERIFY(win->course);
    QTRY_VERIFY(side->course->isVisible());
    QVERIFY(side->courses->isHidden());
    QCOMPARE(side->course->title->text(), QString("Gamma"));
    QCOMPARE(win->cid, QByteArray::fromHex("02"));
    // A second course does not open while one is.
    QTest::mouseClick(panel.Rows().first(), Qt::LeftButton);
    QCOMPARE(win->cid, QByteArray::fromHex("02"));

    side->course->back->click();
    QVERIFY(!win->course);
    QVERIFY(side->course->isHidden());
    QVERIFY(side->courses->isVisible());
    QVERIFY(win->main->sideOn);
    QCOMPARE(panel.Names().first(), QString("gamma"));

    QTest::mouseClick(panel.Row("beta"), Qt::LeftButton);
    QTRY_VERIFY(side->course->isVisible());
    side->course->back->click();
    QCOMPARE(panel.Names().mid(0, 2), QStringList({"beta", "gamma"}));
  }

  void mediaMenu() {
    QTest::mouseClick(panel.Row("alpha course"), Qt::LeftButton);
    QVERIFY(win->course);
    QTRY_VERIFY(side->course->isVisible());
    WMedia* clip = side->course->content->findChild<WMedia*>();
    QVERIFY(clip);
    QCOMPARE(win->folder.absolutePath(), store.filePath("alpha"));

    for (int i = 0; i < 2; ++i)
      QCOMPARE(Menu(
                   [&] {
                     clip->Menu({5, 5});
                   },
                   "Add to Download List"),
               QStringList({"Add to Download List"}));
    QSqlQuery q("SELECT lid, cid, mid, low, size, name FROM downloads");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), kLid);
    QCOMPARE(q.value(1).toByteArray(), QByteArray::fromHex("ff"));
    QCOMPARE(q.value(2).toByteArray(), QByteArray::fromHex("0123456789abcdef01234567"));
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toLongLong(), 1000);
    QCOMPARE(q.value(5).toString(), QString("Clip"));
    QVERIFY2(!q.next(), "the same file is listed once");
    // The list shows it at once.
    SDownloads* list = side->downloads;
    QCOMPARE(list->rows.size(), 1);
    QCOMPARE(list->rows[0]->name, QString("Clip"));
    QVERIFY(list->emptyNotice->isHidden());

    // The whole segment: what is listed already is not listed twice, and a row taken away
    // comes back.
    WSegHead* head = side->course->content->findChild<WSegHead*>();
    QVERIFY(head);
    QCOMPARE(Menu([&] { QTest::mouseClick(head, Qt::RightButton); },
                  "Add Segment to Download List"),
             QStringList({"Add Segment to Download List"}));
    QCOMPARE(list->rows.size(), 1);
    list->Delete(list->rows[0]);
    QVERIFY(!list->emptyNotice->isHidden());
    Menu([&] { QTest::mouseClick(head, Qt::RightButton); }, "Add Segment to Download List");
    QCOMPARE(list->rows.size(), 1);
    QCOMPARE(list->rows[0]->mid, QByteArray::fromHex("0123456789abcdef01234567"));

    const QString file = store.filePath("alpha/0123456789abcdef01234567.kivo");
    const QString low = store.filePath("alpha/0123456789abcdef01234567L.kivo");
    for (const QString& f : {file, low}) {
      QFile out(f);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(QByteArray(1000, 'x'));
    }
    QCOMPARE(Menu([&] { clip->Menu({5, 5}); }, "Delete File"), QStringList({"Delete File"}));
    WDialog* d = Dialog();
    QVERIFY(d);
    QCOMPARE(Message(d), QString("<div>Are you sure you want to delete Clip files?</div>"));
    Press(d, "Delete File");
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(low));
    side->course->back->click();
    QVERIFY(!win->course);
  }

  // A course never synchronised is opened (which synchronises it) before it is listed; here
  // the service cannot be reached, so the user is told why nothing was added.
  void courseNeverSynchronised() {
    Exec("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)",
         {kLid, QByteArray::fromHex("04"), R"({"name":"Delta"})", store.filePath("delta"), 1});
    side->Home();
    const int before = side->downloads->rows.size();
    Menu([&] { panel.Row("delta")->Menu({5, 5}); }, "Add Course to Download List");
    QTRY_VERIFY(Dialog());
    QVERIFY(win->course);
    QCOMPARE(win->cid, QByteArray::fromHex("04"));
    QVERIFY(Message(Dialog()).contains("could not be fetched from the service"));
    Dialog()->close();
    QCOMPARE(side->downloads->rows.size(), before);
    QVERIFY(side->downloads->waitLid.isEmpty());
    side->course->back->click();
    Exec("DELETE FROM courses WHERE cid = ?", {QByteArray::fromHex("04")});
    side->Home();
  }

  void menuAddresses() {
    Opener opener;
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    WCourse* alpha = alone.Row("alpha course");
    const QStringList entries = {"Package Support Page",  "Download Page",
                                 "Add Course to Download List",
                                 "Show Storage Location", "Change Storage Location",
                                 "Delete Files",          "Delete Course"};
    // A right click on the row opens the menu.
    QCOMPARE(Menu([&] { QTest::mouseClick(alpha, Qt::RightButton); }, "Package Support Page"),
             entries);
    Menu([&] { alpha->Menu({5, 5}); }, "Download Page");
    const QByteArray md5 = QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex();
    QCOMPARE(opener.urls, QStringList({"https://orvane.test/en/0a0b/ff",
                                       "https://orvane.test/en/0a0b/" + md5 + "/#ff"}));
    QDesktopServices::unsetUrlHandler("https");
  }

  void showStorage() {
    Opener opener;
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    Menu([&] { alone.Row("alpha course")->Menu({5, 5}); }, "Show Storage Location");
    QCOMPARE(opener.urls, QStringList({QUrl::fromLocalFile(store.filePath("alpha")).toString()}));
    QDesktopServices::unsetUrlHandler("file");
  }

  void deleteFiles_data() {
    QTest::addColumn<QString>("course");
    QTest::newRow("folder does not exist") << "gamma";
    QTest::newRow("empty path") << "";
  }
  void deleteFiles() {
    QFETCH(QString, course);
    const QString keep = store.filePath("keep.txt");
    QFile f(keep);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Menu([&] { alone.Row(course)->Menu({5, 5}); }, "Delete Files");
    WDialog* d = Dialog();
    QVERIFY(d);
    QCOMPARE(Message(d), "<div>Are you sure you want to delete " + course + " files?</div>");
    Press(d, "Delete Files");
    QVERIFY(QFile::exists(keep));
    QVERIFY(QFile::exists(Paths::Database()));
    QCOMPARE(alone.Names().size(), 4);
  }

  // The cache files and the images the stored description names go; a file of the user's in
  // "data" stays, and with it the folders.
  void deleteCourseFiles() {
    const QString alpha = store.filePath("alpha/");
    const QStringList own = {"0123456789abcdef01234567.kivo", "data/cover.png", "data/part.png"};
    QVERIFY(QDir().mkpath(alpha + "data"));
    for (const QString& name : own + QStringList{"data/report.odt"}) {
      QFile f(alpha + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Menu([&] { alone.Row("alpha course")->Menu({5, 5}); }, "Delete Files");
    Press(Dialog(), "Cancel");
    for (const QString& name : own) QVERIFY(QFile::exists(alpha + name));
    Menu([&] { alone.Row("alpha course")->Menu({5, 5}); }, "Delete Files");
    Press(Dialog(), "Delete Files");
    for (const QString& name : own) QVERIFY2(!QFile::exists(alpha + name), qPrintable(name));
    QVERIFY(QFile::exists(alpha + "data/report.odt"));

    QVERIFY(QFile::remove(alpha + "data/report.odt"));
    Menu([&] { alone.Row("alpha course")->Menu({5, 5}); }, "Delete Files");
    Press(Dialog(), "Delete Files");
    QVERIFY(!QFileInfo::exists(alpha));
  }

  // Three keystrokes within a second run one search, 1.5 s after the last.
  void searchDelay() {
    Probe page;
    page.show();
    page.find->click();
    QVERIFY(page.row->isHidden() && page.box->isVisible());
    QElapsedTimer last;
    for (char c : {'A', 'b', 'C'}) {
      QTest::keyClick(page.edit, c);
      last.start();
      QVERIFY(page.timer->isActive());
      QVERIFY(page.timer->remainingTime() > 1300);
      QVERIFY(page.ring->isVisible() && page.scroll->isHidden());
      QVERIFY(page.calls.isEmpty());
      QTest::qWait(300);
    }
    QTRY_COMPARE_WITH_TIMEOUT(page.calls.size(), 1, 5000);
    QVERIFY(last.elapsed() >= 1400);
    QCOMPARE(page.calls, QStringList({"abc"}));
    QVERIFY(page.ring->isHidden() && page.scroll->isVisible());
    QTest::qWait(200);
    QCOMPARE(page.calls.size(), 1);
  }

  void searchList() {
    SCourses* list = lone->courses;
    list->find->click();
    QTest::keyClicks(list->edit, "ALP");
    QTRY_VERIFY_WITH_TIMEOUT(list->scroll->isVisible(), 5000);
    QCOMPARE(alone.Shown(), QStringList({"alpha course"}));
    // Descriptions count too (as lower case).
    list->edit->clear();
    QTest::keyClicks(list->edit, "second");
    QTRY_VERIFY_WITH_TIMEOUT(list->scroll->isVisible(), 5000);
    QCOMPARE(alone.Shown(), QStringList({"beta"}));

    // Closing while a search is pending shows every row at once; the ring stays until the
    // pending search runs, with the empty text.
    QTest::keyClicks(list->edit, "zz");
    list->shut->click();
    QCOMPARE(alone.Shown(), alone.Names());
    QVERIFY(list->edit->text().isEmpty());
    QVERIFY(list->box->isHidden() && list->row->isVisible());
    QVERIFY(list->ring->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(list->scroll->isVisible(), 5000);
    QVERIFY(list->ring->isHidden());
    QCOMPARE(alone.Shown(), alone.Names());
  }

  void pages() {
    side->courses->download->click();
    QVERIFY(side->downloads->isVisible() && side->courses->isHidden());
    QCOMPARE(side->downloads->title->text(), QString("Download List"));
    QVERIFY(win->main->logo->isVisible());
    side->downloads->back->click();
    QVERIFY(side->courses->isVisible() && side->downloads->isHidden());
    side->courses->setting->click();
    QVERIFY(side->settings->isVisible() && side->courses->isHidden());
    side->settings->back->click();
    QVERIFY(side->courses->isVisible() && side->settings->isHidden());
  }

  void mirrored() {
    CONFS->ltr = false;
    WPane page;
    CONFS->ltr = true;
    QCOMPARE(page.back->icon().pixmap(18).toImage(), QIcon(":/img/a1r.svg").pixmap(18).toImage());
    QVERIFY(page.back->icon().pixmap(18).toImage() != QIcon(":/img/a1l.svg").pixmap(18).toImage());
  }

  void databaseError() {
    Exec("ALTER TABLE licenses RENAME TO gone");
    side->Home();
    WDialog* d = Dialog();
    QVERIFY(d);
    QVERIFY(Message(d).contains("An error 2 occurred"));
    QVERIFY(side->courses->isHidden());
    QVERIFY(panel.Rows().isEmpty());
    d->close();
    d->deleteLater();
    Exec("ALTER TABLE gone RENAME TO licenses");
    side->Home();
    QVERIFY(side->courses->isVisible());
  }

  void deleteOnlyCourse() {
    Exec("DELETE FROM courses WHERE cid <> ?", {QByteArray::fromHex("01")});
    lone->Home();
    QCOMPARE(alone.Names(), QStringList({"beta"}));
    Menu([&] { alone.Row("beta")->Menu({5, 5}); }, "Delete Course");
    WDialog* d = Dialog();
    QVERIFY(Message(d).contains("Are you sure you want to delete beta?"));
    Press(d, "Delete Course");
    QTRY_VERIFY(lone->courses->isHidden());
    QTRY_VERIFY(alone.Rows().isEmpty());
    QSqlQuery q("SELECT count(*) FROM courses WHERE lid = x'0a0b'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // The enrolment stays.
    QSqlQuery l("SELECT count(*) FROM licenses");
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toInt(), 1);
  }

  // A library larger than the view: only rows near it are made, and the search still finds a
  // course whose row was never made.
  void largeList() {
    const int before = lone->courses->count;
    for (int i = 0; i < 400; ++i)
      Course(QByteArray::fromHex("a0") + QByteArray::number(i),
             QString(R"({"name":"Course %1","desc":"%2"})").arg(i).arg(i == 3 ? "needle" : "hay"),
             1000 + i, "");
    lone->Home();
    SCourses* list = lone->courses;
    QCOMPARE(list->count, before + 400);
    QVERIFY2(alone.Rows().size() < 100, qPrintable(QString::number(alone.Rows().size())));
    QCOMPARE(alone.Rows().first()->name, QString("course 399"));
    QVERIFY(!alone.Row("course 3"));

    list->find->click();
    QTest::keyClicks(list->edit, "needle");
    QTRY_VERIFY_WITH_TIMEOUT(list->scroll->isVisible(), 5000);
    QCOMPARE(list->Shown(), 1);
    QCOMPARE(alone.Shown(), QStringList({"course 3"}));
    list->shut->click();
    QTRY_COMPARE_WITH_TIMEOUT(list->Shown(), before + 400, 5000);
    Exec("DELETE FROM courses WHERE info LIKE '%Course %'");
    lone->Home();
    QCOMPARE(list->count, before);
  }

  // A row made again after it left the view shows the folder the course was moved to, not the
  // one the list was filled with: "Show Storage Location" and "Delete Files" act on the row's.
  void movedRowMadeAgain() {
    for (int i = 0; i < 400; ++i)
      Course(QByteArray::fromHex("b0") + QByteArray::number(i),
             QString(R"({"name":"Moved %1"})").arg(i), 2000 + i, store.filePath("old"));
    lone->Home();
    SCourses* list = lone->courses;
    QCOMPARE(alone.Rows().first()->name, QString("moved 399"));
    const QString target = store.filePath("new");
    QVERIFY(QDir().mkpath(target));
    // The folder chooser is modal: it is answered from a timer when it shows.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&answer, target] {
      QFileDialog* d = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) d = f;
      if (!d) return;
      answer.stop();
      d->setDirectory(target);
      d->selectFile(target);
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    answer.start(20);
    Menu([&] { alone.Row("moved 399")->Menu({5, 5}); }, "Change Storage Location");
    QCOMPARE(alone.Row("moved 399")->path, target);

    QScrollBar* bar = list->scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(!alone.Row("moved 399"), 5000);
    bar->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(alone.Row("moved 399"), 5000);
    QCOMPARE(alone.Row("moved 399")->path, target);
    QSqlQuery q("SELECT path FROM courses WHERE cid = x'b0333939'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), target);
    Exec("DELETE FROM courses WHERE info LIKE '%Moved %'");
    lone->Home();
  }

  void cleanupTestCase() {
    lone.reset();
    win.reset();
  }
};

QTEST_MAIN(TestSide)
#include "tst_side.moc"
