// Course links and the first run: what a link carries, a later start handing its link to the
// running player (a real second process), the welcome page of an empty library, and a link's
// code waiting on the add page until the learner presses Add Course, whose course then arrives
// in the list.
#include "support/Need.h"
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "app/CourseLink.h"
#include "app/Instance.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/Win.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kLid = QByteArray::fromHex("f1f2f3f4f5f6f7f8f9fafbfc");
const QByteArray kCid = QByteArray::fromHex("d00000000000000000000001");

// The enrolment requests the stand-in has seen: kind 20, then 0x02 and the code.
int Enrolments(const Stand& stand) {
  int n = 0;
  for (const svc::Request& r : stand.Requests("POST", "/"))
    n += r.body.startsWith(QByteArray("\x14\x02", 2));
  return n;
}

}  // namespace

class TstLink : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir videos;
  QTranslator translator;

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    CONFS->plang = "English";
    Main::Translate(translator);
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "k"));
    QVERIFY(content.AddCourse(kLid, kCid, {{"name", "Geometry"}}, {}, 2));
    QVERIFY(content.AddCode(kLid, "GEO-42"));
    // New courses go below this test's own videos folder.
    CONFS->Update("clocation", videos.path());
  }

  void code_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("code");
    QTest::newRow("plain") << "orvane:GEO-42" << "GEO-42";
    QTest::newRow("slashes") << "orvane://GEO-42/" << "GEO-42";
    QTest::newRow("upper scheme") << "ORVANE:GEO-42" << "GEO-42";
    QTest::newRow("encoded") << "orvane:GEO%2D42%20" << "GEO-42";
    QTest::newRow("other scheme") << "https://GEO-42" << "";
    QTest::newRow("file") << "/tmp/orvane:GEO-42" << "";
    QTest::newRow("empty") << "orvane:" << "";
    QTest::newRow("control") << "orvane:GEO%0A42" << "";
    QTest::newRow("too long") << "orvane:" + QString(1000, 'x') << "";
  }

  void code() {
    QFETCH(QString, link);
    QFETCH(QString, code);
    QCOMPARE(CourseLink::Code(link), code);
    QCOMPARE(CourseLink::Find({"orvane", "--x", link}), code.isEmpty() ? QString() : link);
  }

  // The welcome page stands in for the empty list, with the ways to the settings and the
  // download list; the link's course then replaces it with the list.
  void firstRun() {
    Win win;
    win.resize(1000, 600);
    win.show();
    SAdd* add = win.side->add;
    QVERIFY(add->isVisible());
    QVERIFY(!win.side->courses->isVisible());
    QVERIFY(add->intro->isVisible() && !add->back->isVisible());
    QVERIFY(add->setting->isVisible() && add->download->isVisible());
    QCOMPARE(add->where->text(), videos.path());
    win.grab().save(QDir::temp().filePath("orvane-welcome-en.png"));
    add->setting->click();
    QVERIFY(win.side->settings->isVisible());
    QVERIFY(!add->isVisible());
    win.side->settings->back->click();
    QVERIFY(add->isVisible());

    // A wrong code is said so and leaves the page as it was.
    add->code->setText("NOPE");
    add->add->click();
    QTRY_VERIFY_WITH_TIMEOUT(add->status->isVisible(), 20000);
    QVERIFY(add->status->text().contains("does not know this code"));

    // A link fills the code in and waits for the learner's Add Course.
    const int asked = Enrolments(stand);
    win.Link(CourseLink::Code("orvane:GEO-42"));
    QVERIFY(add->isVisible());
    QCOMPARE(add->code->text(), QString("GEO-42"));
    QVERIFY(add->note->isVisible() && !add->status->isVisible());
    QTest::qWait(500);
    QCOMPARE(Enrolments(stand), asked);
    add->add->click();
    QVERIFY(!add->note->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(win.side->courses->isVisible(), 20000);
    QCOMPARE(Enrolments(stand), asked + 1);
    QVERIFY(!add->isVisible());
    QList<WCourse*> rows = win.side->courses->findChildren<WCourse*>();
    QTRY_COMPARE(rows.size(), 1);
    QCOMPARE(rows[0]->cid, kCid);
    QVERIFY(add->code->text().isEmpty());
    QVERIFY(QFileInfo(QDir(videos.path()).filePath("Geometry")).isDir());
    // With a course stored, adding is one of the list's head buttons.
    QVERIFY(win.side->courses->add->isVisible());
    win.side->courses->add->click();
    QVERIFY(add->isVisible() && add->back->isVisible() && !add->intro->isVisible());

    // Its first opening asks for the whole description: stamp 0.
    stand->ClearLog();
    win.side->Home();
    rows = win.side->courses->findChildren<WCourse*>();
    QTRY_COMPARE(rows.size(), 1);
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(rows[0], &click);
    QTRY_VERIFY_WITH_TIMEOUT(!stand.Requests("POST", "/").isEmpty(), 20000);
    const QByteArray sync = stand.Requests("POST", "/").first().body;
    QCOMPARE(sync.left(2), QByteArray("\x0b\x02", 2));
    QCOMPARE(sync.mid(2, 24), kLid + kCid);
    QCOMPARE(sync.mid(26), QByteArray(8, 0));
    QTRY_VERIFY_WITH_TIMEOUT(win.side->course->isVisible(), 20000);
    // A link while a course is open leaves it on screen; its code waits on the add page, which
    // comes when the course closes, and its way back leads to the list.
    win.Link(CourseLink::Code("orvane:GEO-42"));
    QVERIFY(win.side->course->isVisible() && !add->isVisible());
    win.side->course->back->click();
    QVERIFY(add->isVisible() && add->note->isVisible());
    QCOMPARE(add->code->text(), QString("GEO-42"));
    add->back->click();
    QVERIFY(win.side->courses->isVisible() && !add->isVisible());
    QSqlQuery("DELETE FROM courses").exec();
    QSqlQuery("DELETE FROM licenses").exec();
  }

  // In Farsi the welcome page reads right to left in its own words.
  void welcomeFarsi() {
    QTranslator farsi;
    CONFS->plang = "Farsi";
    Main::Translate(farsi);
    {
      Win win;
      win.resize(1000, 600);
      win.show();
      SAdd* add = win.side->add;
      QVERIFY(add->isVisible());
      QCOMPARE(add->layoutDirection(), Qt::RightToLeft);
      QCOMPARE(add->title->text(), QString::fromUtf8("افزودن دوره"));
      QVERIFY(add->intro->text().startsWith(QString::fromUtf8("خوش آمدید")));
      win.grab().save(QDir::temp().filePath("orvane-welcome-fa.png"));
    }
    QCoreApplication::removeTranslator(&farsi);
    CONFS->plang = "English";
    Main::Translate(translator);
  }

  // The player started with a link on its command line shows its code and sends nothing: no
  // course is added before the learner presses Add Course. It runs with the stand-in's CA in
  // the system's certificate folder of a private mount namespace (how the demo trusts it), in a
  // library of its own whose language is chosen already.
  void commandLine() {
    QTemporaryDir dir;
    const QString trust = dir.filePath("trust");
    QProcess copy;
    QFile ca(dir.filePath("ca.pem"));
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(stand->Ca().toPem());
    ca.close();
    copy.start("sh", {"-c", "cp -a /etc/ssl/certs \"$0\" && cp \"$1\" \"$0/\" && openssl rehash \"$0\"",
                      trust, ca.fileName()});
    QVERIFY(copy.waitForFinished(30000) && copy.exitCode() == 0);
    QStringList wrap{"unshare", "--mount"};
    if (getuid() != 0) wrap << "--map-root-user";
    wrap << "--" << "sh" << "-c" << "mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"" << trust;
    QProcess probe;
    probe.start(wrap[0], wrap.mid(1) + QStringList{"true"});
    NEED(probe.waitForFinished(10000) && probe.exitCode() == 0, "a private mount namespace");

    const QString data = dir.filePath("data/Orvane");
    const QString videos = dir.filePath("videos");
    QVERIFY(QDir().mkpath(data));
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "child");
      db.setDatabaseName(data + "/kv5.db");
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(q.exec("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"));
      QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('plang', 'English')"));
      QVERIFY(q.exec("INSERT INTO configs (key, val) VALUES ('clocation', '" + videos + "')"));
    }
    QSqlDatabase::removeDatabase("child");

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(wrap[0], wrap.mid(1) + QStringList{ORVANE_PROGRAM, "orvane:GEO-42"});
    QVERIFY(player.waitForStarted());
    auto added = [&] {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "child");
      db.setDatabaseName(data + "/kv5.db");
      int n = 0;
      if (db.open()) {
        QSqlQuery q("SELECT count(*) FROM courses", db);
        n = q.next() ? q.value(0).toInt() : 0;
      }
      db.close();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase("child");
      return n;
    };
    const int asked = Enrolments(stand);
    // Its socket answers once its window is up and the link is on its add page.
    Instance running(Instance::Name(data));
    QTRY_COMPARE_WITH_TIMEOUT(running.Hand(QString(), 500), Instance::Handed::Taken, 30000);
    QTest::qWait(1000);
    QCOMPARE(Enrolments(stand), asked);
    QCOMPARE(added(), 0);
    QVERIFY(!QFileInfo::exists(QDir(videos).filePath("Geometry")));
    player.terminate();
    QVERIFY(player.waitForFinished(10000));
  }

  // A later start with a link hands it to the running player and ends with success, without a
  // window of its own. The running player shows the code on its add page and sends nothing
  // until the learner presses Add Course; then the course is added.
  void secondStart() {
    Instance first(Instance::Name(Paths::Data()));
    QVERIFY(first.Listen());
    QSignalSpy links(&first, &Instance::Link);
    Win win;
    win.resize(1000, 600);
    win.show();
    Main::Wire(first, win);
    SAdd* add = win.side->add;
    const int asked = Enrolments(stand);
    QProcess second;
    second.start(ORVANE_PROGRAM, {"orvane:GEO-42"});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(links.count(), 1, 20000);
    QCOMPARE(links[0][0].toString(), QString("orvane:GEO-42"));
    // Finished already, as a rule: waitForFinished would then say false.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QVERIFY(add->isVisible());
    QCOMPARE(add->code->text(), QString("GEO-42"));
    QTest::qWait(1000);
    QCOMPARE(Enrolments(stand), asked);
    QCOMPARE(win.side->courses->count, 0);
    add->add->click();
    QTRY_COMPARE_WITH_TIMEOUT(win.side->courses->count, 1, 20000);
    QCOMPARE(Enrolments(stand), asked + 1);
    QSqlQuery("DELETE FROM courses").exec();
    QSqlQuery("DELETE FROM licenses").exec();
  }

  // A socket left by a player that died (its file is still there, nobody listens) is taken
  // over, not refused.
  void staleSocket() {
    const QString name = Instance::Name(Paths::Data() + "/stale");
    QVERIFY(QDir().mkpath(QFileInfo(name).absolutePath()));
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));

    Instance next(name);
    QCOMPARE(next.Hand("orvane:GEO-42", 500), Instance::Handed::Nobody);
    QVERIFY(next.Listen());
  }
};

QTEST_MAIN(TstLink)
#include "tst_link.moc"
