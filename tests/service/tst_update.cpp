// The update check through the service stand-in: what each version answer shows, one request
// per start, and a notice that arrives while a media is on.
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "app/Instance.h"
#include "app/Main.h"
#include "app/Paths.h"
#include "library/SAdd.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "service/UpdateCheck.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/WMain.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

class TstUpdate : public QObject {
  Q_OBJECT

  TestEnv env;
  QTranslator translator;
  Stand stand;
  std::unique_ptr<Win> win;
  std::unique_ptr<QSignalSpy> answered;
  QWidget rows;

  // A new start of the player; the check it sends cannot have been answered yet.
  void Start() {
    // The spy watches an object of the old window, so it goes first. The old window is closed
    // before the new one is built; assigning alone would have both alive for a moment.
    answered.reset();
    win.reset();
    win = std::make_unique<Win>();
    answered = std::make_unique<QSignalSpy>(win->updates, &UpdateCheck::Answered);
  }

  // Runs the event loop until exactly one answer has been signalled, for up to 20 seconds.
  void Answer() { QTRY_COMPARE_WITH_TIMEOUT(answered->count(), 1, 20000); }

  // What the user sees of the player area at the centre of the overlay's message: the
  // overlay, and not a view stacked above it.
  bool Seen() const {
    WMain* main = win->main;
    QLabel* message = main->error->message;
    // childAt takes coordinates of main and gives the topmost visible child there, so the label's
    // centre is mapped first. A covered label still counts as visible, which is why isVisible
    // alone is not enough.
    QWidget* top = main->childAt(message->mapTo(main, message->rect().center()));
    return message->isVisible() && top && main->error->isAncestorOf(top);
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    // The tests compare English texts, so the language is set before the translator is loaded and
    // before a window exists.
    CONFS->plang = "English";
    Main::Translate(translator);
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
  }

  void init() {
    // Runs before each data row: a refusal set by one row must not reach the next, and the request
    // count must start from zero.
    stand->ClearFaults();
    stand->ClearLog();
  }

  // The rows are for own version 33. With 30-34, 33 reaches the first number but is below the
  // second, giving 1; with 34-35 it is below the first, giving 550. 34-33 gives 0 because the
  // second number is not above 33, and anything but two parts also gives 0.
  void code_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::newRow("30-33") << QByteArray("30-33") << 0;
    QTest::newRow("30-34") << QByteArray("30-34") << 1;
    QTest::newRow("34-35") << QByteArray("34-35") << 550;
    QTest::newRow("34-33") << QByteArray("34-33") << 0;
    QTest::newRow("35") << QByteArray("35") << 0;
    QTest::newRow("1-2-3") << QByteArray("1-2-3") << 0;
    QTest::newRow("spaces and line end") << QByteArray(" 30-34\n") << 1;
    QTest::newRow("CR LF") << QByteArray("34-35\r\n") << 550;
    QTest::newRow("minimum not a number") << QByteArray("x-34") << 1;
    QTest::newRow("empty") << QByteArray() << 0;
  }
  void code() {
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QCOMPARE(UpdateCheck::Code(body, 33), code);
  }

  void address() {
    // Address takes no version, so the 33 comes from the player itself. The window tests rely on
    // the same number, and their rows must move with it.
    QCOMPARE(UpdateCheck::Address().toString(),
             QString(ORVANE_API_BASE "/player/?p=2&v=33&u=" ORVANE_PRODUCT_ID));
  }

  // The overlay's message and icon, and the side panel, for each answer.
  void answers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("code");
    QTest::newRow("30-33") << QByteArray("30-33") << true << 0;
    QTest::newRow("30-34") << QByteArray("30-34") << true << 1;
    QTest::newRow("34-35") << QByteArray("34-35") << true << 550;
    QTest::newRow("34-33") << QByteArray("34-33") << true << 0;
    QTest::newRow("35") << QByteArray("35") << true << 0;
    QTest::newRow("1-2-3") << QByteArray("1-2-3") << true << 0;
    QTest::newRow("spaces and line end") << QByteArray(" 30-34\n") << true << 1;
    QTest::newRow("unreachable") << QByteArray("34-35") << false << 0;
  }
  void answers() {
    QFETCH(QByteArray, body);
    QFETCH(bool, reachable);
    QFETCH(int, code);
    QVERIFY(stand->Store().SetVersion(body));
    // The stored body would give 550 if it arrived, so a 0 here shows that a failed check is still
    // signalled but puts up no notice.
    if (!reachable) {
      svc::Fault refuse;
      refuse.status = 502;
      stand->AddFault(QUrl(ORVANE_API_BASE).host(), svc::FaultPlan::Tunnel, refuse);
    }
    Start();
    Answer();
    QCOMPARE(answered->at(0).at(0).toInt(), code);
    MError* error = win->main->error;
    QCOMPARE(error->isVisible(), code != 0);
    QCOMPARE(Seen(), code != 0);
    if (code) {
      QCOMPARE(error->message->text(),
               code == 1 ? QString("A new version of the app is available.")
                         : QString("This version of the app is no longer supported, please "
                                   "download and instal the new version."));
      QCOMPARE(error->icon->pixmap(Qt::ReturnByValue).toImage(),
               (code == 1 ? error->warning : error->error).toImage());
      QCOMPARE(error->link->text(), QString("Download New Version"));
    }
    QCOMPARE(win->side->isVisible(), code != 550);
    if (code == 550) {
      // Nothing brings the side panel back.
      win->main->side->click();
      QVERIFY(!win->side->isVisible());
    }
    // A refused tunnel keeps the request from reaching the stand's log, hence 0 for the
    // unreachable row.
    QCOMPARE(stand.Requests("GET", "/player/").size(), reachable ? 1 : 0);
  }

  // A notice that comes while a media is on stops it first, as an error does.
  void busyScreen_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("newer") << QByteArray("30-34");
    QTest::newRow("unsupported") << QByteArray("34-35");
  }
  void busyScreen() {
    QFETCH(QByteArray, body);
    QVERIFY(stand->Store().SetVersion(body));
    Start();
    auto* m = new WMedia(1, QJsonObject{{"_id", "0102030405060708090a0b0c"}, {"type", "vid"}},
                         nullptr, nullptr, nullptr, QDir());
    // Gives the media a parent outside the window; if it is still there when the test object ends,
    // rows deletes it.
    m->setParent(&rows);
    win->content = m;
    win->media = m;
    // The playing state is set by hand before the event loop runs again, so the answer finds a
    // media already on.
    win->ctl->playing = true;
    Answer();
    QVERIFY(win->main->error->isVisible());
    QVERIFY(!win->ctl->playing);
    QCOMPARE(win->content, nullptr);
    QCOMPARE(win->media, nullptr);
  }

  // Started as the program starts, with a course link: the notice of a version no longer
  // supported is what the player area shows, and stays so whatever comes later.
  void unsupportedStays_data() {
    QTest::addColumn<QString>("later");
    QTest::newRow("nothing") << "";
    QTest::newRow("another link") << "link";
    QTest::newRow("the add page") << "add";
    QTest::newRow("the course list") << "home";
    QTest::newRow("a playback's loading report") << "loading";
    QTest::newRow("a playback's error") << "error";
    QTest::newRow("a course that failed to open") << "course";
  }
  void unsupportedStays() {
    QFETCH(QString, later);
    QVERIFY(stand->Store().SetVersion("34-35"));
    answered.reset();
    win.reset();
    // Local to this test, and the window below is made with it, so the window must be closed
    // before this scope ends.
    Instance instance(Instance::Name(Paths::Data() + "/stays"));
    QVERIFY(QDir().mkpath(Paths::Data() + "/stays"));
    QVERIFY(instance.Listen());
    win = Main::Window(instance, "orvane:GEO-42");
    answered = std::make_unique<QSignalSpy>(win->updates, &UpdateCheck::Answered);
    QCOMPARE(win->side->add->code->text(), QString("GEO-42"));
    Answer();
    // Leaves time for whatever the start and the link still set off after the answer, which could
    // cover the notice.
    QTest::qWait(1000);
    QVERIFY(Seen());
    // At most one of these runs per row; the empty value matches none and checks the notice with
    // nothing done after it.
    if (later == "link") win->Link("GEO-43");
    if (later == "add") win->side->Adding();
    if (later == "home") win->side->Home();
    if (later == "loading") win->main->Loading(0.5, QString());
    if (later == "error") win->Error(12, 5, QString());
    if (later == "course") win->CourseLoad(404, 0, QString());
    QTest::qWait(200);
    QVERIFY(Seen());
    QCOMPARE(win->main->error->message->text(),
             QString("This version of the app is no longer supported, please download and "
                     "instal the new version."));
    QVERIFY(!win->side->isVisible());
    answered.reset();
    win.reset();
  }

  void cleanupTestCase() {
    // Closes the window left by the last test that used Start; after unsupportedStays has run to
    // its end both are already empty and this does nothing.
    answered.reset();
    win.reset();
  }
};

QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
